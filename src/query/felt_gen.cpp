/*
 * Turns the rows of a condition list into one filter text, for the server or for the local
 * expression language, together with a wording for the user. felt_gen() walks the rows, a Renderer
 * makes one Part of each condition, and joined() strings the wanted form of the Parts together
 * with their connectors. The Renderer is the state shared by the rows of one call: it collects the
 * bound values and the last refusal, so conditions must be rendered in the order in which they
 * stand in the text. localFilter() compiles the local text into a row predicate, while
 * quotedLiteral() and listItems() prepare the values.
 */
#include "query/felt_gen.h"

#include "foundation/routine_registry.h"
#include "foundation/utility.h"
#include "platform/expr/expr_result_set.h"
#include "platform/rows/result_set.h"
#include "query/row_access.h"
#include "query/server_expression.h"

namespace tav {

namespace {

// The test is exact, so the type must come in upper case. It decides whether a value is written
// bare or quoted, and whether a blank counts as 0 or '' in SQL.
bool isNumberType(const QString &type)
{
    return type == QLatin1String("N") || type == QLatin1String("Y") || type == QLatin1String("I");
}

// A number as plain decimal text: 12.50 is 12.5.
QString plainNumber(const Decimal &number)
{
    QString text = number.toString();
    // Only text with a decimal point may lose zeros: 100 stays 100, while 3.00 is cut to "3." and
    // then to 3.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

// One condition's three renderings.
struct Part {
    QString local;
    // Stays unfinished in the local form, because no values are bound then; it is read only when
    // felt_gen() was asked for SQL.
    QString sql;
    QString words;
    bool orAfter = false;  // the connector to the next part is "or"
};

// One instance serves one felt_gen() call. It holds the field list by reference, so the list must
// outlive it, and its marker numbers run on from condition to condition.
class Renderer {
public:
    Renderer(const ResultSet &kivmezo, bool sqltype) : kivmezo_(kivmezo), sql_(sqltype) {}

    QList<Value> parameters;
    // Set by field(); a later refusal replaces an earlier one.
    QString error;

    // A marker bound to `value`.
    QString marker(const Value &value)
    {
        // Appending comes before numbering, so the size is the 1-based number and the first value
        // gets ?felt_par1. A marker made but left out of the text, or placed out of turn, would
        // break the match with felt_par.
        parameters.append(value);
        return QStringLiteral("?felt_par%1").arg(parameters.size());
    }

    // The field expression F in each form; false when a computed field's
    // expression may not go to the server.
    bool field(const QString &table, const QString &name, QString &local, QString &sql)
    {
        // An ordinary field stands under its own name in both forms; only a name starting with
        // _GENER has an expression to look up.
        local = sql = name;
        if (!name.startsWith(QLatin1String("_GENER"), Qt::CaseInsensitive))
            return true;
        QString expression;
        QStringList columns;
        for (int row = 0; row < kivmezo_.recCount(); ++row) {
            if (kivmezo_.store()->isDeleted(row))
                continue;
            // Reads the store by row number, so the current row of kivmezo does not move. A column
            // the set does not have reads as empty text.
            const auto get = [&](const char *column) {
                const int index = kivmezo_.fieldIndex(QString::fromLatin1(column));
                return index < 0 ? QString() : kivmezo_.store()->value(row, index).text().trimmed();
            };
            if (!rows::same(get("strunev"), table))
                continue;
            // The field's own row gives the expression. The other rows of the same table give the
            // column names for serverExpression(), computed fields left out.
            if (rows::same(get("field_name"), name))
                expression = get("gen_ertek");
            else if (!get("field_name").startsWith(QLatin1String("_GENER"), Qt::CaseInsensitive))
                columns << get("field_name");
        }
        // The brackets keep the expression whole beside the operator that follows: a+b compared
        // with 5 becomes (a+b) = 5.
        local = QLatin1Char('(') + expression + QLatin1Char(')');
        if (!sql_)
            return true;
        QString refused;
        const std::optional<QString> server = serverExpression(expression, columns, &refused);
        if (!server) {
            error = QStringLiteral("Hibás mező generálás:") + expression + QLatin1Char('\n') + refused
                    + QStringLiteral(" nem használható!");
            return false;
        }
        sql = QLatin1Char('(') + *server + QLatin1Char(')');
        return true;
    }

    // The condition of one `_sel` row (the set is on it).
    std::optional<Part> condition(const ResultSet &sel)
    {
        const QString relation = rows::raw(sel, "rel").left(1);
        const QString type = rows::text(sel, "field_type").toUpper();
        const QString text = rows::text(sel, "ertek");
        const QString caption = rows::text(sel, "fejlec");
        QString f, fs;
        // Comes before any value is bound, so a refused condition leaves no stray entry in
        // parameters.
        if (!field(rows::text(sel, "strunev"), rows::text(sel, "field_name"), f, fs))
            return std::nullopt;

        // The value V in the local and SQL forms and T in words.
        QString vLocal, vSql, vWords;
        // Fills the three value texts by the field's type. In the SQL form a call binds a marker,
        // except for logicals, so a relation may run it once at most.
        const auto value = [&] {
            if (isNumberType(type)) {
                const Decimal number = leadingNumber(text);
                vLocal = vWords = plainNumber(number);
                if (sql_)
                    vSql = marker(Value::number(number));
            } else if (type == QLatin1String("D")) {
                const Date date = Date::parse(text);
                // Text that gives no date becomes the empty date {} in the filter, while the words
                // still show what was typed.
                vLocal = date.isEmpty() ? QStringLiteral("{}") : QStringLiteral("{^%1}").arg(date.toString());
                vWords = text;
                if (sql_)
                    vSql = marker(Value::date(date));
            } else if (type == QLatin1String("T")) {
                const DateTime time = DateTime::parse(text);
                vLocal = time.isEmpty() ? QStringLiteral("{}") : QStringLiteral("{^%1}").arg(time.toString());
                vWords = text;
                if (sql_)
                    vSql = marker(Value::dateTime(time));
            } else if (type == QLatin1String("L")) {
                // Only the exact text Igaz is true; anything else, an empty value included, is
                // false. The SQL side is one of two fixed literals, so no marker is used.
                const bool yes = text == QLatin1String("Igaz");
                vLocal = yes ? QStringLiteral(".T.") : QStringLiteral(".F.");
                vSql = yes ? QStringLiteral("'True'") : QStringLiteral("'False'");
                vWords = text;
            } else {
                vLocal = quotedLiteral(text);
                vWords = QLatin1Char('\'') + text + QLatin1Char('\'');
                if (sql_)
                    vSql = marker(Value::character(text));
            }
        };
        // Containment looks at the field's text whatever its type.
        const QString fText = type == QLatin1String("C") || type == QLatin1String("M") || type.isEmpty()
                                  ? f
                                  : QStringLiteral("TRANSFORM(%1)").arg(f);
        const auto like = [&] {
            QString escaped = text;
            // The backslash must be doubled first; done later, it would also double the ones put
            // before %, _ and [. The text 50%_a is bound as %50\%\_a%, where only the outer signs
            // are wildcards.
            escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
                .replace(QLatin1Char('%'), QLatin1String("\\%"))
                .replace(QLatin1Char('_'), QLatin1String("\\_"))
                .replace(QLatin1Char('['), QLatin1String("\\["));
            return fs + QStringLiteral(" LIKE ") + (sql_ ? marker(Value::character(QLatin1Char('%') + escaped + QLatin1Char('%'))) : QString())
                   + QStringLiteral(" ESCAPE '\\'");
        };
        // Makes one equality per item locally and one marker per item in SQL. For the numbers 10,
        // 20.50 on a field ar these are (ar = 10 .OR. ar = 20.5) and ar in
        // (?felt_par1,?felt_par2).
        const auto list = [&](bool negated) {
            QStringList locals, markers;
            QString itemLocal = f;
            // Items arrive trimmed from listItems(), so the field's trailing blanks are cut too
            // before the == comparison.
            if (!isNumberType(type))
                itemLocal = QStringLiteral("RTRIM(%1)").arg(f);
            for (const QString &item : listItems(text)) {
                if (isNumberType(type)) {
                    const Decimal number = leadingNumber(item);
                    locals << itemLocal + QStringLiteral(" = ") + plainNumber(number);
                    if (sql_)
                        markers << marker(Value::number(number));
                } else {
                    locals << itemLocal + QStringLiteral(" == ") + quotedLiteral(item);
                    if (sql_)
                        markers << marker(Value::character(item));
                }
            }
            Part p;
            // A list of nothing but commas and blanks matches no row: .F. locally and 1=0 in SQL,
            // where empty brackets after "in" would be a syntax error. Negated, it matches every
            // row.
            const QString any = locals.isEmpty() ? QStringLiteral(".F.") : locals.join(QStringLiteral(" .OR. "));
            p.local = negated ? QStringLiteral(".NOT. (%1)").arg(any) : QStringLiteral("(%1)").arg(any);
            const QString in = markers.isEmpty() ? QStringLiteral("1=0") : fs + QStringLiteral(" in (") + markers.join(QLatin1Char(',')) + QLatin1Char(')');
            p.sql = negated ? QStringLiteral("not ") + in : in;
            const QString words = isNumberType(type) ? text : QLatin1Char('\'') + text + QLatin1Char('\'');
            p.words = caption + (negated ? QStringLiteral("# ( ") : QStringLiteral("= ( ")) + words + QLatin1Char(')');
            return p;
        };
        const auto compare = [&](const char *local, const char *sql, const char *words) {
            value();
            Part p;
            p.local = f + QLatin1Char(' ') + QLatin1String(local) + QLatin1Char(' ') + vLocal;
            p.sql = fs + QLatin1String(sql) + vSql;
            p.words = caption + QLatin1String(words) + vWords;
            return p;
        };

        // An empty rel gives a null character, which fits no case and is no digit, so it ends at
        // the last return.
        const QChar code = relation.isEmpty() ? QChar() : relation[0];
        Part p;
        switch (code.unicode()) {
        case '=': return compare("=", "=", "=");
        case '<': return compare("<", "<", "<");
        case '>': return compare(">", ">", ">");
        // A relation code is a single character, so the two-character operators are stored as
        // brackets: ( for <= and ) for >=.
        case '(': return compare("<=", "<=", "<=");
        case ')': return compare(">=", ">=", ">=");
        case '#':
            // The local "=" is only a first step: the next line negates the whole comparison,
            // while SQL gets <> at once.
            p = compare("=", "<>", "#");
            p.local = QStringLiteral(".NOT. (%1)").arg(p.local);
            return p;
        case '$':
            p.local = quotedLiteral(text) + QStringLiteral(" $ ") + fText;
            p.sql = like();
            p.words = caption + QStringLiteral(" tartalmazza '") + text + QLatin1Char('\'');
            return p;
        case '%':
            // Both texts go into one arg() call, which fills the places in a single pass. Chained
            // calls would take a %2 typed by the user for a place to fill.
            p.local = QStringLiteral(".NOT. (%1 $ %2)").arg(quotedLiteral(text), fText);
            p.sql = QStringLiteral(" NOT ") + like();
            p.words = caption + QStringLiteral(" nem tartalmazza '") + text + QLatin1Char('\'');
            return p;
        case ':': return list(false);
        case '^': return list(true);
        case '-':
            p.local = QStringLiteral("(ISNULL(%1) .OR. EMPTY(%1))").arg(f);
            // Null and blank count as the same: ISNULL() turns null into 0 or '', which is then
            // compared with that same value.
            p.sql = isNumberType(type) ? QStringLiteral("ISNULL(%1,0)=0").arg(fs) : QStringLiteral("ISNULL(%1,'')=''").arg(fs);
            p.words = caption + QStringLiteral(" üres");
            return p;
        case '*':
            p.local = QStringLiteral(".NOT. (ISNULL(%1) .OR. EMPTY(%1))").arg(f);
            // The opposite of '-': null becomes the blank value, which the comparison then rules
            // out.
            p.sql = isNumberType(type) ? QStringLiteral("ISNULL(%1,0)<>0 and not %1 is null ").arg(fs)
                                       : QStringLiteral("ISNULL(%1,' ')>' ' and not %1 is null ").arg(fs);
            p.words = caption + QStringLiteral(" nem üres");
            return p;
        default:
            break;
        }
        // The digit is the number of characters compared from the left: rel 3 with the text Bud on
        // a field nev gives LEFT(nev,3) = 'Bud' and left(nev,3)=?felt_par1.
        if (code.isDigit()) {
            const QString n = QString(code);
            value();
            p.local = QStringLiteral("LEFT(%1,%2) = %3").arg(f, n, vLocal);
            p.sql = QStringLiteral("left(%1,%2)=%3").arg(fs, n, vSql);
            p.words = caption + QStringLiteral(" balról ") + n + QLatin1Char('=') + vWords;
            return p;
        }
        return std::nullopt;
    }

private:
    const ResultSet &kivmezo_;
    bool sql_;
};

// The parts joined by their connectors, the first or-group in brackets.
QString joined(const QList<Part> &parts, QString Part::*form, const QString &andWord, const QString &orWord, bool bracket)
{
    // No part has the index -1, so without an or-group, or with bracket off, no brackets are
    // written.
    qsizetype open = -1, close = -1;
    if (bracket)
        for (qsizetype i = 0; i + 1 < parts.size(); ++i)
            if (parts[i].orAfter) {
                // Parts a, b, c, d with "or" after b give open 1 and close 2, hence a and (b or c)
                // and d. The last part's connector is not looked at, since nothing follows it.
                open = i;
                close = i;
                while (close + 1 < parts.size() && parts[close].orAfter)
                    ++close;
                break;
            }
    QString out;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i == open)
            out += QLatin1Char('(');
        out += parts[i].*form;
        if (i == close)
            out += QLatin1Char(')');
        if (i + 1 < parts.size())
            out += parts[i].orAfter ? orWord : andWord;
    }
    return out;
}

}  // namespace

