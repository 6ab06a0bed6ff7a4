/*
 * Sets up the frame of a data-entry form: a table of extra member widgets shared by all forms, the
 * form's construction, access to its result sets, two ways to run SQL, and its properties by name.
 * Factories are registered first, and createMembers later builds the widgets a form still lacks.
 * The constructor reads no data: it sets the browsing state, configures the timer without starting
 * it and publishes operations as callbacks into the object. Result sets are looked up in the data
 * scope at each use, so a replaced set is seen at once. Reading and writing a property share one
 * table and pass unknown names to a_form.
 */
#include "entry/a_forms.h"

#include "foundation/base_controls.h"
#include "db/statement.h"
#include "foundation/call_sql.h"
#include "foundation/sql_connection.h"
#include "foundation/utility.h"
#include "foundation/widget_properties.h"
#include "platform/rows/data_scope.h"
#include "platform/state/public_variables.h"

#include <QTimer>
#include <type_traits>
#include <variant>

namespace tav {

namespace {

struct FormMember {
    QString name;
    FormMemberFactory factory;
};

// The list is built on first use, so a registration made while other static objects are being
// constructed still finds it ready.
QList<FormMember> &formMembers()
{
    static QList<FormMember> members;
    return members;
}

}  // namespace

// Names are compared without regard to case, and the first registration wins: after "vezer", a
// call with "VEZER" returns false and its factory is dropped. Forms whose members were created
// earlier do not gain the new one.
bool registerFormMember(const QString &name, FormMemberFactory factory)
{
    for (const FormMember &member : formMembers())
        if (member.name.compare(name, Qt::CaseInsensitive) == 0)
            return false;
    formMembers().append({name, std::move(factory)});
    return true;
}

// An unknown name removes nothing. Widgets already made by the factory stay with their forms, as
// only the table entry goes.
void unregisterFormMember(const QString &name)
{
    formMembers().removeIf([&](const FormMember &m) { return m.name.compare(name, Qt::CaseInsensitive) == 0; });
}

a_forms::a_forms(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope)
    : a_form(parent, std::move(callerScope)),
      Timer1(new QTimer(this)),
      omenushortcut_forms(new omenushortcut(this)),
      arguments_(arguments)
{
    set_editmode(QStringLiteral("N"));
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(10000);
    // Single shot: each start gives at most one timeout, 10000 ms later, so the handler does not
    // repeat by itself.
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &a_forms::Timer1_Timer);
    omenushortcut_forms->setObjectName(QStringLiteral("omenushortcut_forms"));
    publishOperations();
}

a_forms::~a_forms() = default;

// The callbacks call virtual methods when they are triggered, so a derived form's override runs
// even though publishing happens in this constructor. Default arguments come from a_forms:
// one_row_in is run with from_sql and sort_is both true. Results such as that of delete_row are
// dropped.
void a_forms::publishOperations()
{
    // Only what may run from a toolbar, hot key or menu row: the steps that
    // write without rules, rights or questions are not published.
    publish(QStringLiteral("colour_setup"), [this] { colour_setup(); });
    publish(QStringLiteral("one_row_in"), [this] { one_row_in(); });
    publish(QStringLiteral("row_refresh"), [this] { row_refresh(); });
    publish(QStringLiteral("tabla_refresh"), [this] { tabla_refresh(); });
    publish(QStringLiteral("sor_refresh"), [this] { sor_refresh(); });
    publish(QStringLiteral("next_row"), [this] { next_row(); });
    publish(QStringLiteral("previous_row"), [this] { previous_row(); });
    publish(QStringLiteral("top_row"), [this] { top_row(); });
    publish(QStringLiteral("bottom_row"), [this] { bottom_row(); });
    publish(QStringLiteral("sor_form"), [this] { sor_form(); });
    publish(QStringLiteral("fej_refresh"), [this] { fej_refresh(); });
    publish(QStringLiteral("delete_row"), [this] { delete_row(); });
    publishEditOperations();
}

