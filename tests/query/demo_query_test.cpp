// The query builder as a new user meets it: the demo database through the
// real SQLite ODBC driver, its dictionary and report formats, the builder
// created by name and driven by clicks and keys, the prompt and the output
// dialog answered as they come up, the report read back from the PDF.
#include "when_shown.h"

#include "../report/tool_output.h"

#include "demo/demo_folder.h"
#include "demo_module/demo_forms.h"
#include "demo/demo_report_formats.h"
#include "foundation/a_form.h"
#include "entry/a_comker.h"
#include "foundation/a_grid.h"
#include "foundation/base_controls.h"
#include "foundation/call_sql.h"
#include "foundation/class_registry.h"
#include "foundation/form_windows.h"
#include "foundation/local_cache.h"
#include "foundation/sql_fixture.h"
#include "foundation/user_events.h"
#include "foundation/user_input.h"
#include "platform/chart/chart_view.h"
#include "platform/qt_app.h"
#include "platform/rows/data_scope.h"
#include "query/calcul.h"
#include "query/field_choi.h"
#include "query/groups.h"
#include "query/last_filt.h"
#include "query/leker.h"
#include "query/option_group.h"
#include "query/output.h"
#include "query/printwhen.h"
#include "query/properties.h"
#include "query/query_forms.h"
#include "query/query_list.h"
#include "query/row_access.h"
#include "query/szur.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHash>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <functional>

#include <algorithm>
#include <map>
#include <set>

namespace tav::test {
namespace {

using tav::testing::clickAt;

// No program is associated with any file while it lives, so that an output
// opened "with its program" starts nothing on the test machine.
class NoDesktopPrograms {
public:
    NoDesktopPrograms()
    {
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
            saved_.emplace_back(name, qgetenv(name));
            qputenv(name, QFile::encodeName(empty_.path()));
        }
    }
    ~NoDesktopPrograms()
    {
        for (const auto &[name, value] : saved_)
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
    }

private:
    QTemporaryDir empty_;
    std::vector<std::pair<const char *, QByteArray>> saved_;
};

// The PDF's text laid out as on the page, so that a row's cells share a line.
QString pdfLayoutText(const QString &pdf)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    pdftotext.waitForFinished();
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

class DemoQuery : public SqlFixture {
protected:
    void SetUp() override
    {
        qtApp();
        saved_ = publicVariables();
        SqlFixture::SetUp();
        database_.sqlite(demo::demoSchemaSql());
        database_.sqlite(demo::demoDataSql());
        ASSERT_TRUE(demo::writeReportFormats(work_.path()).ok());
        QDir(work_.path()).mkdir(QStringLiteral("Common"));
        // The stored reports as the main menu's refresh leaves them in the cache.
        const SqlCaller caller{&scope_, nullptr};
        ASSERT_TRUE(susex(caller, QStringLiteral("ebriport")));
        ASSERT_TRUE(susex(caller, QStringLiteral("uriport")));
        registerQueryForms();
        publicVariables().useridm = 1;
        host_.clear();
    }
    void TearDown() override
    {
        delete form_;
        SqlFixture::TearDown();
        publicVariables() = saved_;
    }

