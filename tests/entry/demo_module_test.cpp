#include "demo_module/demo_forms.h"
#include "entry_fixture.h"
#include "foundation/base_controls.h"
#include "foundation/class_registry.h"
#include "foundation/form_windows.h"
#include "maintenance/maintenance_forms.h"
#include "platform/rows/data_scope.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace tav {
namespace {

// The demo module's window on the demo database, a clerk with the rights of
// both forms logged in, the booking year 2026.
class DemoModule : public test::EntryFormTest {
protected:
    void SetUp() override
    {
        EntryFormTest::SetUp();
        sql(demo::demoDataSql());
        PublicVariables &pv = publicVariables();
        pv.useridm = 2;
        pv.fkodjog = QString(2, QChar(1));
        // As the module registers them at its start; the state guard takes them away after each test.
        demo_module::registerDemoForms();
        window_ = std::make_unique<demo_module::DemoWindow>(QStringLiteral("DEMO,Minta Márta,***"));
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    void TearDown() override
    {
        EntryFormTest::TearDown();
        window_.reset();
        setFormArea(nullptr);
    }
    // Chooses `item` of the window's menus with the mouse.
    void choose(QAction *item)
    {
        QMenuBar *bar = window_->menuBar();
        QAction *menuAction = nullptr;
        for (QAction *candidate : bar->actions())
            if (candidate->menu() && candidate->menu()->actions().contains(item))
                menuAction = candidate;
        ASSERT_TRUE(menuAction);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menuAction).center());
        QMenu *menu = menuAction->menu();
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    }
    a_forms *openForm(const char *name) const
    {
        for (a_form *form : a_form::openForms())
            if (form->objectName() == QLatin1String(name))
                return qobject_cast<a_forms *>(form);
        return nullptr;
    }
    static QString shown(a_forms *form, const char *source)
    {
        for (bound_control *control : boundControls(form))
            if (control->controlSource() == QLatin1String(source))
                return dynamic_cast<QLineEdit *>(control)->text();
        return QStringLiteral("<none>");
    }
    std::unique_ptr<demo_module::DemoWindow> window_;
};

TEST_F(DemoModule, ANewUserSeesTheFirstPartnerAndReopeningReturnsToThePlace)
{
    choose(window_->partnerekAction());
    a_forms *form = openForm("partnerek");
    ASSERT_TRUE(form) << ui_.messages().join(u'|').toStdString();
    EXPECT_EQ(form->list()->recCount(), 200);
    EXPECT_EQ(shown(form, "t.nev"), QStringLiteral("Nagy Anna"));
    EXPECT_EQ(shown(form, "t.varosnev"), QStringLiteral("Debrecen")) << "the town through the link";
    EXPECT_EQ(shown(form, "t.hitelkeret"), QStringLiteral("370000.00"));

    form->list()->go(5);
    form->one_row_in();
    form->parentWidget()->move(60, 40);
    form->parentWidget()->close();
    ASSERT_TRUE(QTest::qWaitFor([this] { return openForm("partnerek") == nullptr; }));

    choose(window_->partnerekAction());
    form = openForm("partnerek");
    ASSERT_TRUE(form);
    EXPECT_EQ(shown(form, "t.nev"), QStringLiteral("Nagy Erzsébet"));
    EXPECT_EQ(form->parentWidget()->pos(), QPoint(60, 40));
    EXPECT_TRUE(ui_.messages().isEmpty()) << ui_.messages().join(u'|').toStdString();
}

TEST_F(DemoModule, ThePettyCashShowsTheBookingYearsSlips)
{
    choose(window_->penztarAction());
    a_forms *form = openForm("penztar");
    ASSERT_TRUE(form) << ui_.messages().join(u'|').toStdString();
    EXPECT_EQ(form->sql_tabla, QStringLiteral("vw_PENZTAR2026"));
    EXPECT_EQ(form->list()->recCount(), 30) << "the slip of 2025 stays out";
    EXPECT_EQ(shown(form, "t.bizszam"), QStringLiteral("P26-0001"));
    EXPECT_EQ(shown(form, "t.nev"), QStringLiteral("Nagy Hajnalka")) << "the partner through the link";

    // Choosing it again brings the open form to the front instead of a second one.
    choose(window_->penztarAction());
    int open = 0;
    for (a_form *f : a_form::openForms())
        open += f->objectName() == u"penztar";
    EXPECT_EQ(open, 1);
}

TEST_F(DemoModule, WithoutTheRightTheFormDoesNotOpen)
{
    publicVariables().fkodjog = QString(2, QChar(0));
    choose(window_->partnerekAction());
    EXPECT_FALSE(openForm("partnerek"));
    EXPECT_EQ(ui_.messages(), QStringList{QStringLiteral("Nincs joga a belépéshez!")});
}

TEST_F(DemoModule, TheFtpTestWithoutAHostSaysThereIsNoConnection)
{
    registerMaintenanceForms();
    // The dialog connects on its own, to the data source of the login.
    publicVariables().connection_name = database_.dataSource();
    choose(window_->ftpTesztAction());
    a_form *dialog = nullptr;
    for (a_form *form : a_form::openForms())
        if (form->objectName() == u"ftp_teszt")
            dialog = form;
    ASSERT_TRUE(dialog) << ui_.messages().join(u'|').toStdString();
    auto *start = dialog->findChild<QPushButton *>();
    ASSERT_TRUE(start);
    ASSERT_EQ(start->text(), QStringLiteral("Indítás"));
    QTest::mouseClick(start, Qt::LeftButton);
    auto *box = dialog->findChild<QPlainTextEdit *>();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->toPlainText().startsWith(QStringLiteral("Nincs kapcsolat az FTP -re "))) << box->toPlainText().toStdString();
    dialog->close();
}

}  // namespace
}  // namespace tav
