/*
 * Scans a typed expression once from left to right and rebuilds it in a second string, copying a
 * piece only after it has been recognised. Names are looked up in the caller's column list or in a
 * short function list, and the first piece that fits nowhere ends the scan. The check covers
 * single pieces and the balance of brackets, not the grammar of the whole.
 */
#include "query/server_expression.h"

#include <QSet>

namespace tav {

namespace {

// Functions of T-SQL a computed column may call (SQLite knows them too, or
// the dialect rewrites them).
const QSet<QString> &allowedFunctions()
{
    // Entries must be lower case, because a typed name is lowered before it is looked up here.
    static const QSet<QString> names{QStringLiteral("round"), QStringLiteral("abs"),   QStringLiteral("isnull"),
                                     QStringLiteral("left"),  QStringLiteral("upper"), QStringLiteral("lower"),
                                     QStringLiteral("ltrim"), QStringLiteral("rtrim"), QStringLiteral("year"),
                                     QStringLiteral("month"), QStringLiteral("day")};
    return names;
}

bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isNamePart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

}  // namespace

std::optional<QString> serverExpression(const QString &expression, const QStringList &columns, QString *refused)
{
    const auto refuse = [&](const QString &piece) -> std::optional<QString> {
        if (refused)
            *refused = piece;
        return std::nullopt;
    };
    QString out;
    int depth = 0;
    const QString text = expression.trimmed();
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c.isSpace()) {
            out += QLatin1Char(' ');
            ++i;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < text.size() && text[i + 1].isDigit())) {
            // The whole run of digits and points is taken first, so "1.2.3" is refused as one
            // piece and not as a stray point.
            qsizetype j = i;
            while (j < text.size() && (text[j].isDigit() || text[j] == QLatin1Char('.')))
                ++j;
            const QString number = text.mid(i, j - i);
            if (number.count(QLatin1Char('.')) > 1)
                return refuse(number);
            out += number;
            i = j;
        } else if (isNameStart(c)) {
            qsizetype j = i;
            while (j < text.size() && isNamePart(text[j]))
                ++j;
            const QString name = text.mid(i, j - i);
            // Looks past blanks for a bracket, so "round (x)" counts as a call just like
            // "round(x)".
            qsizetype k = j;
            while (k < text.size() && text[k].isSpace())
                ++k;
            const bool call = k < text.size() && text[k] == QLatin1Char('(');
            if (call && allowedFunctions().contains(name.toLower())) {
                out += name.toLower();
            } else {
                const auto column = std::find_if(columns.begin(), columns.end(), [&](const QString &col) {
                    return col.trimmed().compare(name, Qt::CaseInsensitive) == 0;
                });
                // A name before a bracket must be an allowed function, even when a column has that
                // name; without a bracket "year" can only be a column.
                if (call || column == columns.end())
                    return refuse(name);
                out += column->trimmed();
            }
            i = j;
        } else if (QStringLiteral("+-*/%,").contains(c)) {
            out += c;
            ++i;
        } else if (c == QLatin1Char('(')) {
            ++depth;
            out += c;
            ++i;
        } else if (c == QLatin1Char(')')) {
            // Testing at each closing bracket refuses ")(", whose totals would balance.
            if (--depth < 0)
                return refuse(QString(c));
            out += c;
            ++i;
        } else {
            return refuse(QString(c));
        }
    }
    if (depth != 0)
        return refuse(QStringLiteral("("));
    if (out.trimmed().isEmpty())
        return refuse(QString());
    return out.trimmed();
}

}  // namespace tav
