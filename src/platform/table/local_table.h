#pragma once
// Local table files (`.dbf` with memo `.fpt`) as row stores. Opening reads
// the whole file into a RowStore in one go and makes this object the store's
// backing: every append, replace and deleted mark the store takes is written
// to the file at once; pack and zap rewrite it (they need an exclusive open).
// Index tags are built in memory from the table's .cdx or from our side file
// (table_tags.h).
//
// Opening shared or exclusive is guarded by open-file-description locks
// (table_lock.h), so another open in this process conflicts exactly as
// another program does; the error number says which of the two it was.
// Record locks (RLOCK) are re-read from the file when they are taken; rows
// other programs appended meanwhile are loaded then, and before an append.
// A record that another open holds locked is not written: a change to it
// takes the lock for the write (with the retries) or fails.
//
// The store owns its backing: the file stays open as long as any view of the
// store exists, and closes when the last one goes.

#include "platform/table/dbf_format.h"
#include "platform/value/field.h"
#include "platform/core/io_result.h"
#include "platform/rows/row_store.h"
#include "platform/table/stored_tag.h"
#include "platform/table/table_lock.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>

namespace tav {

// Error numbers of the runtime for a table that would not open.
namespace table_error {
constexpr int kFileMissing = 1;      //!< the file does not exist
constexpr int kFileInUse = 3;        //!< open exclusively, or asked exclusively while open, in this program
constexpr int kNotATable = 15;       //!< not a table file, or a damaged one
constexpr int kMemoFileInvalid = 41; //!< memo file missing or damaged
constexpr int kAccessDenied = 1705;  //!< held by another program, or no permission
}  // namespace table_error

struct TableError {
    int number = 0;   //!< 0 when there is no error
    QString message;  //!< for the user, Hungarian
};

enum class TableOpenMode { Shared, Exclusive };

struct TableOpenOptions {
    TableOpenMode mode = TableOpenMode::Shared;
    // USE ... AGAIN: when this program already has the file open, hand out
    // that open's store (a further view shares its rows, pointer apart),
    // whatever mode it was opened in.
    bool again = false;
};

struct TableOpenResult {
    std::shared_ptr<RowStore> store;  //!< null when the open failed
    TableError error;
    bool ok() const { return store != nullptr; }
};

class LocalTable final : public RowStoreBacking {
public:
    ~LocalTable() override;
    LocalTable(const LocalTable &) = delete;
    LocalTable &operator=(const LocalTable &) = delete;

    // Opens the table file `path` (a native path, the name as it is on disk).
    static TableOpenResult open(const QString &path, const TableOpenOptions &options = {});
    // CREATE TABLE: writes an empty table with `fields` (replacing a file of
    // that name that nobody has open) and opens it. The integer fields named
    // in `autoIncrement` get the next number when a record is appended.
    static TableOpenResult create(const QString &path, const FieldList &fields,
                                  TableOpenMode mode = TableOpenMode::Exclusive, const QStringList &autoIncrement = {});
    // COPY TO: writes the table file (and memo file) `path` with `fields` and
    // the rows of `rows` (deleted marks kept; values matched to fields by
    // position; null for no rows) in one go, through temporary files renamed
    // over the old ones. The fields are made storable first
    // (dbf::storableFields: long names cut, wide text as memo). The old table's index files go, as they describe
    // rows that are no longer there. Fails with 3 or 1705 when the old
    // table is open somewhere. Auto-increment fields continue after the
    // highest value among the rows.
    static TableError writeTable(const QString &path, const FieldList &fields, const RowStore *rows = nullptr,
                                 const QStringList &autoIncrement = {});
    // A cache copy: the same, dated `modified`, and replaced even while it
    // is open somewhere (its readers keep the pair they opened). The table
    // and its memo file are replaced as a pair (table_pair.h), as by writeTable.
    static TableError writeCopy(const QString &path, const FieldList &fields, const RowStore *rows,
                                const QDateTime &modified);
    // Deletes a table with its memo file and index files; a table that is open
    // somewhere is left alone (3 or 1705).
    static TableError removeTable(const QString &path);

    // The table behind `store`, or nullptr when the store is not a table file.
    static LocalTable *of(const RowStore &store);

    const QString &path() const { return path_; }
    TableOpenMode mode() const { return mode_; }
    const dbf::TableLayout &layout() const { return codec_.layout(); }
    // Tags of the index file that could not be built when the table opened.
    const QStringList &tagProblems() const { return tagProblems_; }
    // Stores the definitions of the store's tags in the table's side file.
    IoStatus saveTags(const RowStore &store) const;
    // Loads rows that others appended since the file was read. Returns false
    // (lastError()) when the file cannot be read.
    bool refresh(RowStore &store);

    // RowStoreBacking
    void aboutToAppend(RowStore &store) override;
    bool appended(const RowStore &store, int recno) override;
    bool replaced(const RowStore &store, int recno) override;
    bool deletedMarkChanged(const RowStore &store, int recno) override;
    bool zapped(const RowStore &store) override;
    bool packed(const RowStore &store) override;
    bool lockRecord(int recno) override;
    void unlockRecord(int recno) override;
    bool lockTable() override;
    void unlockTable() override;
    QString lastError() const override { return lastError_; }

private:
    class MemoFile;
    LocalTable(QString path, TableOpenMode mode, int fd, const dbf::TableLayout &layout);
    // One try of open(); `replaced` when a writer replaced the pair between
    // the opening of the table file and of its memo file.
    static TableOpenResult openOnce(const QString &path, const TableOpenOptions &options, bool &replaced);

    bool fail(const QString &message);
    bool needExclusive(const QString &operation);
    bool writeRecord(const RowStore &store, int recno, const char *old);
    bool loadRecord(std::uint32_t recno, Row &values, bool &deleted);
    std::int64_t fileRecordCount();
    bool writeCount(std::uint32_t count);
    bool numberNewRecord(int recno);
    bool writeLocked(int recno, const std::function<bool()> &write);
    static TableError writeLayout(const QString &path, IoResult<dbf::TableLayout> layout, const RowStore *rows,
                                  bool replaceOpen = false, const std::optional<QDateTime> &modified = {});
    bool replaceFile(const QByteArray &content);

    QString path_;
    TableOpenMode mode_;
    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    dbf::RecordCodec codec_;
    std::unique_ptr<MemoFile> memo_;
    TableLocks locks_;
    RowStore *store_ = nullptr;            // the store that owns this backing
    std::weak_ptr<RowStore> sharedStore_;  // the same, for opens AGAIN
    bool reloading_ = false;               // replaced() while a refresh updates the store
    QStringList tagProblems_;
    QString lastError_;
};

}  // namespace tav
