/*
 * Fills in the computed-field dialog by mouse and keyboard and checks the row it leaves in
 * `kivmezo`. The builder first appends a row, the dialog then edits that row, and pressing Rendben
 * either stores it and closes the dialog or reports a message and leaves the dialog open. The
 * tests tell the two apart by whether `dialog_` has become null. The last test carries on through
 * the builder's collection and compares the computed values with the stored amounts.
 */
#include "demo/demo_folder.h"
#include "foundation/base_controls.h"
#include "foundation/call_sql.h"
#include "foundation/user_input.h"
#include "query/kifgen.h"
#include "query_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

namespace tav::test {
namespace {

using namespace tav::testing;

// The computed-field dialog on a new computed field of a builder over the
// demo database's invoices.
class KifgenTest : public QueryFixture {
protected:
    void SetUp() override
    {
        QueryFixture::SetUp();
        database_.sqlite(demo::demoSchemaSql());
        database_.sqlite(demo::demoDataSql());
    }
    // The dialog is deleted before the base class takes down what it works on. After a successful
    // Rendben the pointer is already null, and deleting null does nothing.
    void TearDown() override
    {
        delete dialog_;
        QueryFixture::TearDown();
    }
    // A new computed field of `table`'s level and the dialog on it.
    int open(const QString &table = QStringLiteral("SZAMLA"))
    {
        // The builder has to have its row before the dialog exists, because the dialog edits the
        // row that is current when it opens. The record number goes back to the caller, who needs
        // it to finish and choose the field.
        QueryBuilder &b = startBuilder(table);
        const int recno = b.newComputedField();
        // As the field chooser's "..." opens it: by name, in the builder's scope.
        registerQueryFormsHere();
        dialog_ = qobject_cast<kifgen *>(ClassRegistry::instance().create(QStringLiteral("kifgen"), {}, nullptr, builderScope_));
        EXPECT_TRUE(dialog_ && showAndActivate(dialog_));
        return recno;
    }
    // Keys are sent to the dialog and reach the focused box, hence the click first. The old text
    // is deleted explicitly, so an empty `text` clears the box, and the Tab leaves it, which lets
    // the dialog react to a finished entry, such as copying the caption into the heading.
    void typeInto(QLineEdit *box, const QString &text)
    {
        clickAt(box, box->rect().center());
        box->selectAll();
        pressKey(dialog_, Qt::Key_Backspace);
        typeText(dialog_, text);
        pressKey(dialog_, Qt::Key_Tab);
    }
    // `item` counts from 0: Home goes to the first type, and each Down moves one further, so 1
    // gives N and 4 gives T.
    void chooseType(int item)
    {
        dialog_->typeList->setFocus();
        pressKey(dialog_, Qt::Key_Home);
        for (int i = 0; i < item; ++i)
            pressKey(dialog_, Qt::Key_Down);
    }
    // The short wait runs the event loop so that a closed dialog's deletion can take place;
    // callers test `dialog_` for null right after this.
    void rendben()
    {
        clickAt(dialog_->okButton, dialog_->okButton->rect().center());
        QTest::qWait(10);
    }
    // Reads the current row of `kivmezo`, so the record pointer must stand on the computed field.
    QString field(const char *name) const { return rows::text(kivmezo(), name); }