QString quotedLiteral(const QString &text)
{
    // Only the closing sign may not occur in the text, and the order of the pairs is the order of
    // preference.
    static const QString delimiters[][2] = {{QStringLiteral("'"), QStringLiteral("'")},
                                            {QStringLiteral("\""), QStringLiteral("\"")},
                                            {QStringLiteral("["), QStringLiteral("]")}};
    const auto fits = [](const QString &piece, const QString (&d)[2]) { return !piece.contains(d[1]); };
    QStringList pieces;
    QString piece;
    for (const QChar c : text) {
        const QString longer = piece + c;
        const bool anyFits = std::any_of(std::begin(delimiters), std::end(delimiters), [&](const auto &d) { return fits(longer, d); });
        // The piece ends just before the character that would leave it no delimiter. A single
        // character always fits one of them, so every piece can be quoted: a'b"c]d becomes
        // ([a'b"c]+']d').
        if (!anyFits) {
            pieces << piece;
            piece = QString(c);
        } else {
            piece = longer;
        }
    }
    // Added even when empty, so that empty text yields ''.
    pieces << piece;
    QStringList quoted;
    for (const QString &p : pieces)
        for (const auto &d : delimiters)
            if (fits(p, d)) {
                quoted << d[0] + p + d[1];
                break;
            }
    // The brackets keep a sum of pieces one operand in the condition around it.
    return quoted.size() == 1 ? quoted[0] : QLatin1Char('(') + quoted.join(QLatin1Char('+')) + QLatin1Char(')');
}

