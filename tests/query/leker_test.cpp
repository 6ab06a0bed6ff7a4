// The query builder's window on the test dictionary and a database of its
// own through the real SQLite ODBC driver, driven by clicks and keys on the
// shown form; the dialogs it opens are answered as they come up.
#include "query_fixture.h"
#include "when_shown.h"

#include "foundation/a_form.h"
#include "foundation/base_controls.h"
#include "foundation/class_registry.h"
#include "foundation/user_events.h"
#include "foundation/user_input.h"
#include "platform/chart/chart_view.h"
#include "platform/files/safe_zip.h"
#include "platform/rows/data_scope.h"
#include "query/field_choi.h"
#include "query/leker.h"
#include "query/option_group.h"
#include "query/output.h"
#include "query/query_forms.h"
#include "query/query_list.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace tav::test {
namespace {

using tav::testing::clickAt;

// Closes a layout dialog as a user does, with Esc.
void escape(QWidget *form)
{
    // The key goes to the window handle rather than to the widget, so Qt passes it on to whichever
    // child has the focus, as it does with a key from the platform.
    QTest::keyClick(form->windowHandle(), Qt::Key_Escape);
}

// Holds at most one shown form at a time. A test calls `open()` first; `b()` and the helpers built
// on it reach into that form's builder and dereference it unchecked, so they are usable only after
// `open()` returned non-null. Several helpers move the cursor of `kivmezo`, which the form's
// builder works on too.
class QueryForm : public QueryFixture {
protected:
    void SetUp() override
    {
        QueryFixture::SetUp();
        registerQueryForms();
        // Later expectations count on these rows: the five columns of szamla are the 5 rows of the
        // field grid, its three records are the 3 rows of a full collection, and its two different
        // partnerid values are the 2 slices of the pie.
        database_.sqlite(QStringLiteral(
            "create table partner (partnerid int, nev varchar(40), varos varchar(30));"
            "insert into partner values (1, 'Alfa Kft', 'Pécs'), (2, 'Béta Bt', 'Győr');"
            "create table szamla (szamlaid int, partnerid int, datum date, osszeg numeric(12,2), megjegyz text);"
            "insert into szamla values (1, 1, '2024-01-10', 100.10, ''), (2, 1, '2024-02-10', 50.05, ''),"
            " (3, 2, '2024-03-01', 20.00, '');"));
        // User 1 is the one the statement box lets in; the test of that box sets another user
        // before it opens the form.
        publicVariables().useridm = 1;
    }
    // The form goes before the base fixture takes down what it set up, since the form's builder
    // works on it. After a test that deleted the form itself the pointer is null and the delete
    // does nothing.
    void TearDown() override
    {
        delete form_;
        QueryFixture::TearDown();
    }