    leker *open(const FormArguments &arguments)
    {
        delete form_;
        form_ = static_cast<leker *>(createForm(QStringLiteral("leker"), arguments));
        if (form_) {
            form_->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(form_));
        }
        return form_;
    }
    int field(const char *table, const char *name)
    {
        ResultSet &k = *form_->builder().set(QStringLiteral("kivmezo"));
        for (int recno = 1; recno <= k.recCount(); ++recno) {
            k.go(recno);
            if (!k.isDeleted() && rows::same(rows::text(k, "strunev"), QString::fromLatin1(table))
                && rows::same(rows::text(k, "field_name"), QString::fromLatin1(name)))
                return recno;
        }
        ADD_FAILURE() << "no field " << table << "." << name;
        return 0;
    }
    void choose(const char *table, const char *name)
    {
        field_grid *grid = form_->mezok->grid;
        tav::testing::doubleClickAt(grid->viewport(), grid->captionCell(field(table, name)).center());
    }
    void page(int index)
    {
        QTabBar *tabs = form_->lapok->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }
    // "Legyűjt": the prompt answered with `from` (none expected when it is
    // empty), the output dialog answered with `kind` and, when given, `destination`.
    void collect(const QString &from, int kind, int destination = 0)
    {
        NoDesktopPrograms desktop;
        WhenShown prompt("last_filt", [from](QWidget *window) {
            auto *dialog = static_cast<last_filt *>(window);
            QLineEdit *value = dialog->promptRows().value(0)->value();
            clickAt(value, Qt::LeftButton);
            QTest::keyClick(value, Qt::Key_A, Qt::ControlModifier);
            tav::testing::typeText(value, from);
            for (QPushButton *button : dialog->findChildren<QPushButton *>())
                if (button->text() == QLatin1String("Rendben"))
                    clickAt(button, Qt::LeftButton);
        });
        WhenShown answered("output", [kind, destination](QWidget *window) {
            QPointer<output> dialog = static_cast<output *>(window);
            clickAt(dialog->fajta->button(kind), Qt::LeftButton, QPoint(8, 12));
            if (destination > 0)
                clickAt(dialog->hova->button(destination), Qt::LeftButton, QPoint(8, 12));
            clickAt(dialog->rendben, Qt::LeftButton);
            if (dialog)
                dialog->release();
        });
        clickAt(form_->legyujt, Qt::LeftButton);
        EXPECT_EQ(prompt.happened(), !from.isEmpty());
        EXPECT_TRUE(answered.happened());
    }
    // "Legyűjt" sent to PDF. The PDF's text; '' when no PDF came.
    QString collectToPdf(const QString &from)
    {
        for (const QFileInfo &old : QDir(work_.path()).entryInfoList({QStringLiteral("*.pdf")}))
            QFile::remove(old.filePath());
        collect(from, 6);
        const QFileInfoList pdfs = QDir(work_.path()).entryInfoList({QStringLiteral("*.pdf")});
        return pdfs.isEmpty() ? QString() : pdfLayoutText(pdfs.first().filePath());
    }
    // "Legyűjt" sent to a formatted workbook, read back; empty when none came.
    QJsonObject collectToWorkbook()
    {
        const QString file = work_.filePath(QStringLiteral("report1.xlsx"));
        QFile::remove(file);
        collect(QString(), 4, 1);
        return QFileInfo::exists(file) ? readWorkbook(file) : QJsonObject();
    }
    // Each partner's turnover from `from` on, as the database sums it: "name|sum".
    QStringList partnerSums(const char *from)
    {
        QStringList out;
        const QString sql = QStringLiteral(
            "select p.nev as nev, printf('%.2f', sum(s.osszeg)) as osszeg from szamla s "
            "join partner p on p.partnerid = s.partnerid where s.datum >= '%1' group by p.nev order by p.nev").arg(QLatin1String(from));
        EXPECT_TRUE(call_sql(SqlCaller{&scope_, nullptr}, sql, QStringLiteral("sums")));
        const auto sums = scope_.set(QStringLiteral("sums"));
        for (int recno = 1; sums && recno <= sums->recCount(); ++recno) {
            sums->go(recno);
            out << rows::text(*sums, "nev") + u'|' + rows::text(*sums, "osszeg");
        }
        return out;
    }

    // Each partner's turnover per month of the invoice date, as the database
    // sums it: name -> month -> sum.
    std::map<QString, std::map<int, double>> partnerMonthSums()
    {
        std::map<QString, std::map<int, double>> out;
        const QString sql = QStringLiteral(
            "select p.nev as nev, cast(strftime('%m', s.datum) as integer) as ho, sum(s.osszeg) as osszeg from szamla s "
            "join partner p on p.partnerid = s.partnerid group by p.nev, ho");
        EXPECT_TRUE(call_sql(SqlCaller{&scope_, nullptr}, sql, QStringLiteral("havi")));
        const auto sums = scope_.set(QStringLiteral("havi"));
        for (int recno = 1; sums && recno <= sums->recCount(); ++recno) {
            sums->go(recno);
            out[rows::text(*sums, "nev")][rows::number(*sums, "ho")] = sums->value(QStringLiteral("osszeg"))->toDouble();
        }
        return out;
    }

    QPointer<leker> form_;
    PublicVariables saved_;
};

