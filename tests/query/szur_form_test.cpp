/*
 * Works the `szur_form` filter dialog as a data-entry form does: the dialog shares the form's
 * scope, where `kivmezo` is the field list, `_sel` holds the conditions and `PARTNER` is the list
 * to filter. Tests put conditions into `_sel`, by helper, file or double click, then press a
 * button and read the scope, the public variables and the host's messages. Filtered lists are
 * compared with counts that SQL gives for the same condition. The scope outlives a dialog, so
 * conditions and list filter carry over from one `open` to the next.
 */
#include "demo/demo_folder.h"
#include "foundation/a_grid.h"
#include "foundation/base_controls.h"
#include "foundation/call_sql.h"
#include "foundation/user_input.h"
#include "platform/table/local_table.h"
#include "query/field_choi.h"
#include "query/szur.h"
#include "query/szur_form.h"
#include "query_fixture.h"

#include <QComboBox>
#include <QPointer>
#include <QToolButton>

namespace tav::test {
namespace {

using namespace tav::testing;

// The filter dialog over the demo database's partners, in a data-entry
// form's scope: its reduced field list, its condition list and its list.
class SzurFormTest : public SqlFixture {
protected:
    // The public variables are saved before the base fixture starts and put back after it has
    // ended, in TearDown. The list and the field list come from the server. `_sel` gets the layout
    // of a filter file and one blank row, the state of an empty condition list.
    void SetUp() override
    {
        qtApp();
        saved_ = publicVariables();
        SqlFixture::SetUp();
        database_.sqlite(demo::demoSchemaSql());
        database_.sqlite(demo::demoDataSql());
        formScope_ = std::make_shared<DataScope>();
        ASSERT_TRUE(call_sql(SqlCaller{formScope_.get(), nullptr}, QStringLiteral("select * from partner"),
                             QStringLiteral("PARTNER")));
        fieldsOf(QStringLiteral("PARTNER"));
        formScope_->create(QStringLiteral("_sel"), szur_form::selFileFields())->appendBlank();
    }
    void TearDown() override
    {
        // The dialog goes first because it works on tables of `formScope_`. Deleting is harmless
        // when it has closed itself, as the guarded pointer is null then.
        delete dialog_;
        formScope_.reset();
        SqlFixture::TearDown();
        publicVariables() = saved_;
    }

