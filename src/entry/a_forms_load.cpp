// The data-entry form's load step: colours, the dictionary rows of its
// table, its hot keys and menu rows, its key fields, the snapshot's freshness.

#include "entry/a_forms.h"

#include "foundation/form_windows.h"
#include "foundation/local_cache.h"
#include "foundation/nuse.h"
#include "foundation/utility.h"
#include "platform/rows/data_scope.h"
#include "platform/rows/result_set_model.h"
#include "platform/state/public_variables.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace tav {

namespace {

// The row of `set` whose `column` equals `wanted`; -1 when none.
int rowWhere(const ResultSet &set, const QString &column, const std::function<bool(const Value &)> &matches)
{
    // A column the set does not have gives -1, just as when no row matches, so callers need a
    // single test.
    const int c = set.fieldIndex(column);
    if (c < 0)
        return -1;
    const RowStore &store = *set.store();
    // The result is a zero-based row of the store, not a record number, and deleted rows are
    // passed over.
    for (int row = 0; row < store.rowCount(); ++row)
        if (!store.isDeleted(row) && matches(store.value(row, c)))
            return row;
    return -1;
}

// The table name is captured by value, so the predicate stays valid after this call has returned.
std::shared_ptr<const RowPredicate> strunevIs(const QString &table)
{
    return predicate([table](const RowView &row) {
        const std::optional<Value> name = row.value(QStringLiteral("strunev"));
        return name && text::equalsTrimmed(name->text(), table);
    });
}

}  // namespace

// The steps depend on each other. The table name is published before the dictionary is read,
// because the statements there refer to it; the key fields come from the struk rows that
// loadDictionary opens, and the freshness check needs its struk_fej and tablak. The first step
// that fails refuses the form.
bool a_forms::Load()
{
    // An unnamed form takes its class name without the namespace: "tav::a_forms" becomes
    // "a_forms".
    if (objectName().isEmpty())
        setObjectName(QString::fromLatin1(metaObject()->className()).section(QStringLiteral("::"), -1));
    if (!a_form::Load())
        return false;
    colour_setup();
    _tabla = s_alias.trimmed().toUpper();
    publicVariables()._tabla = _tabla;
    // A handle of -1 means there is no connection, and the form is refused on both paths below.
    if (publicVariables().handle == -1) {
        if (!nuse(QString(), _tabla, true, _tabla))
            return false;
        messagebox2(QStringLiteral("Nincs kapcsolat az adatbázissal!"), msgbox::IconStop);
        return false;
    }
    return loadDictionary() && findKeyFields() && checkSnapshotFreshness();
}

void a_forms::colour_setup()
{
    // With a scheme file already in the current directory, neither the defaults nor the szinek
    // table are applied.
    if (QFileInfo::exists(QDir::current().filePath(colour_scheme::fileName())))
        return;
    colour_scheme scheme = colours();
    for (const char *back : {"color_read_b", "color_write_b", "color_aktiv_b"})
        scheme.set(QString::fromLatin1(back), Value::number(colour_scheme::colourNumber(Qt::white)));
    for (const char *fore : {"color_read_f", "color_write_f", "color_aktiv_f"})
        scheme.set(QString::fromLatin1(fore), Value::number(0));
    scheme.color_fontsize = 10;
    scheme.color_fontname = QStringLiteral("Arial");

    // Without a connection the defaults stand; the load refuses the form next.
    const QString alias = QStringLiteral("szinek");
    if (publicVariables().handle != -1 && runSql(QStringLiteral(" select * from szinek"), alias)) {
        const ResultSet &rows = *dataScope().set(alias);
        // The numeric test comes first, so a null or text userid cannot match, not even when the
        // wanted id is 0.
        const auto user = [](int id) { return [id](const Value &v) { return v.isNumeric() && v.toInt() == id; }; };
        int row = rowWhere(rows, QStringLiteral("userid"), user(publicVariables().useridm));
        // A user without a row of their own gets the row of userid 0; when that is missing too,
        // the defaults above stay.
        if (row < 0)
            row = rowWhere(rows, QStringLiteral("userid"), user(0));
        if (row >= 0) {
            const std::pair<const char *, const char *> columns[] = {
                {"readb", "color_read_b"},     {"writeb", "color_write_b"},   {"readf", "color_read_f"},
                {"writef", "color_write_f"},   {"activeb", "color_aktiv_b"},  {"activef", "color_aktiv_f"},
                {"fontsize", "color_fontsize"}, {"fontname", "color_fontname"}};
            for (const auto &[column, variable] : columns) {
                // Each column overrides its default by itself: a missing column or a null value
                // leaves that one default in place. Text is trimmed so that padding does not
                // become part of the font name.
                const int c = rows.fieldIndex(QString::fromLatin1(column));
                if (c < 0)
                    continue;
                Value value = rows.store()->value(row, c);
                if (value.isText())
                    value = Value::character(value.text().trimmed());
                if (!value.isNull())
                    scheme.set(QString::fromLatin1(variable), value);
            }
        }
        dataScope().close(alias);
    }
    setColours(scheme);
}