    QPointer<kifgen> dialog_;
};

// Expression and caption are both empty at the first press, yet only the expression is asked for.
// The caption follows at the second press, and the third one closes the dialog.
TEST_F(KifgenTest, RendbenAsksForWhatIsMissingInOrder)
{
    open();
    EXPECT_EQ(dialog_->typeList->currentText(), QStringLiteral("Y -pénzügyi ")) << "a field without a type";
    rendben();
    typeInto(dialog_->expressionBox, QStringLiteral("osszeg * 2"));
    rendben();
    EXPECT_EQ(host_.messages(), (QStringList{"Adja meg a kifejezést!", "Adja meg a fejlécet!"}));
    EXPECT_FALSE(dialog_.isNull());
    typeInto(dialog_->captionBox, QStringLiteral("Dupla"));
    EXPECT_EQ(dialog_->headingBox->text(), QStringLiteral("Dupla")) << "the heading takes the caption";
    rendben();
    EXPECT_TRUE(dialog_.isNull());
    EXPECT_EQ(field("gen_ertek"), QStringLiteral("osszeg * 2"));
    EXPECT_EQ(field("lekfej"), QStringLiteral("Dupla"));
}

// Y and N are aligned with 2, the other types with 1, and Y alone gets a mask. The expression is
// `datum` for every type, which shows that the chosen type is taken without comparing it with the
// expression.
TEST_F(KifgenTest, TypeSetsAlignmentAndMask)
{
    struct Case {
        int item;
        const char *type;
        int alighment;
        const char *picture;
    } const cases[] = {{0, "Y", 2, "#99,999,999"}, {1, "N", 2, ""}, {2, "C", 1, ""}, {3, "D", 1, ""}, {4, "T", 1, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        open();
        typeInto(dialog_->captionBox, QStringLiteral("Mező"));
        typeInto(dialog_->expressionBox, QStringLiteral("datum"));
        chooseType(c.item);
        rendben();
        ASSERT_TRUE(dialog_.isNull()) << host_.messages().join(u'|').toStdString();
        EXPECT_EQ(field("field_type"), QString::fromLatin1(c.type));
        EXPECT_EQ(rows::number(kivmezo(), "alighment"), c.alighment);
        EXPECT_EQ(field("picturepar"), QString::fromLatin1(c.picture));
        EXPECT_EQ(field("strunev"), QStringLiteral("SZAMLA"));
    }
}

TEST_F(KifgenTest, SeveralTablesNameFieldsByTheirTable)
{
    open();
    goField("SZAMLA", "partnerid");
    builder_->stru_le(QStringLiteral("PARTNER"), true);
    goField("PARTNER", "nev");  // the dialog stays on its own row
    builder_->showLevel(QStringLiteral("SZAMLA"));
    // Moving about the fields has shifted the record pointer, so it is set to the last row before
    // a new dialog is created on it. `ownRow` keeps that position for the final checks.
    kivmezo().goBottom();
    delete dialog_;
    dialog_ = a_form::create(new kifgen({}, nullptr, builderScope_));
    ASSERT_TRUE(showAndActivate(dialog_));
    const int ownRow = kivmezo().recno();
    // Reads the list afresh at each call, since ticking `severalTables` changes its contents.
    const auto items = [this] {
        QStringList out;
        for (int i = 0; i < dialog_->helperList->count(); ++i)
            out << dialog_->helperList->item(i)->text();
        return out;
    };
    // A line holds the caption in 20 characters, the field name in 10 and then the table: Összeg
    // is followed by 14 blanks, osszeg by four.
    EXPECT_TRUE(items().contains(QStringLiteral("Összeg              osszeg    SZAMLA")));
    EXPECT_FALSE(items().join(u' ').contains(QStringLiteral("PARTNER")));
    // A check box reacts only on its indicator and label, so the click goes near the left edge;
    // the centre of a wide box could miss both.
    clickAt(dialog_->severalTables, QPoint(8, dialog_->severalTables->height() / 2));
    EXPECT_TRUE(dialog_->tableBox->text().isEmpty());
    EXPECT_TRUE(items().join(u' ').contains(QStringLiteral("PARTNER")));
    const int row = int(items().indexOf(QStringLiteral("Összeg              osszeg    SZAMLA")));
    ASSERT_GE(row, 0);
    QListWidget *list = dialog_->helperList;
    // The item's rectangle is relative to the visible area, so it has to be scrolled into view
    // before its centre can be clicked.
    list->scrollToItem(list->item(row));
    doubleClickAt(list->viewport(), list->visualItemRect(list->item(row)).center());
    EXPECT_EQ(dialog_->expressionBox->text(), QStringLiteral("_SZAMLA.osszeg"));
    typeInto(dialog_->captionBox, QStringLiteral("Összeg"));
    rendben();
    ASSERT_TRUE(dialog_.isNull()) << host_.messages().join(u'|').toStdString();
    // Rendben may leave the pointer elsewhere, and field() reads the current row only.
    kivmezo().go(ownRow);
    EXPECT_EQ(field("gen_ertek"), QStringLiteral("_SZAMLA.osszeg"));
    EXPECT_EQ(field("strunev"), QString()) << "built from several tables";
}

TEST_F(KifgenTest, ExpressionThatCouldChangeTheStatementIsRefused)
{
    const char *refused[] = {"(select max(osszeg) from szamla)", "osszeg; delete from szamla", "jelszo * 2",
                             "osszeg + m.rec_ker"};
    for (const char *expression : refused) {
        SCOPED_TRACE(expression);
        open();
        // The host gathers messages over the whole loop; clearing it makes the count of one belong
        // to this expression.
        host_.clear();
        typeInto(dialog_->captionBox, QStringLiteral("Mező"));
        typeInto(dialog_->expressionBox, QString::fromLatin1(expression));
        rendben();
        EXPECT_FALSE(dialog_.isNull());
        ASSERT_EQ(host_.messages().size(), 1);
        // Only the beginning is compared: the fixed words and the expression exactly as typed,
        // whatever follows.
        EXPECT_TRUE(host_.messages()[0].startsWith(QStringLiteral("Hibás mező generálás:") + QString::fromLatin1(expression)))
            << host_.messages()[0].toStdString();
    }
}

TEST_F(KifgenTest, ComputedFieldCollectsOnTheDemoInvoices)
{
    const int recno = open();
    typeInto(dialog_->captionBox, QStringLiteral("Kétszeres"));
    typeInto(dialog_->expressionBox, QStringLiteral("osszeg * 2"));
    chooseType(1);
    rendben();
    ASSERT_TRUE(dialog_.isNull()) << host_.messages().join(u'|').toStdString();
    builder_->finishComputedField(recno);
    // `chosen` holds record numbers in column order: szamlaid becomes column 0 of the result, the
    // computed field column 1.
    builder_->chosen = {goField("SZAMLA", "szamlaid"), recno};
    ASSERT_TRUE(builder_->legyujt()) << host_.messages().join(u'|').toStdString();
    const auto q1 = builder_->set(QStringLiteral("q1"));
    ASSERT_TRUE(q1);
    ASSERT_TRUE(call_sql(SqlCaller{builderScope_.get(), nullptr},
                         QStringLiteral("select szamlaid, osszeg from szamla"), QStringLiteral("check")));
    const auto check = builderScope_->set(QStringLiteral("check"));
    EXPECT_EQ(q1->recCount(), check->recCount());
    // The two results are matched by szamlaid and not by position, so the test does not depend on
    // row order.
    QHash<qint64, double> amounts;
    for (int row = 0; row < check->recCount(); ++row)
        amounts.insert(check->store()->value(row, 0).toInt(), check->store()->value(row, 1).toDouble());
    for (int row = 0; row < q1->recCount(); ++row) {
        const qint64 id = q1->store()->value(row, 0).toInt();
        ASSERT_TRUE(amounts.contains(id));
        // The tolerance is half of the second decimal, enough for rounding on the way through the
        // database but not for a wrong amount.
        EXPECT_NEAR(q1->store()->value(row, 1).toDouble(), 2 * amounts.value(id), 0.005) << id;
    }
}

}  // namespace
}  // namespace tav::test