// Runs over the live table, so a factory must not register or unregister members. A factory may
// return null, and the form then simply has no such member.
void a_forms::createMembers()
{
    for (const FormMember &member : formMembers()) {
        // A member the form already has under this name is kept, so a derived form can place its
        // own and a second run makes no duplicates.
        if (memberControl(this, member.name))
            continue;
        if (QWidget *widget = member.factory(*this)) {
            widget->setParent(this);
            widget->setObjectName(member.name);
            // The member takes no room on the form but is still shown, because a hidden widget
            // cannot hold the keyboard focus. The show call comes after setParent, which hides the
            // widget.
            widget->setGeometry(0, 0, 0, 0);
            widget->show();
        }
    }
}

// The pointer is borrowed from the scope; fetch it again after the list has been reread instead of
// keeping it.
ResultSet *a_forms::list() const
{
    return dataScope().set(s_alias.trimmed()).get();
}

ResultSet *a_forms::t() const
{
    return dataScope().set(QStringLiteral("t")).get();
}

ResultSet *a_forms::struk() const
{
    return dataScope().set(QStringLiteral("struk")).get();
}

// Scans the rows of the store directly, so the current record of struk does not move. The first
// matching row wins. The result is also nullopt when struk is not open or lacks either column; a
// field that is found returns its value as stored, even a null one.
std::optional<Value> a_forms::fieldInfo(const QString &fieldName, const QString &column) const
{
    const ResultSet *rows = struk();
    if (!rows)
        return std::nullopt;
    const int nameColumn = rows->fieldIndex(QStringLiteral("field_name"));
    const int wanted = rows->fieldIndex(column);
    if (nameColumn < 0 || wanted < 0)
        return std::nullopt;
    const RowStore &store = *rows->store();
    // Stored names may be padded with blanks, so they are trimmed on the right before the
    // comparison, which ignores case.
    for (int row = 0; row < store.rowCount(); ++row)
        if (text::rtrim(store.value(row, nameColumn).text()).compare(fieldName.trimmed(), Qt::CaseInsensitive) == 0)
            return store.value(row, wanted);
    return std::nullopt;
}

QString a_forms::fieldFlags(const QString &fieldName) const
{
    const std::optional<Value> flags = fieldInfo(fieldName, QStringLiteral("kezelfunk"));
    return flags && flags->isText() ? flags->text().trimmed() : QString();
}

bool a_forms::runSql(const QString &statement, const QString &result, const QList<std::pair<QString, Value>> &extra)
{
    // Built anew for each call, so the markers carry the form name and table as they are now.
    db::MapResolver variables;
    variables.set(QStringLiteral("formnev"), Value::character(formName()));
    variables.set(QStringLiteral("_tabla"), Value::character(_tabla));
    for (const auto &[name, value] : extra)
        variables.set(name, value);
    // The qualification is needed: the member call_sql hides the free function of the same name.
    return tav::call_sql(SqlCaller{&dataScope(), &variables}, statement, result);
}

// Unlike runSql, it passes no variables of its own, so formnev and _tabla are not supplied to the
// statement. Having no connection counts as a failure and gives the same message as a refused
// statement. With a result name the rows go into the form's scope under that name.
bool a_forms::call_sql(const QString &statement, const QString &result)
{
    if (publicVariables()._debug)
        messagebox2(statement, msgbox::IconInformation);
    db::Connection *connection = currentConnection();
    bool ok = false;
    if (connection) {
        const CallerResolver resolver(SqlCaller{&dataScope(), nullptr});
        const db::Status status = result.isEmpty()
                                      ? db::execute(*connection, statement, resolver)
                                      : db::executeInto(*connection, statement, resolver, dataScope(), result);
        ok = status.ok();
    }
    if (!ok)
        messagebox2(QStringLiteral("Hiba"), msgbox::IconStop);
    return ok;
}

// Examines the scope's current result set, so the list must be the current one when this is
// called. Tags count from 1: with a plain tag 1 and a candidate tag 2 the result is 2. Without a
// set or a candidate tag it is 1.
int a_forms::first_key() const
{
    const ResultSet *current = dataScope().current();
    const RowStore *store = current ? current->store().get() : nullptr;
    for (int number = 1; store && number <= store->tagCount(); ++number)
        if (store->tag(number)->definition().candidate)
            return number;
    return 1;
}

