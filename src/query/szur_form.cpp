/*
 * Fills the filter dialog, applies its conditions to the list and moves them to and from filter
 * files. Init takes the table name from the first `kivmezo` row, and the handlers rely on it:
 * rendben looks up the list by it, mentes puts it before the file name, megnyitas refuses a file
 * name without it. The conditions themselves stay in `_sel`, which the panel edits and the
 * handlers read or replace. When megnyitas or uj replaces them, `_sel` keeps at least one row and
 * the panel is refreshed last.
 */
#include "query/szur_form.h"

#include "foundation/base_controls.h"
#include "foundation/errors.h"
#include "foundation/nuse.h"
#include "foundation/utility.h"
#include "platform/rows/data_scope.h"
#include "platform/state/public_variables.h"
#include "platform/table/local_table.h"
#include "query/field_choi.h"
#include "query/row_access.h"
#include "query/szur.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tav {

namespace {

// The name megnyitas opens a filter file under and closes it by, apart from `_sel`, so both can be
// open while rows are copied.
const QString kFileAlias = QStringLiteral("_selfile");

FileDialogRequest selFileDialog()
{
    return {QStringLiteral("sel"), QStringLiteral("Szűrő állomány"), {}, {}};
}

// An empty code passes, as does one digit or one of the listed signs: "3" and "<" are known, "A"
// and "12" are not.
bool knownRelation(const QString &code)
{
    return code.isEmpty() || (code.size() == 1 && (code.at(0).isDigit() || QStringLiteral("=#<()>$%:^-*").contains(code)));
}

}  // namespace

// mentes uses this list both as the file's layout and as the names it looks up in `_sel`. Reading
// goes by column name, so the order here does not matter to megnyitas.
FieldList szur_form::selFileFields()
{
    return {{QStringLiteral("fejlec"), Type::Character, 25},  {QStringLiteral("rel"), Type::Character, 1},
            {QStringLiteral("ertek"), Type::Character, 50},   {QStringLiteral("kapcs"), Type::Character, 4},
            {QStringLiteral("strunev"), Type::Character, 8},  {QStringLiteral("field_name"), Type::Character, 10},
            {QStringLiteral("field_type"), Type::Character, 1}, {QStringLiteral("gen_mezo"), Type::Logical, 1},
            {QStringLiteral("generalt"), Type::Logical, 1}};
}

// Only builds and connects the controls; the table is still unknown here and reaches the panel in
// Init.
szur_form::szur_form(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope)
    : a_form(parent, std::move(callerScope)), _tipus(arguments.value(0))
{
    setWindowTitle(QStringLiteral("Szűrő feltételek beállítása"));
    panel = new szur(*this);
    // The dialog filters the form's one table: its links are not followed.
    panel->chooser->setFollowEnabled(false);
    okButton = new a_btn_ok(this);
    cancelButton = new a_btn_cancel(this);
    fileButtons = new save_open(this);
    fileButtons->setFixedSize(96, 30);
    connect(okButton, &QPushButton::clicked, this, &szur_form::rendben);
    connect(fileButtons, &save_open::saveClicked, this, &szur_form::mentes);
    connect(fileButtons, &save_open::openClicked, this, &szur_form::megnyitas);
    connect(fileButtons, &save_open::newClicked, this, &szur_form::uj);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(fileButtons);
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addLayout(buttons);
    resize(900, 480);
}

// Without a `kivmezo` row akt_stru stays as it was. The panel gets its table before refresh(),
// which shows the chooser as well as the conditions.
void szur_form::Init()
{
    a_form::Init();
    if (const auto kivmezo = dataScope().set(QStringLiteral("kivmezo")); kivmezo && kivmezo->goTop())
        akt_stru = rows::text(*kivmezo, "strunev").toUpper();
    panel->setAktStru(akt_stru);
    if (const auto sel = dataScope().set(QStringLiteral("_sel")))
        sel->goTop();
    panel->refresh();
}

// Closes the dialog only when the filter leaves a row to show. With no match the list loses its
// filter, rec_ker is emptied and the dialog stays open for another try. When no list is open under
// the table's name, the match test is skipped and the text is handed over as it is.
void szur_form::rendben()
{
    publicVariables()._tabla = akt_stru;
    // A reference to the result kept in the panel: another felt_gen() call before the last use
    // below would change the text under it.
    const FilterTexts &texts = panel->felt_gen(akt_stru, false);
    if (const auto sel = dataScope().set(QStringLiteral("_sel")))
        sel->goTop();
    const std::shared_ptr<ResultSet> list = dataScope().set(akt_stru);
    if (list) {
        QString error;
        const std::shared_ptr<const RowPredicate> filter = localFilter(texts.felt, &error);
        list->setFilter(filter);
        // goTop() runs under the new filter, so false means that no row passes it.
        if (!list->goTop()) {
            messagebox2(QStringLiteral("Nincs a feltételnek megfelelő rekord!\nPróbálja másként!"), msgbox::IconStop);
            publicVariables().rec_ker = Value::character(QString());
            list->clearFilter();
            list->goTop();
            panel->refresh();
            return;
        }
    }
    publicVariables().rec_ker = Value::character(texts.felt);
    release();
}

