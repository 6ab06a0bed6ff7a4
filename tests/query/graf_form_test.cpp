/*
 * Drives the chart form with real mouse clicks over a throw-away SQLite database and checks both
 * what it draws and what it writes back to `ebgrafik`. A test inserts its charts first, then opens
 * the form, clicks, and reads the outcome from the form's widgets or straight from the database
 * file. The fixture keeps one form at a time and one process-wide set of public variables, current
 * folder and connection, which have to be put back afterwards. Dates depend on a fixed clock, so
 * the expected ranges do not move.
 */
#include "db/test_database.h"
#include "demo/demo_folder.h"
#include "foundation/a_date.h"
#include "foundation/sql_connection.h"
#include "platform/chart/chart_view.h"
#include "platform/qt_app.h"
#include "platform/rows/data_scope.h"
#include "platform/rows/result_set.h"
#include "platform/state/clock.h"
#include "platform/state/public_variables.h"
#include "platform/ui/scripted_ui_host.h"
#include "query/graf_form.h"
#include "query/row_access.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QAbstractAxis>
#include <QChart>
#include <QLegend>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <sqlite3.h>

namespace tav {
namespace {

// A chart form over the demo schema in a database of the test's own, through
// the real SQLite ODBC driver, for the running program 7.
class ChartForm : public ::testing::Test {
protected:
    // The tables have to exist before the connection is opened and the form loads, and the public
    // variables are copied before anything here changes them, so that TearDown can restore them
    // whole.
    void SetUp() override
    {
        test::qtApp();
        ASSERT_TRUE(work_.isValid());
        database_.sqlite(demo::demoSchemaSql());
        // The rows are chosen for two tests: the one of 2025-12-31 falls outside the default date
        // range, and Alfa has two months against Béta's one, which leaves gaps in a cross table.
        database_.sqlite(QStringLiteral("insert into ceg (cegnev) values ('Minta Kft.');"
                                        "create table forgalom (kelt date, partner varchar(20), osszeg decimal(12,2));"
                                        "insert into forgalom values ('2026-01-10', 'Alfa', 1234567), "
                                        "('2026-02-10', 'Béta', 10), ('2025-12-31', 'Alfa', 99);"));
        // `tpath` below is the relative "Common/", so it resolves against the current folder;
        // moving into the temporary one keeps written files out of the folder the tests were
        // started from.
        previousFolder_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(work_.path()));
        saved_ = publicVariables();
        ASSERT_TRUE(openServerConnection(database_.dataSource()).ok());
        publicVariables().useridm = 1;
        publicVariables().prgid = 7;
        publicVariables().tpath = QStringLiteral("Common/");
        QDir(work_.path()).mkpath(QStringLiteral("Common"));
    }
    // The form goes first, while its connection and public variables still exist. The folder is
    // switched back before the fixture's members are destroyed, because Windows cannot remove a
    // directory that is some process's current one.
    void TearDown() override
    {
        form_.reset();
        sql_disconnect();
        publicVariables() = saved_;
        QDir::setCurrent(previousFolder_);
    }

    // A chart of program 7; returns its id.
    int addChart(const char *title, const char *sql, const char *columns = "Partner,Összeg", int type = 51,
                 bool dates = false, bool choice = false, bool cross = false)
    {
        // The statement sits inside an SQL literal, so its quotes are doubled: strftime('%m',
        // kelt) is stored from strftime(''%m'', kelt). One arg call fills %1 to %3 together; the
        // single calls after it then each take the lowest placeholder left, %4 for the type up to
        // %7 for `cross`. A statement holding a percent sign followed by a digit would be caught
        // by those later calls.
        database_.sqlite(QStringLiteral("insert into ebgrafik (cim, programok, sqlkod, fejlec, graf_type, keltkell, "
                                        "dijzkell, need_cross, sor_oszlop, mtitlex) values ('%1', '7', '%2', '%3', %4, "
                                        "%5, %6, %7, 0, 'Partnerek <<ceg.cegnev>>')")
                             .arg(QString::fromUtf8(title), QString::fromUtf8(sql).replace(QLatin1Char('\''), QStringLiteral("''")),
                                  QString::fromUtf8(columns))
                             .arg(type)
                             .arg(dates ? 1 : 0)
                             .arg(choice ? 1 : 0)
                             .arg(cross ? 1 : 0));
        // The id is counted, not read back, so it presumes that `grafid` numbers the inserts from
        // 1 and does not reuse numbers after a delete. The test that empties `ebgrafik` between
        // its cases expects 1, 2 and 3.
        return ++charts_;
    }

