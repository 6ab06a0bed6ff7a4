/*
 * Cuts a run of pages out of a printer list and turns list bytes into text for the viewer.
 * Everything works on raw code page 852 bytes; viewText converts to code page 1250 in its last
 * step.
 */
#include "query/list_file.h"

#include "platform/core/codepage.h"

#include <QFileInfo>

namespace tav::list_file {

namespace {

// Four characters of page number plus the six of the tail. A number above 9999 would come out
// wider and no longer fit this length.
constexpr int kMarkerLength = 10;
const QByteArray kMarkerTail = QByteArrayLiteral(".oldal");

QByteArray marker(int page)
{
    return QByteArray::number(page).rightJustified(4, ' ') + kMarkerTail;
}

}  // namespace

std::optional<QByteArray> pageRange(const QByteArray &list, int from, int to)
{
    const qsizetype start = list.indexOf(marker(from));
    if (start < 0)
        return std::nullopt;
    // Right-aligned numbers compare as text the way they compare as numbers.
    const QByteArray last = QByteArray::number(to).rightJustified(4, ' ');
    qsizetype end = list.size();
    for (qsizetype at = list.indexOf(kMarkerTail, start + kMarkerLength); at >= 0;
         at = list.indexOf(kMarkerTail, at + kMarkerTail.size())) {
        // A hit lies on the tail, so the number begins four bytes earlier; the check below keeps
        // those bytes clear of the first marker.
        const qsizetype begin = at - 4;
        if (begin >= start + kMarkerLength && list.mid(begin, 4) >= last) {
            end = begin;
            break;
        }
    }
    return list.mid(start, end - start);
}

QByteArray viewText(const QByteArray &list, bool markCodes, const QString &condensed, const QString &noncondensed)
{
    // The marks are encoded like the list, so the whole result can be converted once at the end.
    const QByteArray condensedMark = toCodePage(condensed, CodePage::Cp852);
    const QByteArray noncondensedMark = toCodePage(noncondensed, CodePage::Cp852);
    const QByteArray pageEnd = QByteArray(36, '-') + "Lap alja" + QByteArray(36, '-');
    QByteArray out;
    out.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        const char c = list[i];
        if (c == '\x1b' && i + 1 < list.size()) {
            static const char *const marks[] = {"<B>", "</B>", "<I>", "</I>"};
            // The position in "EF45" is also the index into `marks`: ESC 4 gives 2, "<I>". An
            // unknown code gives -1 and its ESC is copied unchanged.
            const int code = QByteArrayView("EF45").indexOf(list[i + 1]);
            if (code >= 0) {
                if (markCodes)
                    out += marks[code];
                ++i;
                continue;
            }
        }
        if (c == '\x0f' || c == '\x12') {
            if (markCodes)
                out += c == '\x0f' ? condensedMark : noncondensedMark;
            continue;
        }
        if (c == '\x0c') {
            out += pageEnd;
            continue;
        }
        out += c;
    }
    return convertCodePage(out, CodePage::Cp852, CodePage::Cp1250);
}

QString viewFileName(const QString &listFile)
{
    // "napi.LST" becomes "napi.txt", and plain "napi" becomes "napi.txt" too.
    const QString suffix = QFileInfo(listFile).suffix();
    return listFile.left(listFile.size() - (suffix.isEmpty() ? 0 : suffix.size() + 1)) + QStringLiteral(".txt");
}

}  // namespace tav::list_file