std::optional<a_forms::PropertyRef> a_forms::property(const QString &name) const
{
    // Lets one table serve both the const reader and the setter. The table holds addresses inside
    // this object, so it is made per call and its pointers must not outlive the form.
    auto *self = const_cast<a_forms *>(this);
    const std::pair<const char *, PropertyRef> table[] = {
        {"ask_before_add", &self->ask_before_add},   {"ask_before_del", &self->ask_before_del},
        {"add_again", &self->add_again},             {"last_rec", &self->last_rec},
        {"last_object", &self->last_object},         {"last_saved_watch", &self->last_saved_watch},
        {"big_file_reccount", &self->big_file_reccount}, {"old_width", &self->old_width},
        {"old_height", &self->old_height},           {"child_form_name", &self->child_form_name},
        {"last_search", &self->last_search},         {"name_field", &self->name_field},
        {"spec_filter", &self->spec_filter},         {"select_mod", &self->select_mod},
        {"sql_tabla", &self->sql_tabla},             {"one_row_in_spec", &self->one_row_in_spec},
        {"_tabla", &self->_tabla},                   {"identity_field", &self->identity_field},
        {"code_field", &self->code_field},           {"first_order", &self->first_order},
        {"parent_form_name", &self->parent_form_name}, {"child_field", &self->child_field},
        {"join_key", &self->join_key},               {"join_key_pc", &self->join_key_pc},
        {"sel_name", &self->sel_name},               {"rg_tab_volt", &self->rg_tab_volt},
        {"rowsel_from_sql", &self->rowsel_from_sql}, {"megjegyezve", &self->megjegyezve},
        {"big_file", &self->big_file},               {"toltsd", &self->toltsd},
        {"child_form", &self->child_form},           {"parent_form", &self->parent_form},
        {"egysor_volt", &self->egysor_volt},         {"select_par", &self->select_par},
        {"parent_id", &self->parent_id},             {"child_id", &self->child_id},
    };
    for (const auto &[candidate, ref] : table)
        if (isPropertyName(name, candidate))
            return ref;
    return std::nullopt;
}

// The pointer type held in the variant decides the conversion: ask_before_del is an int, so its
// default is returned as the number 1. Properties that are themselves a Value are returned
// unchanged.
std::optional<Value> a_forms::formProperty(const QString &name) const
{
    const std::optional<PropertyRef> ref = property(name);
    if (!ref)
        return a_form::formProperty(name);
    return std::visit(
        [](auto *member) -> Value {
            using T = std::remove_pointer_t<decltype(member)>;
            if constexpr (std::is_same_v<T, int>)
                return Value::number(*member);
            else if constexpr (std::is_same_v<T, bool>)
                return Value::logical(*member);
            else if constexpr (std::is_same_v<T, QString>)
                return Value::character(*member);
            else
                return *member;
        },
        *ref);
}

// The type is checked before anything is stored, so a refused value leaves the member as it was.
// Nothing is converted between kinds: a logical value for the int add_again returns false.
// Properties held as Value take whatever is given, null included. It is a plain assignment; no
// reread or repaint follows.
bool a_forms::setFormProperty(const QString &name, const Value &value)
{
    const std::optional<PropertyRef> ref = property(name);
    if (!ref)
        return a_form::setFormProperty(name, value);
    return std::visit(
        [&value](auto *member) {
            using T = std::remove_pointer_t<decltype(member)>;
            if constexpr (std::is_same_v<T, int>) {
                if (!value.isNumeric())
                    return false;
                *member = int(value.toInt());
            } else if constexpr (std::is_same_v<T, bool>) {
                if (value.type() != Type::Logical)
                    return false;
                *member = value.toBool();
            } else if constexpr (std::is_same_v<T, QString>) {
                if (!value.isText())
                    return false;
                *member = value.text();
            } else {
                *member = value;
            }
            return true;
        },
        *ref);
}

}  // namespace tav