    // The form's field list: the dictionary rows of `table`.
    void fieldsOf(const QString &table)
    {
        // Closes the old list first, so a test can switch the form to another table by calling
        // this again.
        formScope_->close(QStringLiteral("kivmezo"));
        const db::MapResolver parameter{{QStringLiteral("t"), Value::character(table)}};
        ASSERT_TRUE(call_sql(SqlCaller{formScope_.get(), &parameter},
                             QStringLiteral("select strunev, field_name, field_type, field_len, field_dec, fejlec, "
                                            "torzskapcs, torzsid, picturepar, ertekmezo from mlt where strunev=?t "
                                            "order by sltid"),
                             QStringLiteral("kivmezo")));
    }
    void open()
    {
        // A dialog takes its table when it is created (`akt_stru`), so each call makes a new one
        // instead of showing the old one again.
        delete dialog_;
        // As the data-entry form opens it: by name, in the form's scope.
        registerQueryFormsHere();
        dialog_ = qobject_cast<szur_form *>(ClassRegistry::instance().create(QStringLiteral("szur_form"), {}, nullptr, formScope_));
        ASSERT_TRUE(dialog_);
        ASSERT_TRUE(showAndActivate(dialog_));
    }
    // The short wait lets the event loop run, so a dialog closed by the click is really deleted
    // and `dialog_` is null when the caller looks.
    void click(QWidget *w)
    {
        clickAt(w, w->rect().center());
        QTest::qWait(10);
    }
    void save(const QString &path)
    {
        // The path must be queued before the click, since the file chooser opens during it.
        host_.queuePath(path);
        click(dialog_->fileButtons->button(1));
    }
    void load(const QString &path)
    {
        host_.queuePath(path);
        click(dialog_->fileButtons->button(2));
    }
    ResultSet &sel() const { return *formScope_->set(QStringLiteral("_sel")); }
    ResultSet &list() const { return *formScope_->set(QStringLiteral("PARTNER")); }
    // Conditions as "fejlec|rel|ertek|kapcs|field_name".
    void setConditions(const QStringList &conditions)
    {
        // Replaces the whole list. Cells missing at the end of a text read as empty, so a short
        // one such as "egyedi kifejezés||varosid = 1|É|" is allowed.
        sel().zap();
        for (const QString &condition : conditions) {
            const QStringList cells = condition.split(u'|');
            sel().appendBlank();
            const char *columns[] = {"fejlec", "rel", "ertek", "kapcs", "field_name", "field_type"};
            for (int i = 0; i < 6; ++i)
                rows::put(sel(), columns[i], cells.value(i));
            // A blank condition belongs to no table, so its `strunev` stays empty.
            rows::put(sel(), "strunev", cells.value(0).isEmpty() ? QString() : QStringLiteral("PARTNER"));
        }
        sel().goTop();
        // Rows were changed behind the dialog's back, so an open one has to read them again.
        // Without a dialog the next `open` finds them.
        if (dialog_)
            dialog_->panel->refresh();
    }
    // The visible rows as "fejlec|rel|ertek|kapcs|field_name|field_type"; the pointer stays.
    static QStringList rowsOf(ResultSet &set)
    {
        // Walking the rows moves the record pointer; it is put back because tests check it after a
        // load.
        const int current = set.recno();
        QStringList out;
        for (int recno : set.visibleRecnos()) {
            set.go(recno);
            out << QStringList{rows::text(set, "fejlec"),     rows::text(set, "rel"),
                               rows::text(set, "ertek"),      rows::text(set, "kapcs"),
                               rows::text(set, "field_name"), rows::text(set, "field_type")}
                       .join(u'|');
        }
        set.go(current);
        return out;
    }
    // Asks the database instead of the filtered list, which gives a count reached independently of
    // the dialog's filter.
    int partnersWhere(const QString &condition)
    {
        EXPECT_TRUE(call_sql(SqlCaller{formScope_.get(), nullptr},
                             QStringLiteral("select count(*) as db from partner where ") + condition,
                             QStringLiteral("cnt")));
        return int(formScope_->set(QStringLiteral("cnt"))->value(0).toInt());
    }

