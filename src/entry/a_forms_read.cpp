// How a data-entry form reads its list and its shown row: the statement of
// its table with the look-up columns, the list read, the shown row read into
// the edit buffer `t` (and `_back`), and the key passed on to child forms.

#include "entry/a_forms.h"

#include "entry/address_set.h"
#include "foundation/bound_control.h"
#include "platform/expr/expr_expression.h"
#include "platform/expr/expr_result_set.h"
#include "platform/rows/data_scope.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

namespace tav {

namespace {

// The trimmed text of one column of the dictionary rows, its index found
// once for all rows ("" where the column is missing or not text).
class DictionaryColumn {
public:
    // The store is not owned, so the caller must keep it alive as long as this object. A null
    // store gives index -1, and every read is then empty.
    DictionaryColumn(const RowStore *store, const char *name)
        : store_(store), index_(store ? store->fieldIndex(QString::fromLatin1(name)) : -1)
    {
    }
    QString operator()(int row) const
    {
        if (index_ < 0)
            return {};
        const Value v = store_->value(row, index_);
        return v.isText() ? v.text().trimmed() : QString();
    }

private:
    const RowStore *store_;
    int index_;
};

// The dictionary's fields of type D (a date kept in a date-time column), by
// lower-case name; the first row of a name decides.
QSet<QString> dateOnlyFieldsOf(const RowStore *store)
{
    const DictionaryColumn nameOf(store, "field_name"), typeOf(store, "field_type");
    QSet<QString> seen, dates;
    for (int r = 0; store && r < store->rowCount(); ++r) {
        const QString name = nameOf(r).toLower();
        if (seen.contains(name))
            continue;
        // Names of every type are noted, not just dates: a field listed first as C and again as D
        // stays out of the result.
        seen.insert(name);
        if (typeOf(r).toUpper() == u"D")
            dates.insert(name);
    }
    return dates;
}

// Adds the rows of `source` to `list`, columns matched by name. A column that
// the list read without nulls (a look-up column whose master column takes
// none) may still be null in a later read through the outer join: it takes
// the blank value.
void appendRows(ResultSet &list, const ResultSet &source)
{
    const FieldList &fields = list.fields();
    for (const int recno : source.visibleRecnos()) {
        // Record numbers start at 1 and store rows at 0.
        const RowView from(source.store().get(), recno - 1);
        // Starting from a blank row gives the list's columns that the source lacks a blank value
        // instead of a null.
        Row row = list.store()->blankRow();
        for (int c = 0; c < fields.size(); ++c) {
            const int column = source.fieldIndex(fields[c].name);
            if (column < 0)
                continue;
            const Value &v = from.value(column);
            row[c] = v.isNull() && !fields[c].nullable ? Value::blank(fields[c].type, fields[c].width) : v;
        }
        list.append(row);
    }
}

// A null or a text is not a zero, so only a real numeric 0 counts as no current row in
// readShownRow.
bool isZeroNumber(const Value &v)
{
    return v.isNumeric() && v.toDecimal().isZero();
}

}  // namespace

// Builds "select TABLE.*" with the look-up columns and one left join for each link in the
// dictionary. The text has no where clause; the callers add their own.
QString a_forms::create_view() const
{
    const QString table = sql_tabla.trimmed().toUpper();
    const std::shared_ptr<const RowStore> dictionary = dictionaryRows();
    // The table name is compared as well as the dictionary, since the text contains it and a
    // changed sql_tabla must not get the old statement.
    if (view_.stamp.matches(dictionary) && view_.table == table)
        return view_.text;
    QString columns;
    QString joins;
    QHash<QString, int> links;  // per look-up table: how many links so far
    const RowStore *store = dictionary.get();
    const DictionaryColumn masterOf(store, "torzskapcs"), otherOf(store, "torzsother"), nameOf(store, "torzsnev"),
        codeOf(store, "torzskod"), fieldOf(store, "field_name"), idOf(store, "torzsid");
    for (int r = 0; store && r < store->rowCount(); ++r) {
        const QString master = masterOf(r);
        const QString other = otherOf(r);
        // A row without a master table is no link, and "-" in torzsother leaves the link out of
        // the statement. Neither uses up a link number.
        if (master.isEmpty() || other == u"-")
            continue;
        // A second link to the same table joins it under another name, and its
        // columns get the link's number, so that both links work.
        const int link = ++links[master.toUpper()];
        // For two links to "torzs", the first keeps that name and its column nev stays as it is;
        // the second is joined as "torzs_2" and gives "torzs_2.nev as nev_2". The count ignores
        // letter case.
        const QString alias = link == 1 ? master : master + u'_' + QString::number(link);
        const auto column = [&](const QString &name) {
            return u',' + alias + u'.' + name + (link == 1 ? QString() : QStringLiteral(" as %1_%2").arg(name).arg(link));
        };
        // A "*" takes all columns of the master table and replaces the name, the code and the
        // listed further columns.
        if (other == u"*") {
            columns += u',' + alias + QStringLiteral(".*");
        } else {
            columns += column(nameOf(r));
            if (const QString code = codeOf(r); !code.isEmpty())
                columns += column(code);
            if (!other.isEmpty())
                for (const QString &further : other.split(u',', Qt::SkipEmptyParts))
                    columns += column(further.trimmed());
        }
        // The left join keeps a row of the table even when its key has no match in the master
        // table; the look-up columns are then null.
        joins += QStringLiteral(" left join ") + master + (link == 1 ? QString() : u' ' + alias) + QStringLiteral(" ON ")
                 + table + u'.' + fieldOf(r) + u'=' + alias + u'.' + idOf(r);
    }
    const QString text = QStringLiteral("select ") + table + QStringLiteral(".*") + columns + QStringLiteral(" from ") + table + joins;
    view_ = {DictionaryStamp::of(dictionary), table, text};
    return text;
}

a_forms::DictionaryStamp a_forms::DictionaryStamp::of(const std::shared_ptr<const RowStore> &dictionary)
{
    return {dictionary, dictionary ? dictionary->version() : 0};
}

// A cached result holds only for the same store at the same version, so both a reloaded and an
// edited dictionary cause a rebuild. The weak pointer does not keep an old store alive. Without a
// dictionary nothing matches, and the result is built at each call.
bool a_forms::DictionaryStamp::matches(const std::shared_ptr<const RowStore> &rows) const
{
    return rows && dictionary.lock() == rows && version == rows->version();
}

std::shared_ptr<const RowStore> a_forms::dictionaryRows() const
{
    const ResultSet *rows = struk();
    return rows ? rows->store() : nullptr;
}

// The reference points into the cache and its contents change when a later call finds another
// dictionary.
const QSet<QString> &a_forms::dateOnlyFields() const
{
    const std::shared_ptr<const RowStore> dictionary = dictionaryRows();
    if (!dateFields_.stamp.matches(dictionary))
        dateFields_ = {DictionaryStamp::of(dictionary), dateOnlyFieldsOf(dictionary.get())};
    return dateFields_.names;
}

// The result is never empty, so callers can join it with " where " or " and " without a test. With
// spec_filter "a=1" and condition "b=2" it is "a=1 and b=2"; with neither it is "1=1".
QString a_forms::listCondition(const QString &condition) const
{
    if (!condition.isEmpty())
        return spec_filter.isEmpty() ? condition : spec_filter + QStringLiteral(" and ") + condition;
    return spec_filter.isEmpty() ? QStringLiteral("1=1") : spec_filter;
}

// Splits the parent's key over the fields named in child_field, joined by "+". A single field gets
// parent_id unchanged, with its type; several fields get pieces of its text.
QList<std::pair<QString, Value>> a_forms::childKeyFields() const
{
    const QStringList fields = child_field.toUpper().split(u'+', Qt::SkipEmptyParts);
    QList<std::pair<QString, Value>> parts;
    if (fields.size() == 1) {
        parts.append({fields.first().trimmed(), parent_id});
        return parts;
    }
    // Text fields filled from the left, each as wide as the dictionary says,
    // the last with what remains.
    QString rest = parent_id.isText() ? parent_id.text() : parent_id.toDisplayString();
    for (int i = 0; i < fields.size(); ++i) {
        const QString field = fields.at(i).trimmed();
        // With a first width of 3, the key "AB12345" gives "AB1" to the first of two fields and
        // "2345" to the last, whose own width is not applied.
        const int width = int(fieldInfo(field, QStringLiteral("field_len")).value_or(Value()).toInt());
        const QString part = i + 1 < fields.size() ? rest.left(width) : rest;
        // Cutting by the piece's real length copes with a key shorter than the widths: the fields
        // left over get empty text.
        rest = rest.mid(part.size());
        parts.append({field, Value::character(part)});
    }
    return parts;
}

// The values go into the caller's parameter list and only markers into the text, so both must
// reach the same runSql. Two fields A and B of table T give "T.A=?parent_id_1 and
// T.B=?parent_id_2".
QString a_forms::childCondition(QList<std::pair<QString, Value>> &parameters) const
{
    QStringList comparisons;
    const QList<std::pair<QString, Value>> parts = childKeyFields();
    for (int i = 0; i < parts.size(); ++i) {
        const QString marker = QStringLiteral("parent_id_%1").arg(i + 1);
        comparisons << sql_tabla.trimmed() + u'.' + parts.at(i).first + QStringLiteral("=?") + marker;
        parameters.append({marker, parts.at(i).second});
    }
    return comparisons.join(QStringLiteral(" and "));
}

// Reads the list under the form's alias. With append the rows go to "_temp" first and are then
// added to the list, so the rows already there stay.
void a_forms::tabla_refresh(bool isOpen, const QString &condition, bool append)
{
    const QString alias = s_alias.trimmed();
    const QString target = append ? QStringLiteral("_temp") : alias;
    if (isOpen && !append)
        dataScope().close(alias);
    const QString where = listCondition(condition);
    QList<std::pair<QString, Value>> parameters = {{QStringLiteral("select_par"), select_par}};
    QString statement;
    // A select_mod other than "*" is the whole statement: neither the condition nor spec_filter is
    // added to it.
    if (select_mod.trimmed() != u"*") {
        statement = select_mod + (select_par.isNull() ? QString() : QStringLiteral(" ?select_par"));
    } else if (!child_form) {
        statement = create_view();
        statement += (statement.contains(QStringLiteral(" where "), Qt::CaseInsensitive) ? QStringLiteral(" and ")
                                                                                           : QStringLiteral(" where "))
                     + where + QStringLiteral(" order by ") + identity_field;
    } else {
        // childCondition adds its key values to the parameters already holding select_par, so one
        // list serves the whole statement.
        statement = create_view() + QStringLiteral(" where ") + childCondition(parameters) + QStringLiteral(" and ") + where;
    }
    runSql(statement, target, parameters);
    if (append) {
        if (const std::shared_ptr<ResultSet> rows = dataScope().set(target); rows && list())
            appendRows(*list(), *rows);
        dataScope().close(target);
    }
    // The list is fetched only after the read, because reading under its alias can replace the
    // set. When it is empty, a buffer t with one blank row is opened, so the bound controls have a
    // row of the right structure.
    ResultSet *l = list();
    if (l && l->recCount() == 0) {
        const std::shared_ptr<ResultSet> blank = l->copyStructure(QStringLiteral("t"));
        blank->appendBlank();
        dataScope().open(blank, QStringLiteral("t"), false);
        openAddressSet(*this, dataScope());
    }
}

// Reads the current row afresh from the server into "_back". False means only that the identity is
// zero and nothing was read. The caller must have made sure that there is a list.
bool a_forms::readShownRow()
{
    ResultSet *l = list();
    const Value id = l->value(identity_field).value_or(Value());
    if (isZeroNumber(id))
        return false;  // no current row
    const QString table = sql_tabla.trimmed();
    QString statement;
    if (select_mod.trimmed() != u"*") {
        statement = select_mod + QStringLiteral(" ?id");
    } else if (one_row_in_spec.isEmpty()) {
        statement = create_view() + QStringLiteral(" where ") + table + u'.' + identity_field + QStringLiteral("=?id");
    } else {
        // The same one_row_in_spec serves as a local filter in one_row_in, so here its comparison
        // is turned into a parameter: "kod=id" becomes "kod=?id", with the table name put in
        // front.
        QString condition = one_row_in_spec;
        condition.replace(u'=', QStringLiteral("=?"));
        statement = create_view() + QStringLiteral(" where ") + table + u'.' + condition;
    }
    runSql(statement, QStringLiteral("_back"), {{QStringLiteral("id"), id}});
    return true;
}

// Takes the list's current row into "_back", builds the edit buffer t from it, and then refreshes
// the controls, which show t. Either rowsel_from_sql or from_sql sends the read to the server;
// otherwise the row is copied from the list.
void a_forms::one_row_in(bool from_sql, bool sort_is)
{
    ResultSet *l = list();
    if (!l)
        return;
    // Noted before anything else, so that row_refresh can bring the list back to this row.
    last_rec = l->recno();
    if (!rowsel_from_sql && !from_sql) {
        std::shared_ptr<const RowPredicate> condition;
        if (one_row_in_spec.isEmpty()) {
            // Before the first or after the last row the number is 0, which no record has, so the
            // copy comes out empty.
            const int current = l->eof() || l->bof() ? 0 : l->recno();
            condition = predicate([current](const RowView &row) { return row.recno() == current; });
        } else {
            condition = exprFilter(Expression::compile(one_row_in_spec));
        }
        dataScope().open(l->copy(QStringLiteral("_back"), condition), QStringLiteral("_back"), false);
    } else if (!readShownRow()) {
        // With no current row the old buffer stays, and neither the child forms nor the listeners
        // of rowShown are told.
        return;
    }
    // Found once for the address set and the refresh.
    const QList<bound_control *> controls = boundControls(this);
    // The buffer has to be replaced before the refresh, or the controls would show the previous
    // row.
    makeEditBuffer(controls);
    megjegyezve = false;
    Timer1->start();
    refreshBoundControls(controls);
    if (!join_key.isEmpty() && sort_is)
        passKeyToChildren();
    emit rowShown();
}

// Turns "_back" into the edit buffer t: date-only fields become real dates and nulls become
// blanks. Then "_back" is replaced by a copy of t.
void a_forms::makeEditBuffer(const QList<bound_control *> &controls)
{
    std::shared_ptr<ResultSet> back = dataScope().set(QStringLiteral("_back"));
    // When no "_back" was opened, the list's structure without rows is used, so t still gets its
    // columns.
    if (!back && list())
        back = list()->copyStructure(QStringLiteral("_back"));
    if (!back)
        return;
    FieldList fields = back->fields();
    const QSet<QString> &dates = dateOnlyFields();
    QList<bool> toDate;
    for (Field &field : fields) {
        const bool binary = field.type == Type::General || field.type == Type::Blob;
        // Only general and blob fields may stay null in the buffer; all others get the blank value
        // of their type.
        field.nullable = binary;
        const bool dateOnly = field.type == Type::DateTime && dates.contains(field.name.trimmed().toLower());
        if (dateOnly) {
            field.type = Type::Date;
            field.width = 8;
        }
        toDate.append(dateOnly);
    }
    const std::shared_ptr<ResultSet> buffer = ResultSet::create(QStringLiteral("t"), fields);
    for (const int recno : back->visibleRecnos()) {
        const RowView source(back->store().get(), recno - 1);
        Row row;
        for (int c = 0; c < fields.size(); ++c) {
            const Value &v = source.value(c);
            // The null test comes before the conversion, so an empty date-only field becomes a
            // blank date. A filled one loses its time part.
            if (v.isNull())
                row.append(fields[c].nullable ? Value() : Value::blank(fields[c].type, fields[c].width));
            else if (toDate[c])
                row.append(Value::date(v.toDateTime().date()));
            else
                row.append(v);
        }
        buffer->append(row);
    }
    buffer->goTop();
    dataScope().open(buffer, QStringLiteral("t"), false);
    openAddressSet(controls, dataScope());
    // Copied back from the buffer rather than kept as read, so that t and "_back" start with the
    // same types and blanks, and a difference between them comes from later changes.
    dataScope().open(buffer->copy(QStringLiteral("_back")), QStringLiteral("_back"), false);
}

// Hands the key of the shown row to each open form named in child_form_name and has it read its
// list again. join_key_pc, when set, names the field to take instead of join_key.
void a_forms::passKeyToChildren()
{
    const ResultSet *buffer = t();
    if (!buffer)
        return;
    child_id = buffer->value(join_key_pc.isEmpty() ? join_key : join_key_pc).value_or(Value());
    for (const QString &name : child_form_name.split(u',', Qt::SkipEmptyParts)) {
        for (a_form *form : openForms()) {
            auto *child = qobject_cast<a_forms *>(form);
            // The form leaves itself out, since refreshing itself would lead back here through
            // one_row_in. All open forms of a matching name are served, in whatever letter case.
            if (child && child != this && child->formName().compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
                // The key must be set before the refresh, because the child's condition is built
                // from parent_id. A child with its own join_key may pass its row on in turn.
                child->parent_id = child_id;
                child->sor_refresh();
            }
        }
    }
}

// A remembered row beyond the end of a list that has become shorter is ignored, and the list stays
// where it is.
void a_forms::row_refresh()
{
    ResultSet *l = list();
    if (l && last_rec >= 1 && last_rec <= l->recCount())
        l->go(last_rec);
}

// The list is read before the row, as one_row_in works on the list's current row. It returns
// before its own refresh when there is no current row, so the controls are refreshed once more
// here.
void a_forms::sor_refresh()
{
    tabla_refresh();
    one_row_in();
    refreshBoundControls(this);
}

}  // namespace tav