TEST_F(DemoQuery, ANewUserSumsThePartnersInvoicesToPdfAndGetsTheSameFromTheSavedQuery)
{
    ASSERT_TRUE(open({QStringLiteral("SZAMLA")}));
    // The partner's name through the link, the invoice amount from the head.
    clickAt(form_->mezok->grid->viewport(), Qt::LeftButton, form_->mezok->grid->linkCell(field("SZAMLA", "partnerid")).center());
    choose("PARTNER", "nev");
    clickAt(form_->mezok->elozo, Qt::LeftButton);
    choose("SZAMLA", "osszeg");
    clickAt(form_->cim, Qt::LeftButton);
    QTest::keyClick(form_->cim, Qt::Key_A, Qt::ControlModifier);
    tav::testing::typeText(form_->cim, QStringLiteral("Partnerek forgalma"));
    // A condition left without a value on the filter editor: the invoices
    // from a date asked at each collection.
    page(leker::Feltetel);
    szur *filter = form_->feltetel;
    a_grid *offered = filter->fieldGrid;
    const int kelte = offered->resultSetModel()->rowOfRecno(field("SZAMLA", "datum"));
    ASSERT_GE(kelte, 0);
    tav::testing::doubleClickAt(offered->viewport(), offered->visualRect(offered->model()->index(kelte, 0)).center());
    QComboBox *relation = filter->relationBox->findChild<QComboBox *>();
    ASSERT_TRUE(relation);
    clickAt(relation, Qt::LeftButton);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(")"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ResultSet &sel = *form_->builder().set(QStringLiteral("_sel"));
    sel.goTop();
    EXPECT_EQ(rows::text(sel, "field_name"), QStringLiteral("datum"));
    EXPECT_EQ(rows::text(sel, "rel"), QStringLiteral(")"));
    EXPECT_EQ(rows::text(sel, "ertek"), QString());
    page(leker::Elrendezes);
    clickAt(form_->listaFajta->option(2), Qt::LeftButton, QPoint(8, 12));

    const QString first = collectToPdf(QStringLiteral("2026.07.01"));
    ASSERT_FALSE(first.isEmpty()) << host_.messages().join(u'|').toStdString();
    for (const char *expected : {"Partnerek forgalma", "Név", "Összeg"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(expected))) << expected << "\n" << first.toStdString();
    const QStringList sums = partnerSums("2026-07-01");
    ASSERT_FALSE(sums.isEmpty());
    ResultSet &q1 = *form_->builder().set(QStringLiteral("q1"));
    EXPECT_EQ(q1.recCount(), sums.size());
    for (const QString &row : sums) {
        const QStringList cells = row.split(u'|');
        EXPECT_TRUE(first.contains(cells[0])) << cells[0].toStdString();
        EXPECT_TRUE(first.contains(cells[1])) << row.toStdString() << "\n" << first.toStdString();
    }
    const QString shots = QStringLiteral(TAV_BINARY_DIR "/screenshots");
    QDir().mkpath(shots);
    const QFileInfoList pdfs = QDir(work_.path()).entryInfoList({QStringLiteral("*.pdf")});
    ASSERT_FALSE(pdfs.isEmpty());
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                   pdfs.first().filePath(), shots + QStringLiteral("/leker_forgalom")});
    EXPECT_TRUE(QFile::exists(shots + QStringLiteral("/leker_forgalom-1.png")));

    // Saved under its proposed name, closed, and opened again by that name.
    host_.queuePath(work_.filePath(QStringLiteral("partnerek_forgalma.alk")));
    clickAt(form_->mentes->button(1), Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(work_.filePath(QStringLiteral("partnerek_forgalma.alk")))) << host_.messages().join(u'|').toStdString();
    clickAt(form_->megse, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form_.isNull());
    ASSERT_TRUE(open({QStringLiteral("SZAMLA"), QStringLiteral("SZAMLA"), QStringLiteral("partnerek_forgalma")}));
    EXPECT_EQ(collectToPdf(QStringLiteral("2026.07.01")), first);
}

// Clicks a check box or an option button where a user does: on its box.
void tick(QAbstractButton *button)
{
    clickAt(button, Qt::LeftButton, QPoint(8, button->height() / 2));
}

// The layout dialog `name` that `open` brings up, answered by `act`.
void answerDialog(const char *name, const std::function<void()> &open, const std::function<void(QWidget *)> &act)
{
    WhenShown shown(name, act);
    open();
    EXPECT_TRUE(shown.happened()) << name;
}

