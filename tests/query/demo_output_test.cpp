// The demo module's menu "Kimutatások" on the demo database: each item
// opens its dialog or form on the demo's data, chosen with the mouse.

#include "../foundation/form_fixture.h"
#include "db/test_database.h"
#include "demo/demo_folder.h"
#include "demo/demo_reports.h"
#include "demo_module/demo_output.h"
#include "foundation/call_sql.h"
#include "foundation/class_registry.h"
#include "foundation/local_cache.h"
#include "foundation/sql_connection.h"
#include "platform/rows/data_scope.h"
#include "platform/state/clock.h"
#include "query/graf_form.h"
#include "query/lista_out.h"
#include "query/output.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QToolButton>
#include <QMenuBar>
#include <QTest>

namespace tav {
namespace {

// Builds the chain behind the menu: demo tables and report archives in SQLite, the connection,
// ebriport read through it, the demo files and the window. The order matters: the archives are
// inserted before susex() reads ebriport, which in turn needs the open connection. A failed ASSERT
// ends SetUp() early; the test body is then skipped, but TearDown() still runs.
class DemoOutputMenu : public testing::FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        // The registry is one instance for the whole process. Its state is taken before the output
        // forms are added, so that TearDown() can put it back for later tests.
        registrations_ = ClassRegistry::instance().registrations();
        demo_module::registerOutputForms();
        database_.sqlite(demo::demoSchemaSql());
        database_.sqlite(demo::demoDataSql());
        // The archives are binary, so they go in as blob literals, X'..' with two hex digits for
        // each byte.
        for (const QString &name : demo::demoReportNames())
            database_.sqlite(QStringLiteral("insert into ebriport (riportnev, frx) values ('%1', X'%2');")
                                 .arg(name, QString::fromLatin1(demo::demoReportArchive(name).value().toHex())));
        ASSERT_TRUE(openServerConnection(database_.dataSource()).ok());
        ASSERT_TRUE(susex(QStringLiteral("ebriport")));
        ASSERT_TRUE(demo::writeDemoFiles(folder()).ok());
        publicVariables().prgid = 7;
        demo_module::setDataPath();
        window_ = std::make_unique<QMainWindow>();
        demo_module::addOutputMenu(*window_);
        window_->resize(700, 400);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    void TearDown() override
    {
        for (a_form *form : a_form::openForms())
            form->release();
        // Forms left open, such as the chart form, are released above; the window goes next and
        // the connection after it. reset() also accepts the null pointer left when SetUp() ended
        // early.
        window_.reset();
        DataScope::global()->close(QStringLiteral("ebriport_"));
        sql_disconnect();
        ClassRegistry::instance().restore(registrations_);
        FormTest::TearDown();
    }
    // Opens "Kimutatások" with a click and clicks item `text`.
    void choose(const QString &text)
    {
        QMenuBar *bar = window_->menuBar();
        // value(0) gives null on an empty bar. The ASSERT then leaves just this helper, and the
        // calling test goes on with the failure recorded.
        QAction *title = bar->actions().value(0);
        ASSERT_NE(title, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
        QMenu *menu = title->menu();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        for (QAction *item : menu->actions())
            if (item->text() == text) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
                return;
            }
        ADD_FAILURE() << "no item " << text.toStdString();
    }

    QHash<QString, FormFactory> registrations_;
    db::test::TestDatabase database_;
    std::unique_ptr<QMainWindow> window_;
};

TEST_F(DemoOutputMenu, KimenetOpensTheOutputDialogOnThePartnersWithTheirTemplate)
{
    QString title;
    int kind = 0;
    int partners = 0;
    // Registered before the click, since a modal dialog can hold the click until it closes. The
    // title is taken before the cast, so a window of another type shows up in the comparison, and
    // the rest is read before release().
    test::whenModalShown([&](QWidget *w) {
        title = w->windowTitle();
        if (auto *dialog = qobject_cast<output *>(w)) {
            kind = dialog->fajta->checkedId();
            partners = dialog->dataScope().set(QStringLiteral("q1"))->recCount();
            dialog->release();
        }
    });
    choose(QStringLiteral("Kimenet"));
    EXPECT_TRUE(test::processEventsUntil([&] { return !title.isEmpty(); }));
    EXPECT_EQ(title, QStringLiteral("Kimenet vezérlő"));
    EXPECT_EQ(kind, 1) << "a named template preselects the report";
    EXPECT_EQ(partners, 2200);
    EXPECT_TRUE(QFileInfo::exists(QDir(folder()).filePath(QStringLiteral("partner.frx")))) << "fetched from ebriport";
}

TEST_F(DemoOutputMenu, ListPrintingOpensTheDemoListWithThePrinterMarks)
{
    QString file;
    test::whenModalShown([&](QWidget *w) {
        auto *dialog = qobject_cast<lista_out *>(w);
        // A window of another type leaves its title here, so the comparison fails with a name to
        // go by and the wait below still ends.
        file = dialog ? dialog->fileBox->text() : w->windowTitle();
        if (dialog)
            dialog->release();
    });
    choose(QStringLiteral("Lista nyomtatása"));
    EXPECT_TRUE(test::processEventsUntil([&] { return !file.isEmpty(); }));
    EXPECT_EQ(file, QStringLiteral("demo.lst"));
    EXPECT_EQ(publicVariables().tc_condensed.value_or(QString()), QStringLiteral("<S>"));
    EXPECT_EQ(publicVariables().datapath.value_or(QString()), folder());
}

TEST_F(DemoOutputMenu, ChartsOpenWithTheDemoChartsAndTheTownsToChooseFrom)
{
    // The date range runs from January 1 to today: the demo invoices are of 2026.
    TestClock clock(QDateTime(QDate(2026, 12, 31), QTime(12, 0)));
    choose(QStringLiteral("Grafikonok"));
    graf_form *form = nullptr;
    // The form is looked for among the open ones while events run. After a pass without a match
    // form is null, and the ASSERT below stops the test before it is used.
    EXPECT_TRUE(test::processEventsUntil([&] {
        for (a_form *open : a_form::openForms())
            if ((form = qobject_cast<graf_form *>(open)))
                return true;
        return false;
    }));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->chartCount(), 3);
    const auto szuro = form->dataScope().set(QStringLiteral("szuro"));
    ASSERT_TRUE(szuro);
    EXPECT_GT(szuro->recCount(), 2);

    // Each demo chart collects from the demo invoices through the SQLite dialect.
    QTest::mouseClick(form->vissza, Qt::LeftButton);
    // The click on elore at the end of a round moves to the next chart, and the trace names the
    // current one in a failure.
    for (int chart = 0; chart < form->chartCount(); ++chart) {
        SCOPED_TRACE(form->grafLista->currentText().toStdString());
        // A chart that shows the filter list gets a choice by keyboard before it collects.
        if (form->szuroLista->isVisible()) {
            form->szuroLista->setFocus();
            QTest::keyClick(form->szuroLista, Qt::Key_Down);
        }
        // Cleared in each round, so that a message belongs to the chart just collected.
        ui_.clear();
        QTest::mouseClick(form->levalogatGomb, Qt::LeftButton);
        EXPECT_TRUE(ui_.messages().isEmpty()) << ui_.messages().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(form->nyomtat->isEnabled());
        QTest::mouseClick(form->elore, Qt::LeftButton);
    }
}

}  // namespace
}  // namespace tav
