/*
 * Runs the address block on a real data-entry form over the demo partners, from browsing through
 * editing and undo to inserting a row. The street box and six address boxes must follow the row
 * shown, and their changes must be saved together with the partner's own fields. Tests open an
 * edit with modify_row() or insert_row(), type into boxes, then call save() or edit_undo().
 * Afterwards they compare the boxes with what SQL returns from the database.
 */
#include "entry/a_forms.h"
#include "entry/a_ker.h"
#include "entry/a_ktextbox.h"
#include "entry_fixture.h"
#include "foundation/user_input.h"
#include "platform/rows/data_scope.h"

#include <QLineEdit>
#include <QTest>

namespace tav {
namespace {

using namespace testing;

// A form over the demo partners with the address block: the street through
// the row's link to utcak, the six boxes bound to the address set `k`.
class cim_form : public a_forms {
public:
    // The alias and all bound boxes are in place before a_form::create() runs on the object. Each
    // box has the form as its parent, so deleting the form deletes them.
    cim_form() : a_forms({}, nullptr)
    {
        setObjectName(QStringLiteral("cim_form"));
        s_alias = QStringLiteral("PARTNER");
        kod = input("t.kod", 20, 80);
        nev = input("t.nev", 110, 200);
        cim = new a_cim(this);
        cim->move(20, 60);
        resize(cim->width() + 40, 110);
    }
    a_ktextbox *input(const char *source, int left, int width)
    {
        auto *box = new a_ktextbox(this);
        box->setControlSource(QString::fromLatin1(source));
        box->setGeometry(left, 20, width, 24);
        return box;
    }
    a_ktextbox *kod;
    a_ktextbox *nev;
    a_cim *cim;
};

class AddressSet : public test::EntryFormTest {
protected:
    void SetUp() override
    {
        EntryFormTest::SetUp();
        // The demo rows must be in the database before the form is created, since it shows the
        // first partner as soon as it is up.
        sql(demo::demoDataSql());
        form_ = new cim_form;
        ASSERT_TRUE(a_form::create(form_)) << ui_.messages().join(u'|').toStdString();
        ASSERT_TRUE(showAndActivate(form_));
    }
    void TearDown() override
    {
        delete form_;
        EntryFormTest::TearDown();
    }
    // The six boxes and the street as shown.
    QStringList address() const
    {
        // The order is fixed: street first, then hsz, hszf, epulet, lepcsohaz, emelet and ajto.
        // Index 1 is therefore hsz, which the tests rely on.
        const a_cim &c = *form_->cim;
        QStringList out{c.A_ker7->A_textbox1->text().trimmed()};
        for (const a_ktextbox *box : {c.hsz, c.hszf, c.epulet, c.lepcsohaz, c.emelet, c.ajto})
            out << box->text().trimmed();
        return out;
    }
    void typeInto(QLineEdit *box, const char *text)
    {
        clickAt(box, box->rect().center());
        // Home, Shift+End and Delete empty the box by keyboard. No Tab follows, so the last box
        // typed into still has the focus when save() is called.
        pressKey(form_, Qt::Key_Home);
        pressKey(form_, Qt::Key_End, Qt::ShiftModifier);
        pressKey(form_, Qt::Key_Delete);
        typeText(form_, QString::fromUtf8(text));
    }
    void save()
    {
        // Page Down saves the row. Reaching edit mode "N" is the sign that it went through; after
        // two seconds without it the test fails and prints the messages shown.
        pressKey(form_, Qt::Key_PageDown);
        ASSERT_TRUE(QTest::qWaitFor([this] { return form_->editmode() == u"N"; }, 2000))
            << ui_.messages().join(u'|').toStdString();
    }
    static QString partner(int id, const char *columns)
    {
        const QList<QStringList> found =
            rows(QStringLiteral("select %1 from partner where partnerid = %2").arg(QString::fromLatin1(columns)).arg(id));
        return found.isEmpty() ? QStringLiteral("<none>") : found.first().join(u'|');
    }

