// Saved-variable files come from outside the system: any bytes must give a
// list or an error, and asking for some names must agree with reading all.
#include "platform/files/mem_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto all = tav::parseMem(bytes);
    const QStringList wanted{QStringLiteral("tc_condensed"), QStringLiteral("tc_noncondensed")};
    const auto some = tav::parseMem(bytes, wanted);
    if (all.ok() != some.ok())
        std::abort();
    if (!all.ok())
        return 0;
    qsizetype next = 0;
    for (const tav::MemVariable &v : all.value()) {
        if (!wanted.contains(v.name, Qt::CaseInsensitive))
            continue;
        if (next >= some.value().size() || !(some.value()[next] == v))
            std::abort();
        ++next;
    }
    if (next != some.value().size())
        std::abort();
    if (const auto written = tav::serializeMem(all.value()); written.ok() && !tav::parseMem(written.value()).ok())
        std::abort();
    return 0;
}