QStringList listItems(const QString &valueText)
{
    QStringList items;
    // Doubled or trailing commas add nothing: "a, ,b," gives a and b. An item cannot hold a comma
    // itself.
    for (const QString &item : valueText.split(QLatin1Char(',')))
        if (!item.trimmed().isEmpty())
            items << item.trimmed();
    return items;
}

// A table name in struneve keeps only that table's rows and '' keeps the rows of all tables. The
// joined result keeps only expression rows.
FilterTexts felt_gen(const ResultSet &sel, const ResultSet &kivmezo, const QString &struneve, bool sqltype)
{
    const QString table = struneve.trimmed();
    const bool joinedResult = table.compare(kJoinedResult, Qt::CaseInsensitive) == 0;
    Renderer renderer(kivmezo, sqltype);
    QList<Part> filterParts, wordParts;
    // A set of its own over the same store, so the walk moves this set's position and not the
    // caller's.
    ResultSet rowsOfSel(QStringLiteral("_sel"), sel.store());
    for (int recno = 1; recno <= rowsOfSel.recCount(); ++recno) {
        rowsOfSel.go(recno);
        if (rowsOfSel.isDeleted())
            continue;
        // An expression row carries its whole condition in ertek and needs no rel; any other row
        // without a rel gives no condition.
        const bool expressionRow = rows::flag(rowsOfSel, "generalt");
        if (!expressionRow && rows::text(rowsOfSel, "rel").isEmpty())
            continue;
        if (!table.isEmpty() && !joinedResult && !rows::same(rows::text(rowsOfSel, "strunev"), table))
            continue;
        const bool orAfter = rows::text(rowsOfSel, "kapcs").toUpper().startsWith(QLatin1Char('V'));
        if (expressionRow) {
            Part p;
            p.local = p.words = rows::text(rowsOfSel, "ertek");
            p.orAfter = orAfter;
            // An expression row enters the filter only for the joined result in local form.
            // Otherwise it appears at most in the words, and for a single table only when its text
            // has no dot.
            if (joinedResult && !sqltype)
                filterParts << p;
            if (joinedResult || table.isEmpty() || !p.words.contains(QLatin1Char('.')))
                wordParts << p;
            continue;
        }
        if (joinedResult)
            continue;
        std::optional<Part> p = renderer.condition(rowsOfSel);
        if (!p)
            continue;
        p->orAfter = orAfter;
        filterParts << *p;
        wordParts << *p;
    }
    FilterTexts out;
    out.felt = sqltype ? joined(filterParts, &Part::sql, QStringLiteral(" and "), QStringLiteral(" or "), true)
                       : joined(filterParts, &Part::local, QStringLiteral(" .AND. "), QStringLiteral(" .OR. "), true);
    // In the local form the values are already in the text, so felt_par stays empty.
    if (sqltype)
        out.felt_par = renderer.parameters;
    out.error = renderer.error;
    out.felt_hu = joined(wordParts, &Part::words, QStringLiteral(" és "), QStringLiteral(" vagy "), false);
    return out;
}

std::shared_ptr<const RowPredicate> localFilter(const QString &felt, QString *error)
{
    // Null here means no filter and leaves error untouched, while null after a failed compile
    // comes with a reason. Only error tells the two apart.
    if (felt.trimmed().isEmpty())
        return nullptr;
    // Expression rows and computed fields are the user's text: the language
    // without the routines that write tables or open a window, in EVALUATE too.
    const Expression expression = Expression::compile(felt, userExpressionRegistry());
    if (!expression.isValid()) {
        if (error)
            *error = expression.error().message();
        return nullptr;
    }
    return exprFilter(expression);
}

}  // namespace tav