    cim_form *form_ = nullptr;
};

TEST_F(AddressSet, TheBoxesShowTheAddressOfTheRowShown)
{
    EXPECT_EQ(address(), (QStringList{QStringLiteral("Piac utca"), QStringLiteral("2"), {}, {}, {}, {}, {}}));
    form_->next_row();
    form_->next_row();
    EXPECT_EQ(address(), (QStringList{QStringLiteral("Király utca"), QStringLiteral("4"), {}, {}, {},
                                      QStringLiteral("4"), QStringLiteral("4")}))
        << "the third partner's";
    EXPECT_FALSE(form_->cim->hsz->isEnabled()) << "browsing";
    EXPECT_TRUE(ui_.messages().isEmpty()) << ui_.messages().join(u'|').toStdString();
}

TEST_F(AddressSet, AChangedAddressIsSavedAndLoggedWithItsRowAndAnUndoneOneIsNot)
{
    // The first edit is undone and must leave no trace. The log query further down would show a
    // third row if the 99 had been recorded.
    ASSERT_TRUE(form_->modify_row());
    typeInto(form_->cim->hsz, "99");
    form_->edit_undo();
    EXPECT_EQ(address().at(1), QStringLiteral("2")) << "the row as it was";

    ASSERT_TRUE(form_->modify_row());
    typeInto(form_->cim->hsz, "12");
    typeInto(form_->cim->ajto, "b");
    EXPECT_EQ(form_->cim->ajto->text().trimmed(), QStringLiteral("B")) << "the door's mask";
    save();
    EXPECT_EQ(partner(1, "hsz, ajto, nev"), QStringLiteral("12|B|Nagy Anna"));
    EXPECT_EQ(form_->list()->value(QStringLiteral("hsz"))->text().trimmed(), QStringLiteral("12"));
    EXPECT_EQ(address().at(1), QStringLiteral("12")) << "the row as read back";
    // Sorted by the log's own id, so the changes come in the order they were written: hsz with its
    // old "2", then ajto, which was empty before.
    EXPECT_EQ(rows(QStringLiteral("select m.field_name, s.regitartal from historys s join mlt m on m.sltid = s.mltid"
                                  " order by s.historysid")),
              (QList<QStringList>{{QStringLiteral("hsz"), QStringLiteral("2")}, {QStringLiteral("ajto"), QString()}}))
        << "the old values in the change log";
    EXPECT_TRUE(ui_.messages().isEmpty()) << ui_.messages().join(u'|').toStdString();
}

TEST_F(AddressSet, ANewRowStartsWithoutAnAddressAndIsInsertedWithItsOwn)
{
    // The form still holds the first partner's address at this moment, so seven empty values show
    // that the block was cleared for the new row.
    ASSERT_TRUE(form_->insert_row());
    EXPECT_EQ(address(), (QStringList{{}, {}, {}, {}, {}, {}, {}})) << "nothing of the row shown before";
    typeInto(form_->kod, "UJ01");
    typeInto(form_->nev, "Új Elek");
    typeInto(form_->cim->hsz, "7");
    typeInto(form_->cim->emelet, "3");
    save();
    // Without a street the link is stored as NULL, which rows() returns as the text ".NULL.", and
    // not as 0 or an empty value.
    EXPECT_EQ(rows(QStringLiteral("select hsz, emelet, utcaid from partner where kod = 'UJ01'")),
              (QList<QStringList>{{QStringLiteral("7"), QStringLiteral("3"), QStringLiteral(".NULL.")}}))
        << "no street given";
    EXPECT_EQ(address(), (QStringList{{}, QStringLiteral("7"), {}, {}, {}, QStringLiteral("3"), {}}));
    EXPECT_TRUE(ui_.messages().isEmpty()) << ui_.messages().join(u'|').toStdString();
}

}  // namespace
}  // namespace tav
