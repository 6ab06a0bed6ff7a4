// The field chooser panel on a bare window over a builder of the test
// dictionary: clicks and keys as a user gives them.
#include "query_fixture.h"

#include "foundation/a_form.h"
#include "foundation/base_controls.h"
#include "foundation/class_registry.h"
#include "foundation/form_fixture.h"
#include "foundation/user_events.h"
#include "foundation/user_input.h"
#include "platform/rows/data_scope.h"
#include "query/field_choi.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace tav::test {
namespace {

using tav::testing::clickAt;

// The computed-field dialog as far as the chooser needs it: it writes a
// caption into the current field row, or leaves it blank (cancelled).
class caption_writer : public a_form {
public:
    // Static because the test never holds the form: the chooser opens it by its registered name,
    // so the text has to be set before the click.
    static inline QString caption;
    caption_writer(const FormArguments &, QWidget *parent, std::shared_ptr<DataScope> scope)
        : a_form(parent, std::move(scope))
    {
    }

protected:
    void Init() override
    {
        a_form::Init();
        ResultSet *kivmezo = dataScope().set(QStringLiteral("kivmezo")).get();
        // Goes into whatever row of kivmezo is current, so the chooser must leave its new row
        // current when it opens the dialog.
        rows::put(*kivmezo, "fejlec", caption);
        // Closing waits for the next turn of the event loop, so the form isn't released while its
        // own Init is still running.
        QTimer::singleShot(0, this, [this] { release(); });
    }
};

// Shows the panel as a child of window_, which owns it; chooser_ is a plain pointer and is valid
// only until window_ is reset.
class FieldChooser : public QueryFixture {
protected:
    void SetUp() override
    {
        QueryFixture::SetUp();
        startBuilder();
        window_ = std::make_unique<QWidget>();
        window_->resize(340, 380);
        chooser_ = new field_choi(*builder_, window_.get());
        chooser_->refresh();
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    void TearDown() override
    {
        // The panel works on the builder of the base fixture, so it goes first.
        window_.reset();
        QueryFixture::TearDown();
    }
    QStringList gridCaptions() const
    {
        QStringList out;
        QAbstractItemModel *model = chooser_->grid->model();
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->index(row, 0).data().toString().trimmed();
        return out;
    }
    QStringList levels() const
    {
        QStringList out;
        for (int i = 0; i < chooser_->valasztek->count(); ++i)
            out << chooser_->valasztek->itemText(i);
        return out;
    }
    void clickLink(int recno, Qt::MouseButton button = Qt::LeftButton)
    {
        // A field that isn't shown has an empty cell, and a click at its centre would land on
        // something else. The ASSERT leaves only this helper; the calling test goes on.
        const QRect cell = chooser_->grid->linkCell(recno);
        ASSERT_FALSE(cell.isEmpty()) << "field " << recno << " is not shown";
        clickAt(chooser_->grid->viewport(), button, cell.center());
    }
    // The live field row named `field` of any table, made current; 0 when there is none.
    int goFieldQuietly(const char *field)
    {
        // Deleted rows are passed over, so a cancelled computed field counts as gone although its
        // row is still in the set. After a 0 the last record stays current.
        ResultSet &k = kivmezo();
        for (int recno = 1; recno <= k.recCount(); ++recno) {
            k.go(recno);
            if (!k.isDeleted() && rows::same(rows::text(k, "field_name"), QString::fromLatin1(field)))
                return recno;
        }
        return 0;
    }
    QString jnxOf(const char *table)
    {
        // Moves the current row of _lek1 as it searches. The text for a missing table differs from
        // an empty jnx, so the two can't be mixed up.
        ResultSet &lek1 = *builder_->set(QStringLiteral("_lek1"));
        for (int recno = 1; recno <= lek1.recCount(); ++recno) {
            lek1.go(recno);
            if (rows::same(rows::text(lek1, "strunev"), QString::fromLatin1(table)))
                return rows::text(lek1, "jnx");
        }
        return QStringLiteral("<none>");
    }

    std::unique_ptr<QWidget> window_;
    field_choi *chooser_ = nullptr;
};

TEST_F(FieldChooser, StartsOnTheMainTableWithAFollowButtonOnItsLinkOnly)
{
    EXPECT_EQ(levels(), QStringList{QStringLiteral("Számlák")});
    EXPECT_FALSE(chooser_->elozo->isVisible());
    EXPECT_EQ(gridCaptions(), (QStringList{"Számla azonosító", "Partner", "Kelte", "Összeg", "Megjegyzés"}));
    for (const auto &[field, picture] : {std::pair{"partnerid", LinkPicture::Follow}, {"szamlaid", LinkPicture::None},
                                         {"osszeg", LinkPicture::None}})
        EXPECT_EQ(chooser_->linkPicture(goField("SZAMLA", field)), picture) << field;
}

TEST_F(FieldChooser, FollowingALinkAndGoingBackShowTheJoinTypeOnTheLink)
{
    const int partner = goField("SZAMLA", "partnerid");
    QSignalSpy changed(chooser_, &field_choi::levelChanged);
    clickLink(partner);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(levels(), (QStringList{"Számlák", "Partnerek"}));
    EXPECT_EQ(chooser_->valasztek->currentIndex(), 1);
    EXPECT_TRUE(chooser_->elozo->isVisible());
    EXPECT_EQ(gridCaptions(), (QStringList{"Partner azonosító", "Név", "Város"}));

    clickAt(chooser_->elozo, Qt::LeftButton);
    EXPECT_EQ(levels(), QStringList{QStringLiteral("Számlák")});
    EXPECT_FALSE(chooser_->elozo->isVisible());
    // Going back removes the level but not the join, which is why the link now shows Inner, the
    // type a newly followed link starts with, instead of Follow.
    EXPECT_EQ(chooser_->linkPicture(partner), LinkPicture::Inner);

    // A click on the join-type button goes down the link again; the level list takes us back.
    clickLink(partner);
    EXPECT_EQ(builder_->akt_stru, QStringLiteral("PARTNER"));
    // The opened list may take the focus away from the combo box, so the keys go to whichever
    // widget has it. Up moves from entry 1 to entry 0 and Return accepts it.
    QTest::mouseClick(chooser_->valasztek, Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : chooser_->valasztek, Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : chooser_->valasztek, Qt::Key_Return);
    EXPECT_EQ(builder_->akt_stru, QStringLiteral("SZAMLA"));
    EXPECT_EQ(levels(), QStringList{QStringLiteral("Számlák")});
}

TEST_F(FieldChooser, TheJoinTypePopupActsOnlyOnAFollowedLink)
{
    const int partner = goField("SZAMLA", "partnerid");
    // Not followed yet: the choice changes nothing.
    tav::testing::answerNextPopup(1);
    clickLink(partner, Qt::RightButton);
    EXPECT_EQ(chooser_->linkPicture(partner), LinkPicture::Follow);

    clickLink(partner);
    clickAt(chooser_->elozo, Qt::LeftButton);
    // The cases build on each other: the join starts as Inner, items 1 and 3 change it to L and R,
    // item 2 brings it back to I, and item 0 leaves that as it is.
    const struct {
        int item;
        LinkPicture picture;
        const char *jnx;
    } cases[] = {{1, LinkPicture::Left, "L"}, {3, LinkPicture::Right, "R"}, {2, LinkPicture::Inner, "I"}, {0, LinkPicture::Inner, "I"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        tav::testing::answerNextPopup(c.item);
        clickLink(partner, Qt::RightButton);
        EXPECT_EQ(chooser_->linkPicture(partner), c.picture);
        EXPECT_EQ(jnxOf("PARTNER"), QString::fromLatin1(c.jnx));
    }
}

TEST_F(FieldChooser, WithFollowingOffTheListStaysOnItsTable)
{
    chooser_->setFollowEnabled(false);
    const int partner = goField("SZAMLA", "partnerid");
    clickLink(partner);
    EXPECT_EQ(levels(), QStringList{QStringLiteral("Számlák")});
    // The one row is that of the main table; a followed link would have added a second.
    EXPECT_EQ(builder_->set(QStringLiteral("_lek1"))->recCount(), 1);
}

TEST_F(FieldChooser, ADoubleClickOrEnterChoosesAndARightClickShowsTheComment)
{
    QSignalSpy chosen(chooser_, &field_choi::chooseRequested);
    const int datum = goField("SZAMLA", "datum");
    // Written to the row that goField has just made current, so it must follow that call directly;
    // the refresh comes after it.
    rows::put(kivmezo(), "comment", QStringLiteral("A számla kelte."));
    chooser_->refresh();
    const QPoint at = chooser_->grid->captionCell(datum).center();
    tav::testing::doubleClickAt(chooser_->grid->viewport(), at);
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(chooser_->grid->currentRecno(), datum);
    // Enter applies to the row the double click left current, so it needs no click of its own.
    QTest::keyClick(chooser_->grid, Qt::Key_Return);
    EXPECT_EQ(chosen.count(), 2);

    clickAt(chooser_->grid->viewport(), Qt::RightButton, at);
    ASSERT_EQ(host_.calls(ScriptedUiHost::Kind::MessageBox).size(), 1);
    EXPECT_EQ(host_.calls(ScriptedUiHost::Kind::MessageBox)[0].text, QStringLiteral("A számla kelte."));
    EXPECT_EQ(host_.calls(ScriptedUiHost::Kind::MessageBox)[0].title, QStringLiteral("Mező információ"));
    EXPECT_EQ(host_.calls(ScriptedUiHost::Kind::MessageBox)[0].style, msgbox::IconInformation);
    // A field without a comment says nothing.
    clickAt(chooser_->grid->viewport(), Qt::RightButton, chooser_->grid->captionCell(goField("SZAMLA", "osszeg")).center());
    EXPECT_EQ(host_.calls(ScriptedUiHost::Kind::MessageBox).size(), 1);
}

TEST_F(FieldChooser, ComputedFieldsAreNumberedAndACancelledOneLeavesNoRow)
{
    // Until the dialog is there the user is told, and the new row goes again.
    const int before = kivmezo().recCount();
    clickAt(chooser_->pont, Qt::LeftButton);
    EXPECT_EQ(host_.messages(), QStringList{QStringLiteral("A(z) 'kifgen' képernyő nem érhető el.")});
    EXPECT_FALSE(goFieldQuietly("_GENER01"));

    // The registry is shared by the whole process, so the state from before is put back at the
    // end. The lines between use EXPECT only; an ASSERT would leave the test and skip that.
    const auto saved = ClassRegistry::instance().registrations();
    registerFormClass<caption_writer>(QStringLiteral("kifgen"));
    // An empty caption stands for a cancelled dialog: its row goes, and so its number is free
    // again. The third click gets _GENER02, not _GENER03.
    const struct {
        const char *caption;
        const char *expected;  // the computed fields that live afterwards
    } cases[] = {{"Nettó", "_GENER01"}, {"", "_GENER01"}, {"Bruttó", "_GENER01,_GENER02"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        caption_writer::caption = QString::fromUtf8(c.caption);
        chooser_->kepzett->clear();
        clickAt(chooser_->pont, Qt::LeftButton);
        QStringList live;
        for (const char *name : {"_GENER01", "_GENER02", "_GENER03"})
            if (goFieldQuietly(name))
                live << QString::fromLatin1(name);
        EXPECT_EQ(live.join(QLatin1Char(',')), QString::fromLatin1(c.expected));
    }
    EXPECT_TRUE(gridCaptions().contains(QStringLiteral("Bruttó")));
    // A click on a computed field shows its expression; on another field the box empties.
    goFieldQuietly("_GENER01");
    rows::put(kivmezo(), "gen_ertek", QStringLiteral("osszeg*1.27"));
    // The next click finds its cell through the current record, so the refresh must leave kivmezo
    // on _GENER01.
    chooser_->refresh();
    clickAt(chooser_->grid->viewport(), Qt::LeftButton, chooser_->grid->captionCell(kivmezo().recno()).center());
    EXPECT_EQ(chooser_->kepzett->text(), QStringLiteral("osszeg*1.27"));
    clickAt(chooser_->grid->viewport(), Qt::LeftButton, chooser_->grid->captionCell(goField("SZAMLA", "datum")).center());
    EXPECT_EQ(chooser_->kepzett->text(), QString());
    // One row from the click without a dialog and three from the cases, of which two are still
    // live.
    EXPECT_EQ(kivmezo().recCount(), before + 4) << "every new row was appended";
    ClassRegistry::instance().restore(saved);
}

}  // namespace
}  // namespace tav::test
