// The data-entry form's dialogs: search and pick, the filter, the sort
// order, the query builder, printing the list, the calculator, the options
// popup, the hot-key list and the record-history form. Dialogs of the layers
// above are opened by class name; one not in this program says so and
// nothing changes.

#include "entry/a_forms.h"

#include "entry/a_bill.h"
#include "entry/ker_form.h"
#include "entry/opciok.h"
#include "entry/rendez.h"
#include "foundation/base_controls.h"
#include "foundation/cursor_to_dbf.h"
#include "foundation/form_windows.h"
#include "foundation/kalkulator.h"
#include "foundation/output_entry.h"
#include "foundation/utility.h"
#include "platform/rows/data_scope.h"
#include "platform/state/public_variables.h"

namespace tav {

namespace {

constexpr int kQueryRight = 4;  // bit of the rights character

// The work columns the filter dialog's field list carries after the dictionary's.
FieldList filterFieldColumns()
{
    return {{QStringLiteral("pozjel"), Type::Character, 1},      {QStringLiteral("fontname"), Type::Character, 25},
            {QStringLiteral("fontsize"), Type::Numeric, 2},      {QStringLiteral("fontbold"), Type::Logical, 1},
            {QStringLiteral("fontitalic"), Type::Logical, 1},    {QStringLiteral("fontunder"), Type::Logical, 1},
            {QStringLiteral("fontstrike"), Type::Logical, 1},    {QStringLiteral("generalt"), Type::Logical, 1},
            {QStringLiteral("gen_mezo"), Type::Logical, 1},      {QStringLiteral("join_mode"), Type::Character, 1}};
}

// The layout of the form's condition list (also that of saved filter files).
FieldList conditionColumns()
{
    return {{QStringLiteral("fejlec"), Type::Character, 25},   {QStringLiteral("rel"), Type::Character, 1},
            {QStringLiteral("ertek"), Type::Character, 50},    {QStringLiteral("kapcs"), Type::Character, 4},
            {QStringLiteral("strunev"), Type::Character, 8},   {QStringLiteral("field_name"), Type::Character, 10},
            {QStringLiteral("field_type"), Type::Character, 1}, {QStringLiteral("gen_mezo"), Type::Logical, 1},
            {QStringLiteral("generalt"), Type::Logical, 1}};
}

// Whether the user's rights character of `rightsCode` has `bit` set; a form
// without a rights code allows everything.
bool rightsBitSet(int rightsCode, int bit)
{
    if (rightsCode == 0)
        return true;
    const QString &rights = publicVariables().fkodjog;
    if (rightsCode < 0 || rightsCode > rights.size())
        return false;
    return ((rights.at(rightsCode - 1).unicode() >> bit) & 1) != 0;
}

QVariant variantOf(const std::optional<Value> &v)
{
    if (!v || v->isNull())
        return {};
    if (v->isNumeric())
        return QVariant::fromValue(v->toInt());
    if (v->type() == Type::DateTime)
        return v->isEmpty() ? QVariant() : QVariant(v->toDateTime().toQDateTime());
    return v->toDisplayString().trimmed();
}

}  // namespace

void a_forms::publishDialogOperations()
{
    publish(QStringLiteral("find"), [this] { find(); });
    publish(QStringLiteral("filter"), [this] { filter(); });
    publish(QStringLiteral("rendez"), [this] { rendez(); });
    publish(QStringLiteral("leker"), [this] { leker(); });
    publish(QStringLiteral("riport"), [this] { riport(); });
    publish(QStringLiteral("nyomtat"), [this] { nyomtat(); });
    publish(QStringLiteral("kalkulator"), [this] { kalkulator(); });
    publish(QStringLiteral("opciok"), [this] { opciok(); });
    publish(QStringLiteral("bill_kodok"), [this] { bill_kodok(); });
    publish(QStringLiteral("history"), [this] { history(); });
    publish(QStringLiteral("previous_records"), [this] { previous_records(); });
    publish(QStringLiteral("previous_rekord"), [this] { previous_rekord(); });
    publish(QStringLiteral("next_rekord"), [this] { next_rekord(); });
    publish(QStringLiteral("grid_style"), [this] { grid_style(); });
}

bool a_forms::run_with_argument(const QString &name, int argument)
{
    if (name.trimmed().compare(QLatin1String("riport"), Qt::CaseInsensitive) != 0)
        return false;
    riport(argument);
    return true;
}

void a_forms::find(const QString &order)
{
    if (editmode() != u"N" || !list())
        return;
    const QString table = s_alias.trimmed();
    ker_form::pick(*this, {table, table, false, false, order.isEmpty() ? last_search : order});
    if (ResultSet *rows = list())
        last_search = rows->orderName();
    one_row_in();
}

void a_forms::filter()
{
    if (!formClassAvailable(QStringLiteral("szur_form")) || !struk())
        return;
    // The field list: the dictionary's rows with the dialog's work columns.
    const ResultSet &fields = *struk();
    FieldList columns = fields.fields();
    const FieldList extra = filterFieldColumns();
    columns += extra;
    const std::shared_ptr<ResultSet> kivmezo = ResultSet::create(QStringLiteral("kivmezo"), columns);
    for (const int recno : fields.visibleRecnos()) {
        const RowView from(fields.store().get(), recno - 1);
        Row row;
        for (int c = 0; c < fields.fieldCount(); ++c)
            row.append(from.value(c));
        for (const Field &f : extra)
            row.append(f.name == u"fontsize" ? Value::number(10) : Value::blank(f.type, f.width));
        kivmezo->append(row);
    }
    kivmezo->goTop();
    dataScope().open(kivmezo, QStringLiteral("kivmezo"), false);
    // The conditions stay from one filter to the next.
    if (sel_name.isEmpty() || !dataScope().used(QStringLiteral("_sel"))) {
        const std::shared_ptr<ResultSet> conditions = ResultSet::create(QStringLiteral("_sel"), conditionColumns());
        conditions->appendBlank();
        dataScope().open(conditions, QStringLiteral("_sel"), false);
        sel_name = QStringLiteral("_sel2");
    }
    runModalForm(QStringLiteral("szur_form"), {}, sharedDataScope());
    one_row_in();
}

void a_forms::rendez(const QString &alias)
{
    if (!dataScope().select(alias.isEmpty() ? s_alias.trimmed() : alias))
        return;
    tav::rendez::run(sharedDataScope());
}

bool a_forms::leker()
{
    return openQueryBuilder(s_alias.trimmed(), sql_tabla.trimmed());
}

bool a_forms::openQueryBuilder(const QString &table, const QString &source)
{
    if (!rightsBitSet(rights_code, kQueryRight)) {
        messagebox2(QStringLiteral("Nincs joga a lekérdezéshez!"), msgbox::IconStop);
        return false;
    }
    if (!formClassAvailable(QStringLiteral("leker")))
        return false;
    if (a_form *builder = createForm(QStringLiteral("leker"), {table, source}))
        showForm(builder);
    return true;
}

void a_forms::riport(int hova)
{
    const ResultSet *rows = list();
    if (!rows)
        return;
    // q1 is a table of the working folder that other windows may hold; the
    // write replaces it whole or leaves it alone (with its message).
    // Every column takes nulls: the outer join leaves a look-up column null
    // where no master row matches.
    FieldList fields = rows->fields();
    for (Field &field : fields)
        field.nullable = true;
    const QString q1 = QStringLiteral("q1");
    const std::shared_ptr<ResultSet> copy = ResultSet::create(q1, fields);
    copy->appendFrom(*rows);
    dataScope().open(copy, q1, false);
    if (!cursor_to_dbf(dataScope(), q1)) {
        dataScope().close(q1);
        return;
    }
    Output({s_alias.trimmed() + QStringLiteral(".frx"), output_kind::Report, hova}, sharedDataScope());
    dataScope().close(q1);
}

void a_forms::kalkulator()
{
    tav::kalkulator::run(this);
}

void a_forms::opciok()
{
    switch (omenushortcut_forms->showmenu({QStringLiteral("Opciók"), QStringLiteral("Előzmények"),
                                           QStringLiteral("Rekord történet"), QStringLiteral("Aktív billentyűk")})) {
    case 1:
        tav::opciok::run(*this);
        break;
    case 2:
        previous_records();
        break;
    case 3:
        history();
        break;
    case 4:
        bill_kodok();
        break;
    default:
        break;
    }
}

void a_forms::bill_kodok()
{
    a_bill::run(*this);
}

void a_forms::history()
{
    if (!formClassAvailable(QStringLiteral("history")))
        return;
    const ResultSet *buffer = t();
    const ResultSet *head = dataScope().set(QStringLiteral("struk_fej")).get();
    const auto column = [buffer](const char *name, Type type) -> std::optional<Value> {
        const int index = buffer ? buffer->fieldIndex(QString::fromLatin1(name)) : -1;
        if (index < 0 || buffer->fields().at(index).type != type)
            return std::nullopt;
        return buffer->value(index);
    };
    std::optional<Value> creator = column("usernev", Type::Character);
    if (!creator)
        creator = column("usernev2", Type::Character);
    const FormArguments arguments{
        variantOf(head ? head->value(QStringLiteral("tltid")) : std::nullopt),
        variantOf(buffer ? buffer->value(identity_field) : std::nullopt),
        variantOf(creator),
        variantOf(column("cretime", Type::DateTime)),
        variantOf(head ? head->value(QStringLiteral("fejlec")) : std::nullopt),
        rights_code,
    };
    if (a_form *form = createForm(QStringLiteral("history"), arguments))
        showForm(form);
}

}  // namespace tav