    // The builder created by name with `arguments` and shown; null when it did not open.
    leker *open(const FormArguments &arguments = {QStringLiteral("SZAMLA")})
    {
        // The earlier form, and the builder in it, must be gone before the next is created. This
        // also lets a loop call `open()` on each pass without cleaning up.
        delete form_;
        // The cast is unchecked: it relies on the name being registered for this class, which
        // SetUp does. A null from a form that refused to open passes through it unchanged.
        form_ = static_cast<leker *>(createForm(QStringLiteral("leker"), arguments));
        if (form_) {
            form_->show();
            // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
            // returns a value. The wait is needed since clicks and keys are meant for a window
            // already on the screen.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(form_));
        }
        return form_;
    }
    QueryBuilder &b() { return form_->builder(); }
    // The live record set of the builder, not a copy: a `go()` on it moves the cursor that the
    // builder sees as well.
    ResultSet &fields() { return *b().set(QStringLiteral("kivmezo")); }
    // Finds the record number of a live field row by table and field name, walking from record 1.
    // It leaves the cursor on the row found. A miss is recorded as a failure and gives 0, which is
    // no valid record number, and the test runs on.
    int field(const char *table, const char *name)
    {
        ResultSet &k = fields();
        for (int recno = 1; recno <= k.recCount(); ++recno) {
            k.go(recno);
            if (!k.isDeleted() && rows::same(rows::text(k, "strunev"), QString::fromLatin1(table))
                && rows::same(rows::text(k, "field_name"), QString::fromLatin1(name)))
                return recno;
        }
        ADD_FAILURE() << "no field " << table << "." << name;
        return 0;
    }
    // Keeps the order of `recnos`, so a comparison with the result checks the order of a list as
    // well as its content. The cursor ends on the last record visited; go to a record again before
    // reading it afterwards.
    QStringList names(const QList<int> &recnos)
    {
        QStringList out;
        for (int recno : recnos) {
            fields().go(recno);
            out << rows::text(fields(), "field_name");
        }
        return out;
    }
    // Chooses a field of the current level by a double click on its caption.
    void choose(const char *table, const char *name)
    {
        // The grid addresses its cells by record number, so the field must belong to the level the
        // grid shows at that moment; a field of a linked table needs its link clicked first.
        const int recno = field(table, name);
        tav::testing::doubleClickAt(form_->mezok->grid->viewport(), form_->mezok->grid->captionCell(recno).center());
    }
    void clickItem(query_list *list, int recno, Qt::MouseButton button = Qt::LeftButton)
    {
        // Items are found by the record number of the field, not by their position in the list, so
        // the same call works after a reordering.
        clickAt(list->viewport(), button, list->itemRect(recno).center());
    }
    // The tables of the live rows of `_lek1`.
    QStringList levels()
    {
        // Deleted records still count in `recCount()`, so each is skipped by its mark; a level
        // that was dropped is thus absent here even while its record remains.
        QStringList out;
        ResultSet &lek1 = *b().set(QStringLiteral("_lek1"));
        for (int recno = 1; recno <= lek1.recCount(); ++recno)
            if (lek1.go(recno) && !lek1.isDeleted())
                out << rows::text(lek1, "strunev");
        return out;
    }
    QStringList q1Names()
    {
        // Lowered, so that the comparison does not depend on the case in which the column names of
        // the result arrive.
        QStringList out;
        for (const Field &f : b().set(QStringLiteral("q1"))->fields())
            out << f.name.toLower();
        return out;
    }
    // A query file written by a builder of the fixture, which is closed again.
    void writeQuery(const QString &file, const QString &title, const QStringList &chosenFields, const QStringList &sortedFields)
    {
        // The order of `chosenFields` becomes the column order and that of `sortedFields` the sort
        // order, independently of each other. The title has to be in `_lek` before the write to
        // get into the file. A failed ASSERT here leaves this helper only, not the test that
        // called it.
        QueryBuilder &q = startBuilder();
        for (const QString &f : chosenFields)
            q.chosen << goField("SZAMLA", f.toLatin1().constData());
        for (const QString &f : sortedFields)
            q.sorted << goField("SZAMLA", f.toLatin1().constData());
        rows::put(*q.set(QStringLiteral("_lek")), "fejlec", title);
        ASSERT_TRUE(q.writeQueryFile(work_.filePath(file)));
        builder_.reset();
    }

