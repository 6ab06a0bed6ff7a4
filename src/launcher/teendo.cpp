/*
 * Runs a fixed list of queries and writes their rows into a local table as a tree: one root, a
 * heading for each category that has rows, and an item for each row. A category brings its own SQL
 * and a function that words its items, so the loop in teendo() treats them alike. The form does
 * this work in Load and shows nothing itself; the row count goes out through the global rec_ker,
 * which the launcher reads once the form has been created.
 */
#include "launcher/teendo.h"

#include "db/markers.h"
#include "foundation/call_sql.h"
#include "foundation/utility.h"
#include "platform/state/clock.h"
#include "platform/rows/data_scope.h"
#include "platform/table/local_table.h"
#include "platform/state/public_variables.h"

#include <functional>

namespace tav {

namespace {

// Text of a value in an item: dates 'yyyy.mm.dd', numbers with all their
// digits and no blanks, null as nothing.
QString itemText(const Value &v)
{
    switch (v.type()) {
    case Type::Null:
        return {};
    case Type::Date:
        return v.toDate().toString();
    case Type::DateTime:
        return v.toDateTime().date().toString();
    case Type::Character:
    case Type::Memo:
        // Only trailing blanks are cut; leading ones stay, unlike in the default case.
        return text::rtrim(v.text());
    default:
        return v.toDisplayString().trimmed();
    }
}

using Columns = std::function<Value(const QString &)>;

// One branch of the tree. The key is written as the parent of the branch's items, so it must be
// unique among the categories and differ from the item keys.
struct Category {
    const char *key;
    const char *title;
    const char *result;
    const char *sql;
    bool carriesDocument;
    QString (*item)(const Columns &column);
};

QString letterItem(const Columns &c)
{
    return itemText(c(QStringLiteral("kelt"))) + QStringLiteral("->") + itemText(c(QStringLiteral("hatarido")))
           + QLatin1Char(' ') + itemText(c(QStringLiteral("leviktszab"))) + QLatin1Char(' ')
           + itemText(c(QStringLiteral("targy")));
}

QString documentItem(const Columns &c)
{
    return itemText(c(QStringLiteral("docneve")));
}

QString complaintItem(const Columns &c)
{
    return itemText(c(QStringLiteral("lkelt"))) + QStringLiteral(" vevő:") + itemText(c(QStringLiteral("vevoid")))
           + QStringLiteral(" sorszám:") + itemText(c(QStringLiteral("reklamalid"))) + QLatin1Char(' ')
           + itemText(c(QStringLiteral("reklszoveg")));
}

QString personItem(const Columns &c)
{
    return itemText(c(QStringLiteral("szeneve")));
}

// The order here is the order of the branches. ?useridx and ?d are bound in teendo(); the last two
// statements take no parameter and compare with the database server's date. They also share the
// result name szem, which works because the loop closes each result before the next query runs.
const Category kCategories[] = {
    {"1", "Megválaszolatlan levél", "levelb",
     "select * from levelekb where felelos=?useridx and hatarido<?d and statusz<>'M' and statusz<>'T' and "
     "valaszkell='True'",
     true, letterItem},
    {"2", "Aláírandó", "mydoc",
     "select docneve,dbo.iiflc(alair,' Igen ','-----') as aláírva,kapcstipus,kapcsoLid,docnez.*,usernev,"
     "ISNULL(megjegyz,'') as megjegyz from docnez left join docfej on docnez.docid=docfej.dOcid "
     "left join users on docnez.creuser=users.userID where docnez.userID=?useridx and lathatja='True' and "
     "(alair='False' or ISNULL(visszakap,'False')='True') and ISNULL(nemenyem,'False')='False'  and "
     "ISNULL(megtilt,'False')='False' ",
     true, documentItem},
    {"3", "Újravizsgálandó ügy", "rek",
     "select * from reklamal where Creuser=?useridx and reklirany='B' and ugyzart<>'I' and not lkelt is null and "
     "lkelt<=?d",
     false, complaintItem},
    {"4", "Születésnapja van", "szem",
     "select szeneve from szemely where day(szuletett)=DAY(getDATE()) AND MONTH(szuletett)=MONTH(getDATE()) and "
     "kilepett is null order by szeneve",
     false, personItem},
    {"5", "Névnapja van", "szem",
     "select szeneve from szemely where ISNULL(nevnapnap,0)=DAY(getDATE()) AND ISNULL(nevnapho,0)=MONTH(getDATE()) "
     "and kilepett is null order by szeneve",
     false, personItem},
};

// Keeps item keys clear of the category keys 1 to 5. The first item follows the root and one
// heading, so its key is 2 + 1 + 20 = 23.
constexpr int kItemKeyOffset = 20;

Row todoRow(const QString &feladat, const QString &text, const QString &key, const QString &parent, const Value &docid)
{
    // The values must stand in the order of teendoFields().
    return {Value::character(feladat), Value::character(text), Value::character(key), Value::character(parent),
            Value::logical(false), docid};
}

}  // namespace

QString teendoTableName()
{
    return QStringLiteral("teendo.dbf");
}

FieldList teendoFields()
{
    auto field = [](const char *name, Type type, int width, bool nullable = false) {
        Field f;
        f.name = QString::fromUtf8(name);
        f.type = type;
        f.width = width;
        f.nullable = nullable;
        return f;
    };
    // docid alone may be null: the root, the headings and the items of three categories have none.
    // The key width of 5 holds item keys up to 99999.
    return {field("feladat", Type::Character, 30), field("LEÍRÁS", Type::Character, 100),
            field("key", Type::Character, 5), field("parent", Type::Character, 5),
            field("benn", Type::Logical, 1), field("docid", Type::Integer, 4, true)};
}

// Returns the number of rows written, root and headings included: a single letter gives 3, nothing
// to do gives 0. When the table cannot be created it returns -1 and rec_ker stays 0.
int teendo(DataScope &scope, int userid)
{
    PublicVariables &pv = publicVariables();
    pv.rec_ker = Value::number(0);
    const TableOpenResult made = LocalTable::create(workingPath(teendoTableName()), teendoFields());
    if (!made.ok()) {
        messagebox2(QStringLiteral("A teendők listája nem készíthető el:\n%1").arg(made.error.message),
                    msgbox::IconStop);
        return -1;
    }
    ResultSet q1(QStringLiteral("q1"), made.store);
    // ?d is the day after tomorrow. The letters' strict hatarido<?d therefore reaches deadlines up
    // to tomorrow, while the complaints' lkelt<=?d takes in that day too.
    const db::MapResolver variables{{QStringLiteral("useridx"), Value::number(userid)},
                                    {QStringLiteral("d"), Value::date(Date(Clock::today().addDays(2)))}};
    const SqlCaller caller{&scope, &variables};

    bool failed = false;
    for (const Category &category : kCategories) {
        const QString result = QLatin1String(category.result);
        // A failed query costs just its own branch; the other categories are still listed.
        if (!call_sql(caller, QString::fromUtf8(category.sql), result))
            continue;
        const std::shared_ptr<ResultSet> rows = scope.set(result);
        const int count = rows ? int(rows->visibleRecnos().size()) : 0;
        if (count > 0) {
            const QString key = QLatin1String(category.key);
            const QString title = QString::fromUtf8(category.title);
            // The root waits for the first category with rows. With nothing to do the table stays
            // empty and the count is 0, which keeps the launcher from opening the tree.
            if (q1.recCount() == 0)
                failed |= !q1.append(todoRow({}, QStringLiteral("Feladataim"), QStringLiteral("0_"), {}, {}));
            failed |= !q1.append(
                todoRow({}, title + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')'), key,
                        QStringLiteral("0_"), {}));
            // A column the result does not have reads as null, and so as empty text in the item.
            const Columns column = [&rows](const QString &name) { return rows->value(name).value_or(Value()); };
            for (bool on = rows->goTop(); on && !failed; on = rows->skip()) {
                const Value docid = category.carriesDocument ? column(QStringLiteral("docid")) : Value();
                // Taken from the row count before the append, so keys rise through the whole table
                // and do not start again with each category.
                const QString itemKey = QString::number(q1.recCount() + 1 + kItemKeyOffset);
                failed |= !q1.append(todoRow(title, category.item(column), itemKey, key,
                                             docid.isNull() ? Value() : Value::integer(docid.toInt())));
            }
        }
        scope.close(result);
        if (failed)
            break;
    }
    if (failed)
        messagebox2(QStringLiteral("A teendők listája nem írható:\n%1").arg(q1.lastError()), msgbox::IconStop);
    // After a failed write the rows already in the table still count, so rec_ker can be above 0
    // for an incomplete list.
    const int total = q1.recCount();
    pv.rec_ker = Value::number(total);
    return total;
}

// Without an argument the list is made for the user in useridm.
teendo_form::teendo_form(const FormArguments &arguments, QWidget *parent)
    : a_form(parent), userid_(arguments.isEmpty() ? publicVariables().useridm : arguments.first().toInt())
{
    setObjectName(QStringLiteral("teendo"));
}

bool teendo_form::Load()
{
    if (!a_form::Load())
        return false;
    // The result is not used: the form loads even when the list could not be made, so a caller has
    // to judge by rec_ker.
    teendo(dataScope(), userid_);
    return true;
}

}  // namespace tav