// The dialog `name` that a right click on the item of `recno` in `list` opens
// (it opens as the button goes down), answered by `act` once the user has let go.
void answerRightClick(const char *name, query_list *list, int recno, const std::function<void(QWidget *)> &act)
{
    answerDialog(name, [list, recno] { clickAt(list->viewport(), Qt::RightButton, list->itemRect(recno).center()); },
                 [act](QWidget *window) {
                     QTest::mouseRelease(window->windowHandle(), Qt::RightButton, {}, QPoint(2, 2));
                     act(window);
                 });
}

// The total a column gets in "Kalkuláció" (option `code` + 1), opened from
// the dialog's button `kalkulacio`.
void chooseTotal(QAbstractButton *kalkulacio, int code)
{
    answerDialog("calcul", [kalkulacio] { clickAt(kalkulacio, Qt::LeftButton); }, [code](QWidget *window) {
        auto *dialog = static_cast<calcul *>(window);
        tick(dialog->opciok->button(code + 1));
        clickAt(dialog->rendben, Qt::LeftButton);
    });
}

TEST_F(DemoQuery, APagePerPartnerNumberedFromOneWithItsSumTheNameOnceAndTheAverageAtTheEnd)
{
    ASSERT_TRUE(open({QStringLiteral("SZAMLA")}));
    clickAt(form_->mezok->grid->viewport(), Qt::LeftButton, form_->mezok->grid->linkCell(field("SZAMLA", "partnerid")).center());
    choose("PARTNER", "nev");
    clickAt(form_->mezok->elozo, Qt::LeftButton);
    choose("SZAMLA", "szamlaszam");
    choose("SZAMLA", "osszeg");
    const int nev = field("PARTNER", "nev"), osszeg = field("SZAMLA", "osszeg");

    // The name printed once, the amount summed per group: from the chosen list.
    answerRightClick("properties", form_->kivalasztott, nev, [](QWidget *window) {
        auto *dialog = static_cast<properties *>(window);
        answerDialog("printwhen", [dialog] { clickAt(dialog->specialis, Qt::LeftButton); }, [](QWidget *shown) {
            auto *special = static_cast<printwhen *>(shown);
            tick(special->elnyomas);
            clickAt(special->rendben, Qt::LeftButton);
        });
        clickAt(dialog->megse, Qt::LeftButton);
    });
    answerRightClick("properties", form_->kivalasztott, osszeg, [](QWidget *window) {
        auto *dialog = static_cast<properties *>(window);
        chooseTotal(dialog->kalkulacio, 2);
        clickAt(dialog->megse, Qt::LeftButton);
    });
    // Group A on the name, each on a page of its own numbered from 1; the
    // average of the amounts at the end of the report: from the sort list.
    page(leker::Elrendezes);
    answerRightClick("groups", form_->rendezettseg, nev, [](QWidget *window) {
        auto *dialog = static_cast<groups *>(window);
        clickAt(dialog->csoportjel, Qt::LeftButton);
        tav::testing::typeText(dialog->csoportjel, QStringLiteral("a"));
        tick(dialog->kulonlap);
        tick(dialog->lapszam);
        clickAt(dialog->rendben, Qt::LeftButton);
    });
    answerRightClick("groups", form_->rendezettseg, osszeg, [](QWidget *window) {
        auto *dialog = static_cast<groups *>(window);
        chooseTotal(dialog->kalkulacio, 3);
        clickAt(dialog->megse, Qt::LeftButton);
    });

    const QString text = collectToPdf(QString());
    ASSERT_FALSE(text.isEmpty()) << host_.messages().join(u'|').toStdString();
    QStringList pages = text.split(u'\f');
    if (pages.last().trimmed().isEmpty())
        pages.removeLast();
    const QStringList sums = partnerSums("2025-01-01");
    ASSERT_EQ(sums.size(), 40);
    QStringList names;
    for (const QString &row : sums)
        names << row.section(u'|', 0, 0);
    // Each page: one partner, its name once, the page number counted from its first page.
    QString previous;
    int number = 0;
    QHash<QString, QString> lastPageOf;
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(QStringLiteral("page %1").arg(i + 1).toStdString());
        QStringList here;
        for (const QString &name : names)
            if (pages[i].contains(name))
                here << name;
        // The summary may stand on a page of its own at the end.
        if (here.isEmpty() && i == pages.size() - 1 && pages[i].contains(QStringLiteral("Összesen")))
            continue;
        ASSERT_EQ(here.size(), 1) << here.join(u',').toStdString() << "\n" << pages[i].toStdString();
        EXPECT_EQ(pages[i].count(here[0]), 1) << pages[i].toStdString();
        number = here[0] == previous ? number + 1 : 1;
        previous = here[0];
        EXPECT_TRUE(pages[i].contains(QStringLiteral("%1. oldal").arg(number))) << pages[i].toStdString();
        lastPageOf.insert(here[0], pages[i]);
    }
    EXPECT_EQ(lastPageOf.size(), 40);
    for (const QString &row : sums)
        EXPECT_TRUE(lastPageOf.value(row.section(u'|', 0, 0)).contains(row.section(u'|', 1))) << "the group's sum: " << row.toStdString();
    EXPECT_TRUE(call_sql(SqlCaller{&scope_, nullptr}, QStringLiteral("select printf('%.2f', avg(osszeg)) as atlag from szamla"),
                         QStringLiteral("atlag")));
    const QString average = rows::text(*scope_.set(QStringLiteral("atlag")), "atlag");
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Összesen")) && pages.last().contains(average))
        << average.toStdString() << "\n" << pages.last().toStdString();
}

