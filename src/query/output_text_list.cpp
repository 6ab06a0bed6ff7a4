// The output dialog's delimited text list (rules in output_text_list.h).

#include "query/output_text_list.h"

#include "platform/core/atomic_file.h"
#include "platform/core/codepage.h"
#include "platform/expr/expr_expression.h"
#include "platform/expr/expr_format.h"
#include "platform/expr/expr_result_set.h"
#include "platform/rows/data_scope.h"
#include "query/row_access.h"

#include <QStringList>

namespace tav {

namespace {

// Builds a delimited text list from q1 and writes it to disk. textListBytes takes the headings
// from kivmezo when that set is open, otherwise from q1's fields, then turns the visible rows into
// text cell by cell, quotes what needs it and encodes the whole list at the end. writeTextList
// hands those bytes to an atomic write. Both sets are moved on the way: q1 returns to its saved
// row, while kivmezo ends at its top and keeps the filter and order put on it.
QString cellText(const Value &value)
{
    switch (value.type()) {
    case Type::Numeric:
    case Type::Float:
    case Type::Integer:
    case Type::Currency:
        return formatStr(value, 10, 0);
    case Type::Date:
        return value.toDate().toString();
    case Type::DateTime:
        // An empty value gives 16 blanks, the length of yyyy.mm.dd hh:mm; a filled one is cut to
        // the same length.
        return value.toDateTime().isEmpty() ? QString(16, QLatin1Char(' ')) : value.toDateTime().toString().left(16);
    case Type::Logical:
        return value.toBool() ? QStringLiteral("Igaz") : QStringLiteral("Hamis");
    case Type::Memo:
        // The CR LF pair is replaced first, so that it leaves one blank and not two.
        return QString(value.text()).replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    case Type::Character:
        return value.text();
    default:
        return {};
    }
}

QString quoted(const QString &text, QChar separator)
{
    // With the separator ; the text a;"b" becomes "a;""b""", while plain text passes through
    // unchanged.
    if (!text.contains(separator) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"');
}

}  // namespace

void selectChosenColumns(ResultSet &kivmezo)
{
    kivmezo.setFilter(exprFilter(Expression::compile(QStringLiteral("!EMPTY(pozjel)"))));
    kivmezo.index(IndexTagDefinition::on(QStringLiteral("pozjel"), exprKey(Expression::compile(QStringLiteral("pozjel")))));
    kivmezo.goTop();
}

IoResult<QByteArray> textListBytes(DataScope &scope, QChar separator)
{
    const std::shared_ptr<ResultSet> q1 = scope.set(QStringLiteral("q1"));
    if (!q1)
        return IoResult<QByteArray>::failure(QStringLiteral("Nincs megnyitva a q1 eredménytábla."));
    QStringList headings;
    if (const std::shared_ptr<ResultSet> kivmezo = scope.set(QStringLiteral("kivmezo"))) {
        selectChosenColumns(*kivmezo);
        for (const int recno : kivmezo->visibleRecnos()) {
            kivmezo->go(recno);
            headings << quoted(rows::raw(*kivmezo, "lekfej"), separator);
        }
        kivmezo->goTop();
    } else {
        for (const Field &field : q1->fields())
            headings << quoted(field.name, separator);
    }
    QString out = headings.join(separator) + QStringLiteral("\r\n");
    const int saved = q1->recno();
    for (const int recno : q1->visibleRecnos()) {
        q1->go(recno);
        QStringList cells;
        for (int c = 0; c < q1->fieldCount(); ++c)
            cells << quoted(cellText(q1->value(c)), separator);
        out += cells.join(separator) + QStringLiteral("\r\n");
    }
    q1->go(saved);
    return toCodePage(out, CodePage::Cp1250);
}

IoResult<QByteArray> writeTextList(DataScope &scope, QChar separator, const QString &path)
{
    IoResult<QByteArray> bytes = textListBytes(scope, separator);
    // A list that could not be built returns here, before the file at path is touched.
    if (!bytes)
        return bytes;
    if (const IoStatus written = writeFileAtomically(path, bytes.value()); !written)
        return IoResult<QByteArray>::failure(written.error());
    return bytes;
}

}  // namespace tav
