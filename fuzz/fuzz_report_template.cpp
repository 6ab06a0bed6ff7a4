// Report templates come from archives and database rows: any bytes must give
// a design or a message with a place, and a design that reads must read back
// the same after it is written.
#include "platform/report/report_template.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const tav::IoResult<tav::ReportDesign> read = tav::readReportTemplate(bytes, QStringLiteral("/f/fuzz.frx"));
    if (!read.ok()) {
        if (!read.error().startsWith(QStringLiteral("A riport sablon hibás: /f/fuzz.frx, ")))
            std::abort();
        return 0;
    }
    const QByteArray written = tav::writeReportTemplate(read.value());
    const tav::IoResult<tav::ReportDesign> again = tav::readReportTemplate(written, QStringLiteral("/f/fuzz.frx"));
    if (!again.ok() || tav::writeReportTemplate(again.value()) != written)
        std::abort();
    return 0;
}