TEST_F(DemoQuery, TheStoredTurnoverGroupsByPartnerWithASumPerGroupAndTheNameOnce)
{
    ASSERT_TRUE(open({QStringLiteral("SZAMLA"), QStringLiteral("SZAMLA"), QStringLiteral("XA_FORGALOM")}));
    EXPECT_EQ(form_->cim->text(), QStringLiteral("Partnerek forgalma"));
    const QString text = collectToPdf(QString());
    ASSERT_FALSE(text.isEmpty()) << host_.messages().join(u'|').toStdString();
    const QStringList sums = partnerSums("2025-01-01");
    ASSERT_EQ(sums.size(), 40);
    for (const QString &row : sums) {
        const QStringList cells = row.split(u'|');
        // Once in its group, and again only at the head of a new page.
        EXPECT_TRUE(text.count(cells[0]) >= 1 && text.count(cells[0]) <= 2) << cells[0].toStdString();
        EXPECT_TRUE(text.contains(cells[1])) << "the group's sum: " << row.toStdString();
    }
}

TEST_F(DemoQuery, TheStoredMonthlyTurnoverIsACrossTableWithItsChart)
{
    ASSERT_TRUE(open({QStringLiteral("SZAMLA"), QStringLiteral("SZAMLA"), QStringLiteral("XA_HAVI")}));
    const QString text = collectToPdf(QString());
    ResultSet &q1 = *form_->builder().set(QStringLiteral("q1"));
    QStringList names;
    for (const Field &f : q1.fields())
        names << f.name.toLower();
    EXPECT_EQ(names.first(), QStringLiteral("nev"));
    EXPECT_EQ(names.last(), QStringLiteral("_sumx"));
    EXPECT_EQ(names.size(), 14) << "a column per month: " << names.join(u',').toStdString();
    EXPECT_EQ(q1.recCount(), 40);
    EXPECT_FALSE(form_->grafTerulet->isHidden());
    EXPECT_EQ(form_->grafTerulet->categories().size(), 40);
    // The headings: the months in calendar order as whole numbers, then the total.
    const QStringList lines = text.split(u'\n');
    const auto headings = std::find_if(lines.begin(), lines.end(), [](const QString &line) { return line.trimmed().startsWith(QStringLiteral("Név ")); });
    ASSERT_NE(headings, lines.end()) << text.toStdString();
    QStringList months;
    for (int month = 1; month <= 12; ++month)
        months << QString::number(month);
    EXPECT_EQ(headings->simplified(), QStringLiteral("Név ") + months.join(u' ') + QStringLiteral(" Összesen"));
    // Each partner's line ends in its year total, apart from the December cell before it.
    for (const QString &row : partnerSums("2025-01-01")) {
        const QStringList cells = row.split(u'|');
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(cells[0] + u' '); });
        ASSERT_NE(line, lines.end()) << cells[0].toStdString();
        EXPECT_EQ(line->simplified().split(u' ').last(), cells[1]) << line->toStdString();
    }
    const QString shots = QStringLiteral(TAV_BINARY_DIR "/screenshots");
    QDir().mkpath(shots);
    for (const QFileInfo &pdf : QDir(work_.path()).entryInfoList({QStringLiteral("*.pdf")}))
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"),
                                                       QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf.filePath(),
                                                       shots + QStringLiteral("/leker_havi")});
}