    // Destroys the former form before creating the next, so a pointer from an earlier call dangles
    // afterwards. The result is owned by `form_` and is null when the form declines to open;
    // callers have to check it.
    graf_form *open()
    {
        form_.reset();
        form_.reset(a_form::create(new graf_form({}, nullptr)));
        if (form_) {
            form_->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        }
        return form_.get();
    }

    // Reads one column through a separate SQLite handle on the file, so it shows what has really
    // reached the database and not what the form holds in memory. A NULL and a missing row both
    // come back as an empty string.
    QString stored(int grafid, const char *column) const
    {
        sqlite3 *db = nullptr;
        sqlite3_open(database_.file().toUtf8().constData(), &db);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, QStringLiteral("select %1 from ebgrafik where grafid = %2").arg(QString::fromLatin1(column)).arg(grafid).toUtf8().constData(), -1, &st, nullptr);
        QString value;
        // The text SQLite returns is valid only until the statement is finalized, so it is copied
        // into a QString here.
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        // The statement has to be finalized before the close, since sqlite3_close refuses a
        // connection that still has one open.
        sqlite3_finalize(st);
        sqlite3_close(db);
        return value;
    }

    db::test::TestDatabase database_;
    QTemporaryDir work_;
    QString previousFolder_;
    PublicVariables saved_;
    ScriptedUiHost ui_;
    // Declared after `ui_`, which it refers to: members are destroyed in reverse order, so the
    // scope ends while the host still exists.
    ScopedUiHost scopedUi_{ui_};
    // Today is 15 March 2026 for the form, which makes its default range 1 January to 15 March.
    TestClock clock_{QDateTime(QDate(2026, 3, 15), QTime(9, 30))};
    std::unique_ptr<graf_form> form_;
    int charts_ = 0;
};

// With no chart to collect, a click must be harmless: the chart area may be null or merely hidden,
// and no message may appear.
TEST_F(ChartForm, AProgramWithoutChartsOpensEmptyAndDrawsNothing)
{
    graf_form *form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->grafLista->count(), 0);
    QTest::mouseClick(form->levalogatGomb, Qt::LeftButton);
    EXPECT_TRUE(!form->chartArea() || !form->chartArea()->isVisible());
    EXPECT_TRUE(ui_.messages().isEmpty());
}

// The table is dropped after SetUp has connected, so it is the form's own loading that fails; the
// user gets a message and the caller a null pointer.
TEST_F(ChartForm, NoFormWhenTheFirmTableCannotBeServed)
{
    database_.sqlite(QStringLiteral("drop table ceg;"));
    EXPECT_EQ(open(), nullptr);
    EXPECT_FALSE(ui_.messages().isEmpty());
}

