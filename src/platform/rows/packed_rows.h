#pragma once
// The rows of a store packed tight: a million rows of a dozen fields must fit
// in memory the way they fit in a table file. Each field of a row is 8 bytes
// and 2 bytes of kind (a number's units and scale, a date's day, a text's
// place), texts and binaries go into an arena of large chunks, one byte a
// character when code page 1250 holds every character (all Hungarian text),
// else in UTF-16. Values come back exactly as they went in: the decimal's
// scale, null against empty, the type.

#include "platform/value/value.h"

#include <QByteArrayView>
#include <QList>
#include <cstdint>
#include <memory>
#include <vector>

namespace tav {

using Row = QList<Value>;

class PackedRows {
public:
    explicit PackedRows(int columns) : columns_(columns) {}
    PackedRows(const PackedRows &) = delete;
    PackedRows &operator=(const PackedRows &) = delete;
    PackedRows(PackedRows &&) = default;
    PackedRows &operator=(PackedRows &&) = default;

    int size() const { return rows_; }
    int columns() const { return columns_; }
    Value value(int row, int column) const;
    // The same into `out`, refilled in place when it holds a value of the same
    // kind (a text reuses its buffer when that is its own).
    void read(int row, int column, Value &out) const;
    // The bytes of a text kept in code page 1250 (every text whose characters
    // all have a byte there), valid until the rows change; false for any other
    // value, a null text included.
    bool codePageText(int row, int column, QByteArrayView *bytes) const;
    Row row(int row) const;

    // `values` holds columns() values (a shorter row is an error of the caller).
    void append(const Row &values);
    void set(int row, const Row &values);
    void removeLast();
    void clear();
    void reserve(int rows);

private:
    static constexpr int kBlockShift = 10;  // 1024 rows a block
    static constexpr int kBlockRows = 1 << kBlockShift;

    struct Cell {
        std::uint64_t payload;
        std::uint8_t kind;
        std::uint8_t aux;
    };

    std::uint64_t *payloadAt(int row, int column) const;
    std::uint8_t *kindAt(int row, int column) const;
    void store(int row, int column, const Value &value);
    void release(int row, int column);
    Cell encode(const Value &value);
    Value decode(std::uint64_t payload, std::uint8_t kind, std::uint8_t aux) const;
    std::uint64_t putBytes(const char *data, std::size_t size);
    // Room for `size` bytes after their length; the last room may be given back.
    char *reserveBytes(std::size_t size, std::uint64_t *place);
    void unreserveLast(std::uint64_t place, std::size_t size);
    const char *bytesAt(std::uint64_t place, std::size_t *size) const;
    void compactIfWasteful();

    int columns_;
    int rows_ = 0;
    // Per block: kBlockRows * columns_ payloads, then as many kinds and as many auxes.
    std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;

    // The arena: chunks never move, so a place stays valid until compaction.
    struct Chunk {
        std::unique_ptr<char[]> data;
        std::size_t size = 0;
        std::size_t used = 0;
    };
    std::vector<Chunk> chunks_;
    std::size_t current_ = 0;  // the chunk small entries go to
    std::size_t arenaUsed_ = 0;
    std::size_t arenaWaste_ = 0;  // bytes of replaced or removed entries
    // Decimal units beyond 64 bits.
    std::vector<Int128> wide_;
};

}  // namespace tav