TEST_F(DemoQuery, TheMonthlyTurnoverGoesToAWorkbookUnderItsColumnNamesWithoutATitle)
{
    ASSERT_TRUE(open({QStringLiteral("SZAMLA"), QStringLiteral("SZAMLA"), QStringLiteral("XA_HAVI")}));
    const QJsonObject book = collectToWorkbook();
    ASSERT_FALSE(book.isEmpty()) << host_.messages().join(u'|').toStdString();
    const QJsonObject cells = book[QStringLiteral("cells")].toObject();
    const auto cell = [&cells](int column, int row) -> QJsonValue {
        return cells.value(QString(QChar(u'A' + column)) + QString::number(row)).toObject().value(QStringLiteral("v"));
    };
    EXPECT_TRUE(cell(1, 2).isUndefined() || cell(1, 2).isNull()) << "a cross table has no title";

    // Row 4 holds q1's column names from B on: the partner, a column per month, the total.
    ResultSet &q1 = *form_->builder().set(QStringLiteral("q1"));
    const FieldList &fields = q1.fields();
    ASSERT_EQ(fields.size(), 14);
    for (int c = 0; c < fields.size(); ++c)
        EXPECT_EQ(cell(1 + c, 4).toString(), fields[c].name) << "column " << c;

    // One row per partner from row 5: each month as the database sums it
    // (empty or 0 where the partner has no invoice), the year in the last column.
    const std::map<QString, std::map<int, double>> expected = partnerMonthSums();
    ASSERT_EQ(expected.size(), 40u);
    const int lastRow = 4 + q1.recCount();
    std::set<QString> seen;
    for (int row = 5; row <= lastRow; ++row) {
        const QString name = cell(1, row).toString().trimmed();
        SCOPED_TRACE(name.toStdString());
        const auto partner = expected.find(name);
        ASSERT_NE(partner, expected.end()) << "row " << row;
        seen.insert(name);
        double year = 0;
        for (int month = 1; month <= 12; ++month) {
            const auto sum = partner->second.find(month);
            const double want = sum == partner->second.end() ? 0 : sum->second;
            const int column = fieldIndex(fields, QStringLiteral("C_%1").arg(month));
            EXPECT_NEAR(cell(1 + column, row).toDouble(), want, 0.005) << "month " << month;
            year += want;
        }
        EXPECT_NEAR(cell(1 + 13, row).toDouble(), year, 0.005);
    }
    EXPECT_EQ(seen.size(), expected.size());
    // Under the last row a sum of every month and of the totals, none under the names.
    EXPECT_TRUE(cell(1, lastRow + 1).isUndefined() || cell(1, lastRow + 1).isNull());
    for (int c = 1; c < fields.size(); ++c) {
        const QString column(QChar(u'B' + c));
        EXPECT_EQ(cell(1 + c, lastRow + 1).toString(), QStringLiteral("=SUM(%1%2:%1%3)").arg(column).arg(5).arg(lastRow));
    }
}

TEST_F(DemoQuery, TheDemoModulesMenuOpensTheBuilderOnTheInvoicesAndTheStoredQueries)
{
    demo_module::DemoWindow window(QStringLiteral("DEMO,Minta Márta,***"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMenuBar *bar = window.menuBar();
    QAction *menuAction = nullptr;
    for (QAction *action : bar->actions())
        if (action->text() == QStringLiteral("&Lekérdezések"))
            menuAction = action;
    ASSERT_TRUE(menuAction);
    const struct {
        QAction *item;
        const char *title;
    } cases[] = {{window.lekerdezoAction(), "Névtelen"},
                 {window.mentettAction(), "Partnerek forgalma"},
                 {window.haviAction(), "Havi forgalom partnerenként"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        QString title, table;
        WhenShown builder("leker", [&](QWidget *shown) {
            auto *form = static_cast<leker *>(shown);
            title = form->cim->text();
            table = form->builder().sfile;
            form->release();
        });
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menuAction).center());
        QMenu *menu = menuAction->menu();
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(c.item).center());
        ASSERT_TRUE(QTest::qWaitFor([&builder] { return builder.happened(); }));
        EXPECT_EQ(title, QString::fromUtf8(c.title));
        EXPECT_EQ(table, QStringLiteral("SZAMLA"));
    }
    setFormArea(nullptr);
}

}  // namespace
}  // namespace tav::test