TEST_F(ChartForm, CollectionWritesTheDataTextStoresItAndTheDateRange)
{
    // The names ?kelt1 and ?kelt2 are filled from the form's two date boxes. The default range
    // leaves out the row of 2025-12-31, so two of the three rows are collected.
    const int id = addChart("Forgalom", "select partner, kelt, osszeg from forgalom where kelt between ?kelt1 and ?kelt2 order by kelt",
                            "A,B", 51, true);
    graf_form *form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->kelt1->isVisible());
    EXPECT_EQ(form->kelt1->value(), Date::fromYmd(2026, 1, 1));
    EXPECT_EQ(form->kelt2->value(), Date::fromYmd(2026, 3, 15));
    QTest::mouseClick(form->levalogatGomb, Qt::LeftButton);
    ASSERT_NE(form->chartArea(), nullptr);
    EXPECT_TRUE(form->chartArea()->isVisible());
    EXPECT_TRUE(form->nyomtat->isEnabled());
    // Text as stored with its trailing blanks, dates yyyy.mm.dd, numbers in groups of three.
    const QString text = stored(id, "last_ered");
    const QString alfa = QStringLiteral("Alfa").leftJustified(20);
    const QString beta = QStringLiteral("Béta").leftJustified(20);
    // The first line takes the headings as given, two names although the rows have three columns.
    // Each number is right-aligned in 11 characters: 1 234 567 takes nine and gets two blanks
    // before it, 10 gets nine.
    EXPECT_EQ(text, QStringLiteral("A\tB\r\n%1\t2026.01.10\t  1 234 567\r\n%2\t2026.02.10\t         10\r\n").arg(alfa, beta));
    EXPECT_FALSE(stored(id, "last_leker").isEmpty());
    EXPECT_TRUE(stored(id, "last_kelt1").startsWith(QStringLiteral("2026-01-01")));
    // "Adatsor-oszlop" starts ticked: a series per row.
    EXPECT_EQ(form->chartArea()->seriesNames(), (QStringList{QStringLiteral("Alfa"), QStringLiteral("Béta")}));
    EXPECT_NE(form->chartArea()->chart()->axes().value(0), nullptr);
    // The chart server's font sizes: legend and tick labels 8, the category title 10, the value title 8.
    QChart *drawn = form->chartArea()->chart();
    EXPECT_EQ(drawn->legend()->font().pointSizeF(), 8);
    for (QAbstractAxis *axis : drawn->axes()) {
        EXPECT_EQ(axis->labelsFont().pointSizeF(), 8);
        EXPECT_EQ(axis->titleFont().pointSizeF(), axis->orientation() == Qt::Horizontal ? 10 : 8);
    }

    // The next opening shows the stored chart at once.
    form = open();
    ASSERT_NE(form->chartArea(), nullptr);
    EXPECT_TRUE(form->chartArea()->isVisible());
    EXPECT_EQ(form->chartArea()->categories().size(), 2);
    const auto grafikon = form->dataScope().set(QStringLiteral("grafikon"));
    EXPECT_EQ(rows::raw(*grafikon, "last_ered"), text);
    const auto store = form->dataScope().set(QStringLiteral("graftmp"));
    ASSERT_EQ(store->recCount(), 1);
    // The hex escape ends at P, which is not a hex digit, so this is the byte 0x89 followed by
    // PNG, the beginning of a PNG file.
    EXPECT_TRUE(store->value(0).bytes().startsWith("\x89PNG"));
}

TEST_F(ChartForm, AFailedOrEmptyCollectionKeepsTheStoredResultAndDisablesPrinting)
{
    // `message` is the expected beginning of the last message; null means that no message may
    // appear.
    struct Case {
        const char *what;
        const char *sql;
        const char *message;
    };
    for (const Case &c : {Case{"empty statement", "", nullptr},
                          Case{"failing statement", "select nincs from sehol", "Hiba a "},
                          Case{"no rows", "select partner, osszeg from forgalom where 1 = 0", "Nem találtam rekordot."}}) {
        SCOPED_TRACE(c.what);
        // Each case needs to be the only chart, so that opening the form lands on it.
        database_.sqlite(QStringLiteral("delete from ebgrafik;"));
        const int id = addChart("Forgalom", c.sql);
        // An earlier result is planted so that there is something to lose: a failed collection
        // must not overwrite it.
        database_.sqlite(QStringLiteral("update ebgrafik set last_ered = 'régi', last_leker = '2026-01-01 10:00:00' where grafid = %1;").arg(id));
        graf_form *form = open();
        ASSERT_NE(form, nullptr);
        // Drops whatever was reported while opening, so the checks see the messages of the click
        // alone.
        ui_.clear();
        QTest::mouseClick(form->levalogatGomb, Qt::LeftButton);
        EXPECT_FALSE(form->nyomtat->isEnabled());
        EXPECT_EQ(stored(id, "last_ered"), QStringLiteral("régi"));
        if (c.message)
            EXPECT_TRUE(!ui_.messages().isEmpty() && ui_.messages().last().startsWith(QString::fromUtf8(c.message)))
                << ui_.messages().join(QLatin1Char('|')).toStdString();
        else
            EXPECT_TRUE(ui_.messages().isEmpty());
    }
}