    std::shared_ptr<DataScope> formScope_;
    QPointer<szur_form> dialog_;
    PublicVariables saved_;
};

// Two filled conditions and a blank one. `kapcs` links a row to the next: V means "or", É means
// "and".
const QStringList kConditions{"Név|$|Anna|V|nev|C", "Város|=|1|É|varosid|I", "|||||"};

TEST_F(SzurFormTest, SavedConditionsComeBackInADialogOfTheirTable)
{
    open();
    EXPECT_EQ(dialog_->akt_stru, QStringLiteral("PARTNER"));
    setConditions(kConditions + QStringList{"Aktív|=|Igaz|É|aktiv|L"});
    // The fourth row, "Aktív", is the last one and is only marked as deleted, so it is still in
    // the table when the file is saved. The file must then hold three rows.
    sel().goBottom();
    sel().deleteRecord();  // deleted rows are not saved
    save(work_.filePath(QStringLiteral("szuro.sel")));
    EXPECT_EQ(host_.messages().last(), QStringLiteral("Mentés rendben!"));
    // The chosen name was `szuro.sel`; saving puts the table's name before it.
    const QString saved = work_.filePath(QStringLiteral("PARTNER_szuro.sel"));
    const TableOpenResult file = LocalTable::open(saved);
    ASSERT_TRUE(file.ok()) << file.error.message.toStdString();
    QStringList columns;
    for (const Field &f : file.store->fields())
        columns << f.name.toLower();
    EXPECT_EQ(columns.join(u','), QStringLiteral("fejlec,rel,ertek,kapcs,strunev,field_name,field_type,gen_mezo,generalt"));
    EXPECT_EQ(file.store->rowCount(), 3) << "the blank row is kept, the deleted one is not";
    EXPECT_EQ(host_.calls(ScriptedUiHost::Kind::SaveFile).last().file.prompt, QStringLiteral("Szűrő állomány"));

    // Button 3 empties the list, so that the conditions found after the load can come only from
    // the file.
    click(dialog_->fileButtons->button(3));
    EXPECT_EQ(rowsOf(sel()), QStringList{"|||||"}) << "Új leaves one empty condition";
    load(saved);
    EXPECT_EQ(rowsOf(sel()), kConditions);
    EXPECT_EQ(sel().recno(), 1);

    // Names the user typed or chose.
    save(work_.filePath(QStringLiteral("masik")));
    EXPECT_TRUE(QFile::exists(work_.filePath(QStringLiteral("PARTNER_masik.sel"))));
    // The prefix is added even to a name that has it, giving `PARTNER_PARTNER_szuro.sel`. The
    // first file stays as it was and is loaded again below.
    save(saved);
    EXPECT_TRUE(QFile::exists(work_.filePath(QStringLiteral("PARTNER_PARTNER_szuro.sel"))));

    // Another table's dialog refuses the file and keeps its conditions.
    fieldsOf(QStringLiteral("PENZTAR"));
    // The conditions are replaced before the new dialog opens, to have something that a refused
    // load could wrongly overwrite.
    setConditions({"Összeg|>|5|É|osszeg|N", "|||||"});
    open();
    EXPECT_EQ(dialog_->akt_stru, QStringLiteral("PENZTAR"));
    // Drops the messages of the saves above, so the comparison below sees only what the load
    // reports.
    host_.clear();
    load(saved);
    EXPECT_EQ(host_.messages(), QStringList{"Nem ehhez a struktúrához tartozik!"});
    EXPECT_EQ(rowsOf(sel()), (QStringList{"Összeg|>|5|É|osszeg|N", "|||||"}));
}

TEST_F(SzurFormTest, HandEditedFileLoadsOnlyTheRowsOfThisTable)
{
    const FieldList fields = szur_form::selFileFields();
    RowStore rows(fields);
    // Builds a row in the order of `selFileFields()`: nine values, with `strunev` fifth and the
    // expression flag `generalt` last. A row without caption gets no `kapcs`, and one without
    // field name gets no type.
    const auto row = [](const char *fejlec, const char *rel, const char *ertek, const char *table, const char *field,
                        bool expression = false) {
        const bool blank = !*fejlec, typed = *field;
        return Row{Value::character(QString::fromUtf8(fejlec)), Value::character(QString::fromLatin1(rel)),
                   Value::character(QString::fromLatin1(ertek)), Value::character(blank ? QString() : QStringLiteral("É")),
                   Value::character(QString::fromLatin1(table)), Value::character(QString::fromLatin1(field)),
                   Value::character(typed ? QStringLiteral("C") : QString()), Value::logical(false),
                   Value::logical(expression)};
    };
    // Seven rows, of which four survive. Dropped are the field `jelszo`, the relation "?" and the
    // row of PENZTAR. Kept are the plain condition, the one whose table is written in lower case,
    // the free expression, which has no field name to check, and the blank row.
    rows.append(row("Név", "=", "Nagy", "PARTNER", "nev"));
    rows.append(row("Jelszó", "=", "x", "PARTNER", "jelszo"));
    rows.append(row("Kód", "?", "P1", "PARTNER", "kod"));
    rows.append(row("Kód", "4", "P000", "partner", "kod"));
    rows.append(row("Összeg", "=", "1", "PENZTAR", "osszeg"));
    rows.append(row("egyedi kifejezés", "", "varosid = 1", "PARTNER", "", true));
    rows.append(row("", "", "", "", ""));
    const QString path = work_.filePath(QStringLiteral("partner_kezi.sel"));
    ASSERT_EQ(LocalTable::writeTable(path, fields, &rows).number, 0);
    open();
    load(path);
    EXPECT_EQ(rowsOf(sel()), (QStringList{"Név|=|Nagy|É|nev|C", "Kód|4|P000|É|kod|C",
                                          "egyedi kifejezés||varosid = 1|É||", "|||||"}));
    // One message lists all the dropped rows, each as table, field and relation, in file order.
    EXPECT_EQ(host_.messages(), QStringList{"Ezek a feltételek nem ehhez a táblához tartoznak, kimaradtak:\n"
                                            "PARTNER.jelszo =, PARTNER.kod ?, PENZTAR.osszeg ="});
}

TEST_F(SzurFormTest, RendbenFiltersTheListOrSaysNothingMatched)
{
    // An empty `sqlCondition` means that no filter is expected. `closes` is false where nothing
    // matches and the dialog stays for another try.
    struct Case {
        QStringList conditions;
        QString sqlCondition;  // the partners the list must show; '' all of them
        bool closes;
    };
    // The second case joins its rows by the V of the first one, hence the "or" in its SQL. The
    // blank condition and the free expression both close the dialog and leave the list complete.
    const Case cases[] = {
        {{"Város|=|1|É|varosid|I", "|||||"}, QStringLiteral("varosid = 1"), true},
        {{"Név|$|Anna|V|nev|C", "Város|=|1|É|varosid|I"}, QStringLiteral("instr(nev, 'Anna') > 0 or varosid = 1"), true},
        {{"Név|=|Senki Sem|É|nev|C"}, QString(), false},
        {{"|||||"}, QString(), true},
        {{"egyedi kifejezés||varosid = 1|É|"}, QString(), true},
    };
    const int all = partnersWhere(QStringLiteral("1=1"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.conditions.join(u' ').toStdString());
        // The filter of the previous case is still on the list and would distort the counts of
        // this one.
        list().clearFilter();
        open();
        setConditions(c.conditions);
        // `setConditions` has no cell for this flag. It leaves the pointer on the first row, which
        // is the expression here.
        if (c.conditions.first().startsWith(QStringLiteral("egyedi")))
            rows::putFlag(sel(), "generalt", true);
        host_.clear();
        // Both variables get values that no case expects, so what is read after the click was set
        // by it.
        publicVariables()._tabla.clear();
        publicVariables().rec_ker = Value::number(7);
        click(dialog_->okButton);
        EXPECT_EQ(publicVariables()._tabla, QStringLiteral("PARTNER"));
        // `dialog_` turns null when the dialog is deleted, which makes it the sign of closing.
        EXPECT_EQ(dialog_.isNull(), c.closes);
        const int shown = int(list().visibleRecnos().size());
        if (!c.closes) {
            EXPECT_EQ(host_.messages(), QStringList{"Nincs a feltételnek megfelelő rekord!\nPróbálja másként!"});
            // An empty text, not the 7 set before the click: a search without a match leaves no
            // condition behind.
            EXPECT_EQ(publicVariables().rec_ker, Value::character(QString()));
            EXPECT_EQ(shown, all) << "the list shows all rows again";
            continue;
        }
        EXPECT_TRUE(host_.messages().isEmpty());
        if (c.sqlCondition.isEmpty()) {
            EXPECT_EQ(publicVariables().rec_ker, Value::character(QString()));
            EXPECT_EQ(shown, all);
        } else {
            EXPECT_FALSE(publicVariables().rec_ker.text().isEmpty());
            EXPECT_EQ(shown, partnersWhere(c.sqlCondition));
            // Guards against a condition that happens to match every partner and so would prove
            // nothing.
            EXPECT_LT(shown, all);
        }
    }
}

TEST_F(SzurFormTest, TheChooserOffersTheFormsOneTableAndFollowsNoLink)
{
    open();
    field_choi &chooser = *dialog_->panel->chooser;
    ResultSet &fields = *formScope_->set(QStringLiteral("kivmezo"));
    // Gives the record number of a field, or 0 when it is not in the list. `textAt` counts rows
    // from zero and record numbers start at one, hence the subtraction.
    const auto recnoOf = [&fields](const char *name) {
        for (int recno : fields.visibleRecnos())
            if (rows::textAt(fields, recno - 1, "field_name") == QLatin1String(name))
                return recno;
        return 0;
    };
    // Following is switched off, yet `varosid` is still drawn with the link picture. The click on
    // it below must change nothing.
    EXPECT_FALSE(chooser.followEnabled());
    const int varos = recnoOf("varosid");
    ASSERT_GT(varos, 0);
    EXPECT_EQ(chooser.linkPicture(varos), LinkPicture::Follow);
    // Taken before the click, to compare with afterwards: if the link had been followed, the
    // fields of the other table would alter the list.
    const int shown = chooser.grid->model()->rowCount();
    clickAt(chooser.grid->viewport(), chooser.grid->linkCell(varos).center());
    QTest::qWait(10);
    EXPECT_EQ(dialog_->panel->akt_stru(), QStringLiteral("PARTNER"));
    EXPECT_EQ(chooser.grid->model()->rowCount(), shown);
    EXPECT_EQ(chooser.valasztek->count(), 1);
    EXPECT_FALSE(chooser.elozo->isVisible());

    // A double click takes the field: a logical one with "Igaz", which Rendben applies.
    doubleClickAt(chooser.grid->viewport(), chooser.grid->captionCell(recnoOf("aktiv")).center());
    QTest::qWait(10);
    // The blank condition from SetUp is gone and no second row was added. The new one comes ready
    // with "=", "Igaz" and "És".
    EXPECT_EQ(rowsOf(sel()), QStringList{"Aktív|=|Igaz|És|aktiv|L"});
    click(dialog_->okButton);
    EXPECT_TRUE(dialog_.isNull()) << host_.messages().join(u'|').toStdString();
    EXPECT_EQ(int(list().visibleRecnos().size()), partnersWhere(QStringLiteral("aktiv = 1")));
}

TEST_F(SzurFormTest, MegseChangesNeitherTheListNorTheResult)
{
    open();
    setConditions({"Város|=|1|É|varosid|I"});
    click(dialog_->okButton);
    // The first round puts a filter on the list, so that there is something the cancelled second
    // round could damage.
    const auto filter = list().filter();
    ASSERT_TRUE(filter);
    open();
    // A different town, so that applying it by mistake would replace the filter.
    setConditions({"Város|=|2|É|varosid|I"});
    publicVariables().rec_ker = Value::number(7);
    click(dialog_->cancelButton);
    EXPECT_TRUE(dialog_.isNull());
    // The list must keep the same filter, and `rec_ker` the 7 set just before the click.
    EXPECT_EQ(list().filter(), filter);
    EXPECT_EQ(publicVariables().rec_ker, Value::number(7));
}

TEST_F(SzurFormTest, DemoFilterShowsThePartnersInBudapest)
{
    // The ready-made filter file comes from the demo folder, so this also checks that its layout
    // and table prefix are accepted by the dialog.
    const QString folder = work_.filePath(QStringLiteral("demo"));
    ASSERT_TRUE(demo::makeDemoFolder(folder).ok());
    open();
    load(QDir(folder).filePath(QStringLiteral("PARTNER_budapesti.sel")));
    EXPECT_EQ(rowsOf(sel()), (QStringList{"Város|=|1|És|varosid|I", "|||||"}));
    click(dialog_->okButton);
    EXPECT_TRUE(dialog_.isNull());
    // The file holds the town's number 1, while the expected count looks it up by name. The two
    // agree only if the demo data gives Budapest that number or an equal count of partners.
    EXPECT_EQ(int(list().visibleRecnos().size()), partnersWhere(QStringLiteral(
                                                      "varosid = (select varosid from varosok where varosnev = 'Budapest')")));
}

}  // namespace
}  // namespace tav::test