// Opens the sets the rest of the form reads: struk_fej with the table's head row, struk with its
// field rows, hot_menu, pop_menu and tablak. It fails when one of the three base tables cannot be
// had or the table has no field rows.
bool a_forms::loadDictionary()
{
    const SqlCaller caller{&dataScope(), nullptr};
    for (const char *table : {"tlt", "mlt", "ceg"})
        if (!susex(caller, QString::fromLatin1(table)))
            return false;
    runSql(QStringLiteral("select * from hotkeys where strunev='_DEFAULT' or strunev=?_tabla or strunev=?formnev"),
           QStringLiteral("hot_menu"));
    for (const char *source : {"tlt", "mlt"}) {
        // The copies hold just the rows whose strunev is this form's table, tlt going to struk_fej
        // and mlt to struk. Later searches in struk therefore need no test of the table name.
        const auto rows = dataScope().set(QString::fromLatin1(source));
        dataScope().open(rows->copy(QString(), strunevIs(_tabla)),
                         QString::fromLatin1(source) == u"tlt" ? QStringLiteral("struk_fej") : QStringLiteral("struk"));
    }
    runSql(QStringLiteral("SELECT * FROM ebmenu WHERE formname=?x"), QStringLiteral("pop_menu"),
           {{QStringLiteral("x"), Value::character(formName())}});
    runSql(QStringLiteral(" select * from tablak"), QStringLiteral("tablak"));
    if (struk()->recCount() == 0) {
        messagebox2(QStringLiteral("Hiányzik a struktúra leírása!"), msgbox::IconStop);
        return false;
    }
    return true;
}

bool a_forms::findKeyFields()
{
    const ResultSet &rows = *struk();
    const auto flagged = [&rows](QChar letter) -> QString {
        const int flags = rows.fieldIndex(QStringLiteral("kezelfunk"));
        const int name = rows.fieldIndex(QStringLiteral("field_name"));
        const int row = rowWhere(rows, QStringLiteral("kezelfunk"),
                                 [letter](const Value &v) { return v.text().contains(letter); });
        return (row < 0 || flags < 0 || name < 0) ? QString() : rows.store()->value(row, name).text().trimmed();
    };
    identity_field = flagged(u'I');
    code_field = flagged(u'A');
    // The code field stands in for a missing identity: a table with only an A field has the same
    // field in both roles. With neither the form is refused, since ordering, indexing and reading
    // the shown row all go by identity_field.
    if (identity_field.isEmpty())
        identity_field = code_field;
    if (identity_field.isEmpty()) {
        messagebox2(QStringLiteral("Nincs egyedi azonosító mező!"), msgbox::IconStop);
        return false;
    }
    // Without an M field name_field keeps the value it had, and the load goes on.
    if (const QString name = flagged(u'M'); !name.isEmpty())
        name_field = name;
    return true;
}

// Checking, reusing and writing the snapshot all get the name here, so they mean the same file. A
// form "abc" with prgid 3 gives "abc3.dbf"; when evfuggo is true or not zero, cegevmc is added
// after an underscore, which keeps a separate file for each of its values.
QString a_forms::snapshotFileName() const
{
    QString name = formName() + QString::number(publicVariables().prgid);
    const ResultSet *head = dataScope().set(QStringLiteral("struk_fej")).get();
    const std::optional<Value> perYear = head ? head->value(QStringLiteral("evfuggo")) : std::nullopt;
    if (perYear && (perYear->toBool() || (perYear->isNumeric() && perYear->toInt() != 0)))
        name += u'_' + publicVariables().cegevmc.trimmed();
    return name + QStringLiteral(".dbf");
}

// The outcome goes into toltsd, where true keeps reuseSnapshot from using the file and so makes
// Init read the list from the server. A missing or outdated snapshot is therefore no failure and
// still returns true.
bool a_forms::checkSnapshotFreshness()
{
    const QString file = localTablePath(snapshotFileName());
    if (!QFileInfo::exists(file)) {
        toltsd = true;
        return true;
    }
    const ResultSet *register_ = dataScope().set(QStringLiteral("tablak")).get();
    const int row = register_ ? rowWhere(*register_, QStringLiteral("tablanev"),
                                         [this](const Value &v) { return text::equalsTrimmed(v.text(), _tabla); })
                              : -1;
    // Without the table's row in tablak there is no change stamp to compare with. The register is
    // shown first, because closeAll then closes it along with the other sets.
    if (row < 0) {
        messagebox2(QStringLiteral("Adatbázis hiba: nincs meg a TABLAK-ban a ") + _tabla, msgbox::IconInformation);
        showTablakBrowse();
        dataScope().closeAll();
        return false;
    }
    toltsd = olderThanStamp(file, register_->store()->value(row, register_->fieldIndex(QStringLiteral("valtozott"))),
                            true);
    return true;
}

void a_forms::showTablakBrowse()
{
    const std::shared_ptr<ResultSet> rows = dataScope().set(QStringLiteral("tablak"));
    if (!rows)
        return;
    QDialog browse;
    browse.setObjectName(QStringLiteral("tablak_browse"));
    browse.setWindowTitle(QStringLiteral("tablak"));
    auto *view = new QTableView(&browse);
    // The model shares ownership of the rows, and like the dialog it lives on the stack, so
    // everything here goes when the method returns.
    ResultSetModel model(rows);
    view->setModel(&model);
    view->horizontalHeader()->setStretchLastSection(true);
    auto *layout = new QVBoxLayout(&browse);
    layout->addWidget(view);
    browse.resize(520, 360);
    execModal(&browse);
}

}  // namespace tav