TEST_F(ChartForm, CrossTabulatedChartPivotsThroughTheSharedRoutine)
{
    const int id = addChart("Havi", "select partner, strftime('%m', kelt) as ho, osszeg from forgalom", "Partner,01,02,12",
                            51, false, false, true);
    graf_form *form = open();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->levalogatGomb, Qt::LeftButton);
    // Alfa has January and December, Béta only February. A month without a row stays an empty
    // cell, not a zero, and the tabs keep the remaining cells under their headings. There is no
    // date condition here, so the 99 of 2025 counts too.
    EXPECT_EQ(stored(id, "last_ered"), QStringLiteral("Partner\t01\t02\t12\r\n%1\t  1 234 567\t\t         99\r\n%2\t\t         10\t\r\n")
                                           .arg(QStringLiteral("Alfa").leftJustified(20), QStringLiteral("Béta").leftJustified(20)));
}

// The chart is stored with type 99 of group 6. Clicking a group button picks that group's default,
// 54 for group 2 and 69 for group 1, and once data has been collected the change redraws the chart
// without another collection.
TEST_F(ChartForm, TypesShowTheirCaptionAndGroupsTheirDefault)
{
    addChart("Kúpok", "select partner, osszeg from forgalom", "P,Ö", 99);
    graf_form *form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->tipusLista->currentText(), QStringLiteral("Kúp -csoportosított"));
    EXPECT_EQ(form->currentType().group, 6);
    QTest::mouseClick(form->csoportok->button(2), Qt::LeftButton);
    EXPECT_EQ(form->currentType().number, 54);
    EXPECT_EQ(form->tipusLista->currentText(), QStringLiteral("Oszlop -csoportosított 3D"));
    QTest::mouseClick(form->levalogatGomb, Qt::LeftButton);
    EXPECT_EQ(form->chartArea()->drawnKind(), ChartView::Kind::Bars);
    QTest::mouseClick(form->csoportok->button(1), Qt::LeftButton);
    EXPECT_EQ(form->currentType().number, 69);
    EXPECT_EQ(form->chartArea()->drawnKind(), ChartView::Kind::ExplodedPie);
}

// B is inserted first but A comes up first, so the list goes by title. An arrow pressed at either
// end leaves the index where it is, 0 or 1, instead of wrapping round. The date boxes follow the
// chart's `dates` flag and `szuroLista` its `choice` flag.
TEST_F(ChartForm, ArrowsStopAtTheEndsAndEachChartShowsItsInputs)
{
    addChart("B választós", "select partner, osszeg from forgalom", "P,Ö", 51, false, true);
    addChart("A keltezett", "select partner, osszeg from forgalom", "P,Ö", 51, true);
    graf_form *form = open();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->chartCount(), 2);
    EXPECT_EQ(form->grafLista->currentText(), QStringLiteral("A keltezett"));
    EXPECT_TRUE(form->kelt1->isVisible());
    EXPECT_FALSE(form->szuroLista->isVisible());
    QTest::mouseClick(form->vissza, Qt::LeftButton);
    EXPECT_EQ(form->currentChart(), 0);
    QTest::mouseClick(form->elore, Qt::LeftButton);
    EXPECT_EQ(form->grafLista->currentText(), QStringLiteral("B választós"));
    EXPECT_FALSE(form->kelt1->isVisible());
    EXPECT_TRUE(form->szuroLista->isVisible());
    QTest::mouseClick(form->elore, Qt::LeftButton);
    EXPECT_EQ(form->currentChart(), 1);
}

}  // namespace
}  // namespace tav