    // Turns null by itself when the form is destroyed, so a test may delete the form and `open()`
    // or TearDown may delete it again without freeing it twice.
    QPointer<leker> form_;
};

// Follows the buttons from the empty state to the last page: one chosen field is enough to enable
// paging and collecting.
TEST_F(QueryForm, StartedWithATableItShowsItsFieldsAndWaitsForAChoice)
{
    ASSERT_TRUE(open());
    EXPECT_EQ(form_->windowTitle(), QStringLiteral("Általános lekérdező"));
    EXPECT_EQ(form_->mezok->grid->model()->rowCount(), 5);
    EXPECT_EQ(b().set(QStringLiteral("_sel"))->recCount(), 1);
    EXPECT_EQ(form_->cim->text(), QStringLiteral("Névtelen"));
    EXPECT_EQ(form_->lapok->currentIndex(), int(leker::Tartalom));
    EXPECT_EQ(form_->grafTipus->currentText(), QStringLiteral("3D oszlop"));
    for (QPushButton *off : {form_->vissza, form_->tovabb, form_->legyujt, form_->kesz})
        EXPECT_FALSE(off->isEnabled()) << off->text().toStdString();

    choose("SZAMLA", "datum");
    EXPECT_EQ(names(form_->kivalasztott->recnos()), QStringList{QStringLiteral("datum")});
    EXPECT_TRUE(form_->tovabb->isEnabled());
    EXPECT_TRUE(form_->legyujt->isEnabled());
    // The form starts on page 0, so four clicks lead through pages 1 to 4; the fifth page is the
    // last, and one step back from it gives 3.
    for (int page = 1; page < 5; ++page) {
        clickAt(form_->tovabb, Qt::LeftButton);
        EXPECT_EQ(form_->lapok->currentIndex(), page);
        EXPECT_TRUE(form_->vissza->isEnabled());
    }
    EXPECT_FALSE(form_->tovabb->isEnabled()) << "the last page";
    clickAt(form_->vissza, Qt::LeftButton);
    EXPECT_EQ(form_->lapok->currentIndex(), 3);
}

// The passes share one form and build on each other: all five fields are moved over, datum is
// taken back, then the remaining four, and at last datum alone is moved. Changing the order of the
// cases changes what each must expect.
TEST_F(QueryForm, EachListButtonClearsTheResultAndMovesFieldsAsItSays)
{
    ASSERT_TRUE(open());
    const int datum = field("SZAMLA", "datum");
    const struct {
        QToolButton *leker::*button;
        QStringList chosen;
    } cases[] = {
        {&leker::mindentAthelyez, {"szamlaid", "partnerid", "datum", "osszeg", "megjegyz"}},
        {&leker::visszavon, {"szamlaid", "partnerid", "osszeg", "megjegyz"}},
        {&leker::mindentVisszavon, {}},
        {&leker::athelyez, {"datum"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chosen.join(u',').toStdString());
        // Set by hand on each pass, since the click of the pass before cleared it; without this
        // only the first button would be shown to drop the result.
        b().q1_exist = true;
        // The field list's current row and the chosen list's selection are the datum field.
        clickAt(form_->mezok->grid->viewport(), Qt::LeftButton, form_->mezok->grid->captionCell(datum).center());
        // A field that is not in the list has an empty rectangle and cannot be clicked. Just the
        // second pass finds datum chosen here, and that is the pass whose button works on the
        // selection.
        if (!form_->kivalasztott->itemRect(datum).isEmpty())
            clickItem(form_->kivalasztott, datum);
        clickAt(form_->*c.button, Qt::LeftButton);
        EXPECT_FALSE(b().q1_exist);
        EXPECT_FALSE(form_->kesz->isEnabled());
        EXPECT_EQ(names(form_->kivalasztott->recnos()), c.chosen);
        EXPECT_EQ(names(form_->rendezettseg->recnos()), c.chosen);
        // `names()` above left the cursor on another record or moved it through the list, so datum
        // is looked up again. Its `pozjel` is filled exactly while the field is chosen: after the
        // first and the last pass.
        fields().go(datum);
        EXPECT_EQ(rows::text(fields(), "pozjel").isEmpty(), !c.chosen.contains(QStringLiteral("datum")));
    }
}

// Goes through the drags in one run: grid to list, within the list, and list back to grid, with a
// collection in between to show that the new order reaches the result.
TEST_F(QueryForm, FieldsAreDraggedBetweenTheListsAndWithinTheChosenOne)
{
    ASSERT_TRUE(open());
    field_grid *grid = form_->mezok->grid;
    query_list *chosen = form_->kivalasztott;
    for (const char *name : {"szamlaid", "datum", "osszeg"}) {
        const int recno = field("SZAMLA", name);
        // The plain click makes the row current before the drag starts from it.
        clickAt(grid->viewport(), Qt::LeftButton, grid->captionCell(recno).center());
        // A drag is given in the coordinates of the widget it starts in. The end point lies in
        // another widget, so it is converted by way of the form, the ancestor of both, as `mapTo`
        // and `mapFrom` require.
        tav::testing::dragAt(grid->viewport(), grid->captionCell(recno).center(),
                             grid->viewport()->mapFrom(form_, chosen->mapTo(form_, chosen->rect().center())));
    }
    ASSERT_EQ(names(chosen->recnos()), (QStringList{"szamlaid", "datum", "osszeg"}));

    // Below the last item: the first goes to the end. Less than the threshold moves nothing.
    const int first = field("SZAMLA", "szamlaid");
    // Taken once and used for both drags below; that holds because the short first drag leaves the
    // order as it was and szamlaid is still on top.
    const QPoint from = chosen->itemRect(first).center();
    clickItem(chosen, first);
    tav::testing::dragAt(chosen->viewport(), from, from + QPoint(0, 7));
    EXPECT_EQ(names(chosen->recnos()), (QStringList{"szamlaid", "datum", "osszeg"}));
    // Ten pixels in and thirty below the last item, so the drop hits no item at all: from
    // szamlaid, datum, osszeg the first moves behind the other two.
    const QPoint below = chosen->itemRect(field("SZAMLA", "osszeg")).bottomLeft() + QPoint(10, 30);
    tav::testing::dragAt(chosen->viewport(), from, below);
    EXPECT_EQ(names(chosen->recnos()), (QStringList{"datum", "osszeg", "szamlaid"}));
    // The list in the builder must follow the list on the form, as the columns of the result come
    // from it.
    EXPECT_EQ(names(b().chosen), (QStringList{"datum", "osszeg", "szamlaid"}));
    EXPECT_EQ(names(form_->rendezettseg->recnos()), (QStringList{"szamlaid", "datum", "osszeg"})) << "its own order";

    // Armed before the click, because the output dialog comes up while the click is still being
    // handled and has to be answered from there.
    WhenShown closing("output", [](QWidget *output) { static_cast<a_form *>(output)->release(); });
    clickAt(form_->legyujt, Qt::LeftButton);
    EXPECT_EQ(q1Names(), (QStringList{"datum", "osszeg", "szamlaid"}));
    EXPECT_TRUE(form_->kesz->isEnabled());

    // A chosen field dropped on the field grid is taken back.
    clickItem(chosen, field("SZAMLA", "osszeg"));
    // The way back, with the end point converted in the same manner. Taking a field back makes the
    // collected result out of date, hence the cleared flag after it.
    tav::testing::dragAt(chosen->viewport(), chosen->itemRect(field("SZAMLA", "osszeg")).center(),
                         chosen->viewport()->mapFrom(form_, grid->mapTo(form_, grid->rect().center())));
    EXPECT_EQ(names(chosen->recnos()), (QStringList{"datum", "szamlaid"}));
    EXPECT_FALSE(b().q1_exist);

    // Shift+"?" selects every item.
    chosen->setFocus();
    // Two are left, datum and szamlaid, since osszeg went back to the grid just before.
    QTest::keyClick(chosen, Qt::Key_Question, Qt::ShiftModifier, '?');
    EXPECT_EQ(chosen->selectedRecnos().size(), 2);
}

// A form opened on a finished table has nothing to collect, so its collect button is hidden. The
// three cases are a table with one row, a table without rows and a name with no file behind it.
TEST_F(QueryForm, KeszOutputsAReadyResultOrSaysWhyNot)
{
    writeTable(QStringLiteral("kesz.dbf"), {c("nev", 20), n("osszeg", 10, 2)}, {{t("Alfa"), v(3)}});
    writeTable(QStringLiteral("ures.dbf"), {c("nev", 20)}, {});
    const struct {
        const char *keszfile;
        bool keszShown;
        const char *message;  // of a click on "Kész"
    } cases[] = {{"kesz", true, ""}, {"ures", true, "Az eredmény állomány üres!"}, {"nincs", false, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keszfile);
        // Cleared before the form opens, so a message given during opening would show up in the
        // comparison too.
        host_.clear();
        // By position: the table, the list of files or tables, the name of a stored query, whether
        // to collect at once, and the finished result. The empty third argument means that no
        // query is loaded.
        ASSERT_TRUE(open({QStringLiteral("SZAMLA"), QStringLiteral("SZAMLA"), QString(), false, QString::fromLatin1(c.keszfile)}));
        EXPECT_FALSE(form_->legyujt->isVisible());
        EXPECT_EQ(form_->kesz->isVisible(), c.keszShown);
        // With the button hidden there is nothing to click; the form left open is deleted by the
        // next `open()` or by TearDown.
        if (!c.keszShown)
            continue;
        EXPECT_TRUE(form_->kesz->isEnabled());
        WhenShown output("output", [](QWidget *dialog) { static_cast<a_form *>(dialog)->release(); });
        clickAt(form_->kesz, Qt::LeftButton);
        // Exactly one of the two happens: an empty expected message stands for an output dialog,
        // and a message means that no dialog came up.
        EXPECT_EQ(output.happened(), *c.message == 0);
        EXPECT_EQ(host_.messages().join(u'|'), QString::fromUtf8(c.message));
        delete form_;
    }
}

// A report name typed by the user that matches no file must not stop the output: a report is
// generated in its place, while the typed name stays in `_lek`.
TEST_F(QueryForm, AMissingOwnTemplateGivesTheGeneratedReport)
{
    writeQuery(QStringLiteral("forg.alk"), QStringLiteral("Forgalom"), {"datum", "osszeg"}, {"datum"});
    ASSERT_TRUE(open({QStringLiteral("SZAMLA"), QStringLiteral("SZAMLA"), QStringLiteral("forg")}));
    EXPECT_EQ(form_->cim->text(), QStringLiteral("Forgalom"));
    // The page is brought up by its tab first, since a click on a field of a hidden page would not
    // reach it.
    QTest::mouseClick(form_->lapok->tabBar(), Qt::LeftButton, {}, form_->lapok->tabBar()->tabRect(leker::EredmenyHelye).center());
    QLineEdit *vezerlo = form_->vezerlo;
    clickAt(vezerlo, Qt::LeftButton);
    tav::testing::typeText(vezerlo, QStringLiteral("nincsilyen"));
    QString report;
    // The report name is read while the dialog is still up, before `release()` lets it go. The
    // class is written `tav::output` because the parameter of the same name hides it inside the
    // lambda.
    WhenShown closing("output", [&report](QWidget *output) {
        report = static_cast<tav::output *>(output)->report_file;
        static_cast<a_form *>(output)->release();
    });
    clickAt(form_->legyujt, Qt::LeftButton);
    EXPECT_TRUE(report.startsWith(QStringLiteral("REPORT1"))) << report.toStdString();
    EXPECT_TRUE(workFileExists(QStringLiteral("report1.frx")));
    EXPECT_EQ(rows::text(*b().set(QStringLiteral("_lek")), "specialis"), QStringLiteral("nincsilyen"));
}

// With the fourth argument true the collection runs inside `createForm`, before `open()` gets to
// `show()`.
TEST_F(QueryForm, CollectingAtOnceOutputsBeforeTheFormShows)
{
    writeQuery(QStringLiteral("forg.alk"), QStringLiteral("Forgalom"), {"datum", "osszeg"}, {"datum"});
    // Both start with the failing value, so the test also fails when the dialog does not come up
    // or no builder window is found among the top-level widgets.
    bool visibleMeanwhile = true;
    int rows = 0;
    WhenShown closing("output", [&](QWidget *window) {
        auto *output = static_cast<a_form *>(window);
        // The builder is still being created: not yet among the open forms.
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("leker"))
                visibleMeanwhile = window->isVisible();
        // Read through the scope of the dialog: at this moment `createForm` has not returned, so
        // `form_` is still null and `b()` cannot be used.
        rows = output->dataScope().set(QStringLiteral("q1"))->recCount();
        output->release();
    });
    ASSERT_TRUE(open({QStringLiteral("SZAMLA"), QStringLiteral("SZAMLA"), QStringLiteral("forg"), true}));
    EXPECT_FALSE(visibleMeanwhile);
    EXPECT_EQ(rows, 3);
    EXPECT_TRUE(b().q1_exist);
}

// The same query exists twice with different content, as a zip in the table and as a file in the
// folder. The title and the field tell which one was loaded: Friss with osszeg comes from the
// table.
TEST_F(QueryForm, AStoredQueryIsFetchedAgainAndAQueryFoundNowhereDoesNotOpen)
{
    writeQuery(QStringLiteral("xa_proba.alk"), QStringLiteral("Friss"), {"osszeg"}, {});
    QList<ZipInput> entries;
    // A query consists of two files of the same base name, and both have to be in the zip.
    for (const char *file : {"xa_proba.alk", "xa_proba.fpt"}) {
        QFile f(work_.filePath(QString::fromLatin1(file)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        entries.append({QString::fromLatin1(file), f.readAll(), QDateTime(), false});
    }
    const IoResult<QByteArray> zip = createZip(entries);
    ASSERT_TRUE(zip.ok());
    writeTable(QStringLiteral("Common/ebriport_.dbf"), {c("riportnev", 40), Field{QStringLiteral("frx"), Type::General, 4}},
               {{t("XA_PROBA"), Value::binary(zip.value(), Type::General)}});
    const Field binary{QStringLiteral("frx"), Type::General, 4};
    // Left without rows, so the name can be found in the other table only.
    writeTable(QStringLiteral("Common/uriport_.dbf"), {c("uriportnev", 40), binary, Field{QStringLiteral("frt"), Type::General, 4}}, {});
    // Must come after the zip is made: it writes over the very files the zip was read from.
    writeQuery(QStringLiteral("xa_proba.alk"), QStringLiteral("Régi helyi másolat"), {"datum"}, {});

    ASSERT_TRUE(open({QStringLiteral("SZAMLA"), QStringLiteral("SZAMLA"), QStringLiteral("XA_PROBA")}));
    EXPECT_EQ(form_->cim->text(), QStringLiteral("Friss"));
    EXPECT_EQ(names(form_->kivalasztott->recnos()), QStringList{QStringLiteral("osszeg")});
    EXPECT_TRUE(b().sqlcodeTrusted);
    delete form_;

    host_.clear();
    // The name is in neither table nor in the folder. The creation then yields null, and the one
    // message tells the user why.
    EXPECT_FALSE(open({QStringLiteral("SZAMLA"), QStringLiteral("SZAMLA"), QStringLiteral("sehol")}));
    ASSERT_EQ(host_.messages().size(), 1);
    EXPECT_TRUE(host_.messages()[0].startsWith(QStringLiteral("Nem találom a szükséges riport filet a szerveren!")));
    // The folder's builder guard went with the form: a new builder opens.
    EXPECT_TRUE(open());
}

// First fills everything that New could touch: title, orientation, a second level, a chosen field
// and a second condition. Then it checks what is emptied and what stays, and finally loads a file
// over the form.
TEST_F(QueryForm, NewKeepsTheHeaderAndOptionsAndOpenReplacesTheSortList)
{
    // The sort list is shorter than the chosen list and in another order, so a sort list merely
    // copied from the chosen fields would be noticed.
    writeQuery(QStringLiteral("masik.alk"), QStringLiteral("Másik"), {"datum", "osszeg", "szamlaid"}, {"osszeg", "datum"});
    ASSERT_TRUE(open());
    clickAt(form_->cim, Qt::LeftButton);
    // Selects the default title, so that the typed text replaces it instead of being added to it.
    QTest::keyClick(form_->cim, Qt::Key_A, Qt::ControlModifier);
    tav::testing::typeText(form_->cim, QStringLiteral("Saját cím"));
    QTest::mouseClick(form_->lapok->tabBar(), Qt::LeftButton, {}, form_->lapok->tabBar()->tabRect(leker::EredmenyHelye).center());
    // The point is near the left edge, where the mark of a radio button sits; the centre of a wide
    // button may lie beyond its text, where it takes no click. The number of the option is also
    // the value stored in `lap_irany`, checked below.
    clickAt(form_->lapIrany->option(2), Qt::LeftButton, QPoint(8, 12));
    QTest::mouseClick(form_->lapok->tabBar(), Qt::LeftButton, {}, form_->lapok->tabBar()->tabRect(leker::Tartalom).center());
    // A field of the linked partners and a condition.
    const int partner = field("SZAMLA", "partnerid");
    // Opens the partner table as a second level in the grid, which is what makes the next
    // `choose()` able to find nev there.
    clickAt(form_->mezok->grid->viewport(), Qt::LeftButton, form_->mezok->grid->linkCell(partner).center());
    choose("PARTNER", "nev");
    // Together with the appended blank row this makes two condition rows, so the count of 1 after
    // New shows that they were really reset.
    rows::put(*b().set(QStringLiteral("_sel")), "fejlec", QStringLiteral("Név"));
    b().set(QStringLiteral("_sel"))->appendBlank();

    clickAt(form_->mentes->button(3), Qt::LeftButton);
    EXPECT_TRUE(form_->kivalasztott->recnos().isEmpty());
    EXPECT_TRUE(form_->rendezettseg->recnos().isEmpty());
    EXPECT_EQ(b().set(QStringLiteral("_sel"))->recCount(), 1);
    // Only the starting table is left as a live level, and the grid shows its five fields again in
    // place of those of the partners.
    EXPECT_EQ(levels(), QStringList{QStringLiteral("SZAMLA")});
    EXPECT_EQ(b().levelList, QStringList{QStringLiteral("Számlák")});
    EXPECT_EQ(form_->mezok->grid->model()->rowCount(), 5);
    const ResultSet &lek = *b().set(QStringLiteral("_lek"));
    EXPECT_EQ(rows::text(lek, "fejlec"), QStringLiteral("Saját cím"));
    EXPECT_EQ(rows::number(lek, "lap_irany"), 2);

    // Leaves both lists used but empty, so what they show after Open can come from the file only.
    choose("SZAMLA", "megjegyz");
    clickAt(form_->mindentVisszavon, Qt::LeftButton);
    // Answers the file chooser that the click opens, so it has to be queued before the click.
    host_.queuePath(work_.filePath(QStringLiteral("masik.alk")));
    clickAt(form_->mentes->button(2), Qt::LeftButton);
    EXPECT_EQ(names(form_->rendezettseg->recnos()), (QStringList{"osszeg", "datum"}));
    EXPECT_EQ(names(form_->kivalasztott->recnos()), (QStringList{"datum", "osszeg", "szamlaid"}));
    EXPECT_EQ(form_->cim->text(), QStringLiteral("Másik"));
    EXPECT_TRUE(form_->allomanyNeve->text().endsWith(QStringLiteral("masik.alk")));
}

// Each case names the page, the action, and what the dialog must then show: its first text box,
// its current alias and the field name of its current row. These tell that the dialog opened on
// the row that was clicked and not merely that it opened.
TEST_F(QueryForm, RightClicksAndFormatButtonsOpenTheLayoutDialogsOnTheirRows)
{
    ASSERT_TRUE(open());
    choose("SZAMLA", "datum");
    const int datum = field("SZAMLA", "datum");
    QTabBar *tabs = form_->lapok->tabBar();
    const struct {
        const char *what;
        int page;
        // The lambdas hold `datum` and the form by reference; both outlive the table of cases. For
        // a field the dialog shows the caption, Kelte, while the row is known by its name, datum.
        std::function<void()> act;
        const char *dialog, *element, *alias, *row;
    } cases[] = {
        {"title", leker::Tartalom, [&] { clickAt(form_->cim, Qt::RightButton); }, "properties", "Címsor", "def_rep", "TITLE"},
        {"chosen", leker::Tartalom, [&] { clickItem(form_->kivalasztott, datum, Qt::RightButton); }, "properties", "Kelte",
         "kivmezo", "datum"},
        {"sorted", leker::Elrendezes, [&] { clickItem(form_->rendezettseg, datum, Qt::RightButton); }, "groups", "Kelte",
         "kivmezo", "datum"},
        {"date", leker::EredmenyHelye, [&] { clickAt(form_->datumFormatum, Qt::LeftButton); }, "properties", "Dátum",
         "def_rep", "DATE"},
        {"date right", leker::EredmenyHelye, [&] { clickAt(form_->datumFormatum, Qt::RightButton); }, "properties",
         "Dátum", "def_rep", "DATE"},
        {"headings", leker::EredmenyHelye, [&] { clickAt(form_->fejlecFormatum, Qt::RightButton); }, "properties",
         "Oszlop címek", "def_rep", "HEADER"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(c.page).center());
        // Empty until the dialog is up, so an action that opens nothing, or a dialog of another
        // name, fails in the comparison below.
        QString seen;
        WhenShown closing(c.dialog, [&seen](QWidget *window) {
            auto *dialog = static_cast<a_form *>(window);
            DataScope &scope = dialog->dataScope();
            // Looked up through the alias that is current in the dialog's own scope, so the text
            // read is that of the row the dialog stands on.
            const auto set = scope.set(scope.currentAlias());
            const QLineEdit *nev = dialog->findChild<QLineEdit *>();
            seen = nev->text() + u'|' + scope.currentAlias() + u'|' +
                   rows::text(*set, "field_name");
            escape(dialog);
        });
        c.act();
        EXPECT_EQ(seen, QStringLiteral("%1|%2|%3").arg(QString::fromUtf8(c.element), QString::fromLatin1(c.alias),
                                                       QString::fromLatin1(c.row)));
    }
}

TEST_F(QueryForm, TheChartShowsAfterACollectionAndTakesEachNewType)
{
    ASSERT_TRUE(open());
    choose("SZAMLA", "partnerid");
    choose("SZAMLA", "osszeg");
    QTabBar *tabs = form_->lapok->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(leker::Elrendezes).center());
    // Before any chart a new type draws nothing.
    QComboBox *types = form_->grafTipus;
    // Picks an entry with the keyboard as a user would: the click opens the list, then one arrow
    // key per step leads from the current entry. From 3 to 2 the difference is -1, so one Up and
    // Return. The keys go to the window that has the focus, which is the opened list.
    const auto chooseType = [types](int index) {
        clickAt(types, Qt::LeftButton);
        const int steps = index - types->currentIndex();
        for (int step = 0; step < std::abs(steps); ++step)
            QTest::keyClick(QApplication::focusWidget()->window()->windowHandle(), steps > 0 ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget()->window()->windowHandle(), Qt::Key_Return);
    };
    // Chosen before there is any chart, this draws nothing yet, but the type is kept and used by
    // the collection below, which gives a pie.
    chooseType(3);
    EXPECT_FALSE(form_->grafTerulet->isVisible());
    EXPECT_FALSE(form_->grafTerulet->drawnKind());
    clickAt(form_->grafikon, Qt::LeftButton, QPoint(8, 12));
    clickAt(form_->szerkezet->option(1), Qt::LeftButton, QPoint(8, 12));
    clickAt(form_->listaFajta->option(2), Qt::LeftButton, QPoint(8, 12));
    WhenShown closing("output", [](QWidget *output) { static_cast<a_form *>(output)->release(); });
    clickAt(form_->legyujt, Qt::LeftButton);
    EXPECT_TRUE(form_->grafTerulet->isVisible());
    EXPECT_EQ(form_->grafTerulet->drawnKind(), ChartView::Kind::Pie);
    // Three invoices make two slices, as two of them belong to partner 1.
    EXPECT_EQ(form_->grafTerulet->categories().size(), 2) << "one slice per partner";
    // Once a chart exists, a new type is drawn at once, without collecting again.
    chooseType(2);
    EXPECT_EQ(form_->grafTerulet->drawnKind(), ChartView::Kind::Lines);
    EXPECT_FALSE(b().set(QStringLiteral("graftmp"))->value(QStringLiteral("gen1"))->bytes().isEmpty());
}

// The user is set before the form is created, and a new form is made for each one.
TEST_F(QueryForm, OnlyTheAdministratorEntersTheStatementBox)
{
    for (const int user : {1, 2}) {
        SCOPED_TRACE(user);
        publicVariables().useridm = user;
        ASSERT_TRUE(open());
        QTabBar *tabs = form_->lapok->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(leker::Specialis).center());
        // A scroll area receives its mouse events on the viewport, while the focus goes to the
        // text box itself; hence the click on one and the check on the other.
        clickAt(form_->sqlkod->viewport(), Qt::LeftButton);
        EXPECT_EQ(form_->sqlkod->hasFocus(), user == 1);
        delete form_;
    }
}

TEST_F(QueryForm, HelpSpeaksOnTheFieldAndConditionPagesOnly)
{
    ASSERT_TRUE(open());
    QTabBar *tabs = form_->lapok->tabBar();
    // The messages are not cleared between pages, so the numbers are running totals: 1, then 2,
    // and still 2 on the third page, where help adds nothing.
    for (const auto &[page, messages] : {std::pair{int(leker::Tartalom), 1}, {int(leker::Feltetel), 2}, {int(leker::Specialis), 2}}) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        clickAt(form_->sugo, Qt::LeftButton);
        EXPECT_EQ(host_.messages().size(), messages) << page;
    }
    EXPECT_EQ(host_.messages().first(), QStringLiteral("Ehhez a képernyőhöz nincs súgó megadva."));
}

