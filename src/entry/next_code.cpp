/*
 * Proposes the next code, as a number when the last one starts with a digit, otherwise by a carry
 * from right to left.
 */
#include "entry/next_code.h"

#include "foundation/utility.h"

namespace tav {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isCapital(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

// At width 3, "999" gives 1000, which is too wide, so the result is "A00".
std::optional<QString> nextNumber(const QString &last, int width)
{
    const QString number = QString::number(leadingNumber(last).toInt64() + 1);
    if (number.size() > width)
        return QStringLiteral("A") + QString(std::max(0, width - 1), u'0');
    return number.rightJustified(width, u'0');
}

}  // namespace

std::optional<QString> nextCode(const QString &last, int width)
{
    QString code = last.trimmed();
    if (code.isEmpty())
        code = QStringLiteral("0");
    if (isDigit(code.front()))
        return nextNumber(code, width);
    // "A99" shows both rules: the last 9 becomes 0 and carries, the next has a letter before it
    // and becomes A, giving "AA0".
    for (qsizetype i = code.size() - 1; i >= 0; --i) {
        const QChar c = code.at(i);
        if (!isDigit(c) && !isCapital(c))
            return std::nullopt;
        if (c != u'9' && c != u'Z') {
            code[i] = QChar(c.unicode() + 1);
            return code;
        }
        if (c == u'9' && (i == 0 || !isDigit(code.at(i - 1)))) {
            code[i] = u'A';
            return code;
        }
        code[i] = u'0';  // and the carry goes on to the left
    }
    return std::nullopt;
}

}  // namespace tav
