// Page documents: the small helpers every renderer uses.

#include "platform/report/report_document.h"

#include <algorithm>

namespace tav {

QStringList ReportPage::texts() const
{
    QStringList out;
    for (const ReportPrimitive &item : items)
        if (const auto *text = std::get_if<ReportText>(&item))
            out << text->text;
    return out;
}

// Pages 2 to 9 of a three-page document give the indexes 1 and 2. A `from` below 1 starts at the
// first page, and one past the end leaves the loop unentered, so the result is empty.
std::vector<int> ReportPageRange::pagesOf(const ReportDocument &document) const
{
    const int last = to <= 0 ? document.pageCount() : std::min(to, document.pageCount());
    std::vector<int> out;
    for (int page = std::max(from, 1); page <= last; ++page)
        out.push_back(page - 1);
    return out;
}

IoStatus noPagesInRange()
{
    return IoStatus::failure(QStringLiteral("A kért oldalak nincsenek a riportban."));
}

}  // namespace tav
