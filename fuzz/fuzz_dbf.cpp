// Feeds arbitrary bytes to the readers of table files. The input is split
// into a table file and a memo file: the first four bytes (little-endian)
// give the length of the table part, the rest after it is the memo file.
// The whole input is also read as a compound index and as a tag side file.

#include "platform/table/cdx_reader.h"
#include "platform/table/dbf_format.h"
#include "platform/table/table_tags.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

using namespace tav;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray all(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)readCdxTags(all);
    (void)decodeTagFile(all);
    if (size < 4)
        return 0;
    const std::uint32_t split = std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 | std::uint32_t(data[2]) << 16 |
                                std::uint32_t(data[3]) << 24;
    const QByteArray rest = all.mid(4);
    const QByteArray table = rest.left(qsizetype(split % (std::uint32_t(rest.size()) + 1)));
    const QByteArray memo = rest.mid(table.size());

    auto layout = dbf::decodeHeader(table, table.size());
    if (!layout)
        return 0;
    auto image = dbf::MemoImage::fromBytes(memo);
    const dbf::RecordCodec codec(layout.value());
    QList<Value> values;
    bool deleted = false;
    for (std::uint32_t recno = 1; recno <= layout.value().recordCount; ++recno) {
        const auto status = codec.decode(table.constData() + layout.value().recordOffset(recno),
                                         image ? &image.value() : nullptr, recno, values, deleted);
        if (!status)
            break;
        // What was read must encode again into a record of the same layout.
        QByteArray again(layout.value().recordLength, '\0');
        (void)codec.encode(values, deleted, nullptr, nullptr, again.data());
    }
    return 0;
}