// The mask fits two of the three files, so `filek` gets two rows; egyeb.dbf is there to be left
// out.
TEST_F(QueryForm, AMaskListPutsTheFileChooserAboveTheFields)
{
    for (const char *file : {"adat1.dbf", "adat2.dbf", "egyeb.dbf"})
        writeTable(QString::fromLatin1(file), {c("nev", 10)}, {{t("x")}});
    ASSERT_TRUE(open({QStringLiteral("SZAMLA"), QStringLiteral("adat*.dbf")}));
    EXPECT_TRUE(b().tobbfile);
    // Fatal on failure, since the next lines dereference it.
    ASSERT_TRUE(form_->fajlValaszto);
    EXPECT_TRUE(form_->fajlValaszto->isVisible());
    EXPECT_LE(form_->fajlValaszto->geometry().bottom(), form_->mezok->y());
    EXPECT_EQ(b().set(QStringLiteral("filek"))->recCount(), 2);
    // Without the chooser registered the builder does not open.
    delete form_;
    // The registry is one shared instance. A copy of its entries loses the chooser and is put back
    // as a whole, so the next form still finds the other classes and fails on this one, with a
    // message that names it.
    auto registrations = ClassRegistry::instance().registrations();
    registrations.remove(QStringLiteral("file_val"));
    ClassRegistry::instance().restore(registrations);
    host_.clear();
    EXPECT_FALSE(open({QStringLiteral("SZAMLA"), QStringLiteral("adat*.dbf")}));
    EXPECT_EQ(host_.messages(), QStringList{QStringLiteral("A(z) 'file_val' képernyő nem érhető el.")});
}

// Compares no pictures: it passes when each page could be drawn and saved, and leaves the
// judgement to whoever opens the images.
TEST_F(QueryForm, EachPageIsGrabbedForALookByEye)
{
    ASSERT_TRUE(open());
    choose("SZAMLA", "datum");
    choose("SZAMLA", "osszeg");
    const QString shots = QStringLiteral(TAV_BINARY_DIR "/screenshots");
    // Creates the missing folders on the path and is content when they already exist, so a
    // repeated run writes over its earlier pictures.
    QDir().mkpath(shots);
    QTabBar *tabs = form_->lapok->tabBar();
    for (int page = 0; page < form_->lapok->count(); ++page) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        // Pages are counted from 0 and files from 1, so page 0 goes to leker_page1.png.
        const QString file = shots + QStringLiteral("/leker_page%1.png").arg(page + 1);
        ASSERT_TRUE(form_->grab().save(file));
        EXPECT_TRUE(QFile::exists(file));
    }
}

}  // namespace
}  // namespace tav::test