void szur_form::mentes()
{
    QString chosen = uiHost().saveFileName(selFileDialog());
    if (chosen.isEmpty())
        return;
    if (!chosen.endsWith(QLatin1String(".sel"), Qt::CaseInsensitive))
        chosen += QStringLiteral(".sel");
    const QFileInfo file(chosen);
    // The table name goes before the chosen name, where megnyitas looks for it: with akt_stru
    // "CIKK", "lista" becomes "CIKK_lista.sel" in the same folder.
    const QString path = file.dir().filePath(akt_stru + u'_' + file.fileName());
    const std::shared_ptr<ResultSet> sel = dataScope().set(QStringLiteral("_sel"));
    const FieldList fields = selFileFields();
    RowStore rows(fields);
    // Reads the store directly, so the current condition does not move. Record numbers start at 1
    // and store rows at 0, hence recno - 1. A column `_sel` lacks is written blank, and without
    // `_sel` the file gets no rows.
    for (int recno : sel ? sel->visibleRecnos() : std::vector<int>{}) {
        Row row;
        for (const Field &field : fields) {
            const int index = sel->fieldIndex(field.name);
            row.append(index < 0 ? Value::blank(field.type, field.width) : sel->store()->value(recno - 1, index));
        }
        rows.append(row);
    }
    const TableError error = LocalTable::writeTable(path, fields, &rows);
    if (error.number != 0) {
        TableOpening opening{path, true};
        Errors(opening, error.number, QStringLiteral("szur_form.mentes"), 0, error.message);
        return;
    }
    messagebox2(QStringLiteral("Mentés rendben!"), msgbox::IconInformation);
}

// Replaces the conditions with those of a file. The accepted rows are gathered first and `_sel` is
// emptied only afterwards, so a cancelled choice, a wrong file name or a failed opening leaves the
// present conditions alone.
void szur_form::megnyitas()
{
    const QString path = uiHost().openFileName(selFileDialog());
    if (path.isEmpty())
        return;
    if (!QFileInfo(path).fileName().startsWith(akt_stru + u'_', Qt::CaseInsensitive)) {
        messagebox2(QStringLiteral("Nem ehhez a struktúrához tartozik!"), msgbox::IconStop);
        return;
    }
    DataScope &scope = dataScope();
    const std::shared_ptr<ResultSet> sel = scope.set(QStringLiteral("_sel"));
    const std::shared_ptr<ResultSet> kivmezo = scope.set(QStringLiteral("kivmezo"));
    if (!sel || !kivmezo)
        return;
    {
        // The inner block ends the guard as soon as the file is open or has failed to open.
        const CurrentAreaGuard keep(scope);
        if (!tav::nuse(scope, path, false, kFileAlias))
            return;
    }
    const std::shared_ptr<ResultSet> file = scope.set(kFileAlias);
    // A hand-edited file may name fields or relations this table lacks: those rows stay out.
    QList<Row> accepted;
    QStringList skipped;
    // The starting row for each condition: columns of `_sel` that the file lacks keep their value
    // from it.
    const Row blank = sel->copyStructure(QStringLiteral("blank"))->scatter();
    for (int recno : file->visibleRecnos()) {
        file->go(recno);
        const QString field = rows::text(*file, "field_name");
        const bool expression = rows::flag(*file, "generalt");
        // Rows without a heading and expression rows need no field, so they skip the checks. Any
        // other row must name this table, a known relation and a field that `kivmezo` lists for
        // this table.
        bool known = rows::text(*file, "fejlec").isEmpty() || expression;
        if (!known && rows::same(rows::text(*file, "strunev"), akt_stru) && knownRelation(rows::text(*file, "rel"))) {
            for (int k : kivmezo->visibleRecnos()) {
                const RowView row(kivmezo->store().get(), k - 1);
                if (rows::same(row.value(kivmezo->fieldIndex(QStringLiteral("field_name"))).text(), field) &&
                    rows::same(row.value(kivmezo->fieldIndex(QStringLiteral("strunev"))).text(), akt_stru)) {
                    known = true;
                    break;
                }
            }
        }
        if (!known) {
            skipped << (rows::text(*file, "strunev") + u'.' + field + u' ' + rows::text(*file, "rel")).trimmed();
            continue;
        }
        Row row = blank;
        for (int i = 0; i < sel->fieldCount(); ++i)
            if (const auto v = file->value(sel->fields()[i].name))
                row[i] = *v;
        accepted << row;
    }
    scope.close(kFileAlias);
    // When zap() does not succeed, the visible rows are deleted one by one instead.
    if (!sel->zap())
        for (int recno : sel->visibleRecnos())
            sel->go(recno), sel->deleteRecord();
    for (const Row &row : accepted)
        sel->append(row);
    // With nothing accepted, a blank row gives the panel a current condition to edit.
    if (accepted.isEmpty())
        sel->appendBlank();
    sel->goTop();
    panel->refresh();
    // Told after the refresh, so the panel already shows what was kept. Each entry reads
    // table.field and relation, such as "CIKK.AR <".
    if (!skipped.isEmpty())
        messagebox2(QStringLiteral("Ezek a feltételek nem ehhez a táblához tartoznak, kimaradtak:\n") +
                        skipped.join(QStringLiteral(", ")),
                    msgbox::IconExclamation);
}

// Starts a new condition list: empties `_sel` in the same two ways as megnyitas and leaves one
// blank row. The filter already set on the list stays until rendben.
void szur_form::uj()
{
    const std::shared_ptr<ResultSet> sel = dataScope().set(QStringLiteral("_sel"));
    if (!sel)
        return;
    if (!sel->zap())
        for (int recno : sel->visibleRecnos())
            sel->go(recno), sel->deleteRecord();
    sel->appendBlank();
    panel->refresh();
}

}  // namespace tav
