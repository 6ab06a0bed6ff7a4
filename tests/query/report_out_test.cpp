/*
 * Opens the `report_out` dialog on the demo schema and the `report1.frx` written in SetUp, then
 * works its controls with mouse clicks. Each test goes through `open`, which shows the dialog and
 * hands back a guarded pointer, so a test can tell a dialog that closed itself from one that
 * stayed. Answers of choosers are queued at the scripted host before the click that asks for them,
 * and messages are read from it afterwards. What the runs print is checked through the files they
 * leave in the working folder.
 */
#include "../foundation/form_fixture.h"
#include "../report/report_fixture.h"
#include "db/test_database.h"
#include "demo/demo_folder.h"
#include "foundation/sql_connection.h"
#include "platform/report/report_printer.h"
#include "platform/report/report_template.h"
#include "platform/state/clock.h"
#include "query/report_out.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace tav {
namespace {

// The dialog on a scope holding `q1`, with a template `report1.frx` in the
// working folder and a server (the demo schema) that holds no stored reports.
class ReportPrinting : public testing::FormTest {
protected:
    // The server connection and the template must both exist before a test calls `open`. The
    // template has a title band with a fixed label and a detail band that reads `q1.varos`, so the
    // printed text shows both the design and the rows of `scope_`.
    void SetUp() override
    {
        FormTest::SetUp();
        database_.sqlite(demo::demoSchemaSql());
        ASSERT_TRUE(openServerConnection(database_.dataSource()).ok());
        ReportDesign design = test::smallPageDesign();
        design.title = test::band({test::label(QStringLiteral("Forgalmi kimutatás"))});
        design.detail = test::band({test::fieldItem(QStringLiteral("q1.varos"))});
        QFile file(QStringLiteral("report1.frx"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(writeReportTemplate(design));
    }
    void TearDown() override
    {
        // Disconnects while the base fixture is still set up, the reverse of the order in SetUp.
        sql_disconnect();
        FormTest::TearDown();
    }
    // Creates the dialog through `a_form::create`, which can give null, so showing it is
    // conditional and callers test the result first. A test whose dialog stays open ends with
    // `release()`; one whose dialog closes itself must not touch it again.
    QPointer<report_out> open(const FormArguments &arguments)
    {
        report_out *dialog = a_form::create(new report_out(arguments, nullptr, scope_));
        if (dialog) {
            dialog->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        }
        return dialog;
    }

    db::test::TestDatabase database_;
    // Two towns, of which "Győr" is looked for in the PDF's text.
    std::shared_ptr<DataScope> scope_ = test::townScope({{"Pécs", "Fő utca", 1}, {"Győr", "Kert utca", 2}});
};

TEST_F(ReportPrinting, DestinationAndPdfOptionComeFromTheArguments)
{
    auto plain = open({QStringLiteral("report1")});
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->szemle->isChecked());
    EXPECT_TRUE(plain->pdfFile->isEnabled());
    EXPECT_EQ(plain->windowTitle(), QStringLiteral("Riport nyomtatása") + QString(20, QLatin1Char(' ')) +
                                        QStringLiteral("File:report1"));
    // The page range box is off until `oldalak` is chosen.
    EXPECT_FALSE(plain->tol->isEnabled());
    plain->release();

    // The second argument 1 selects the printer instead of the preview, and the third one, false,
    // turns the PDF box off.
    auto toPrinter = open({QStringLiteral("report1"), 1, false});
    ASSERT_TRUE(toPrinter);
    EXPECT_TRUE(toPrinter->nyomtatora->isChecked());
    EXPECT_FALSE(toPrinter->pdfFile->isEnabled());
    QTest::mouseClick(toPrinter->oldalak, Qt::LeftButton);
    EXPECT_TRUE(toPrinter->tol->isEnabled());
    // Going back to the preview must disable the page range again, though it was enabled a moment
    // ago.
    QTest::mouseClick(toPrinter->szemle, Qt::LeftButton);
    EXPECT_FALSE(toPrinter->tol->isEnabled());
    toPrinter->release();
}

TEST_F(ReportPrinting, ATemplateNeitherHereNorOnTheServerGivesNoDialog)
{
    EXPECT_FALSE(open({QStringLiteral("nincs_ilyen")}));
    EXPECT_FALSE(ui_.messages().isEmpty());
}

TEST_F(ReportPrinting, APdfRunWritesThePdfBesideTheTemplate)
{
    auto dialog = open({QStringLiteral("report1"), 3});
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->rendben, Qt::LeftButton);
    // No event loop runs here, so a deferred deletion has to be delivered by hand before the
    // guarded pointer can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    ASSERT_TRUE(QFile::exists(QStringLiteral("report1.frx.pdf")));
    QProcess text;
    // "-" as the output name makes pdftotext write to standard output, where the text is read
    // without a second file.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("report1.frx.pdf"), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("Forgalmi kimutatás"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Győr")));
}

TEST_F(ReportPrinting, AtRendbenAMissingTemplateIsLookedForThenChosen)
{
    auto dialog = open({QStringLiteral("report1")});
    ASSERT_TRUE(dialog);
    // The template is removed only after the dialog has opened, because without it `open` would
    // give no dialog at all.
    QFile::remove(QStringLiteral("report1.frx"));
    QTest::mouseClick(dialog->rendben, Qt::LeftButton);
    ASSERT_EQ(ui_.messages().size(), 1);
    EXPECT_TRUE(ui_.messages().first().startsWith(QStringLiteral("Nincs riport file!\n")));
    EXPECT_EQ(ui_.calls().first().style, msgbox::IconQuestion);
    EXPECT_EQ(ui_.calls(ScriptedUiHost::Kind::OpenFile).first().file.prompt, QStringLiteral("Riport file:"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog.isNull());  // the chooser was cancelled: the dialog stays
    dialog->release();
}


TEST_F(ReportPrinting, CopiesAreRunsOfTheirOwnOnTheChosenPrinter)
{
    QStringList runs;
    // Called for each run with its copy number; naming the file after it keeps one run from
    // overwriting another. The lambda holds `runs` by reference, so the previous redirect is put
    // back before `runs` goes out of scope.
    const PrinterRedirect previous = setPrinterRedirect([&runs](QPrinter &printer, int copy) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        runs << QDir::current().filePath(QStringLiteral("run%1.pdf").arg(copy));
        printer.setOutputFileName(runs.back());
    });
    auto dialog = open({QStringLiteral("report1"), 1});
    ASSERT_TRUE(dialog);
    // Queued before the click, which opens the printer chooser and takes this answer.
    ui_.queuePrinter(QStringLiteral("Irodai"));
    QTest::mouseClick(dialog->findChild<QToolButton *>(), Qt::LeftButton);
    EXPECT_EQ(dialog->nyomtato->text(), QStringLiteral("Irodai"));
    EXPECT_EQ(currentPrinter(), QStringLiteral("Irodai"));
    // Two copies must give two calls of the redirect and two files, not one document with a copy
    // count of 2.
    dialog->peldany->setValue(2);
    QTest::mouseClick(dialog->rendben, Qt::LeftButton);
    setPrinterRedirect(previous);
    ASSERT_EQ(runs.size(), 2);
    for (const QString &run : runs)
        EXPECT_TRUE(QFile::exists(run)) << run.toStdString();
}

TEST_F(ReportPrinting, TheDocumentIsWrittenAsTheOutputDialogWritesIt)
{
    // The closing message contains the elapsed minutes, so the time is set here to make the text
    // "0.00 perc" predictable.
    TestClock clock(QDateTime(QDate(2026, 3, 5), QTime(23, 59)));
    auto dialog = open({QStringLiteral("report1")});
    ASSERT_TRUE(dialog);
    // A name without extension: the file gets `.doc`, while the message shows it as `.DOC`.
    dialog->fileBox->setText(QStringLiteral("kimutatas"));
    EXPECT_TRUE(dialog->word(QStringLiteral("report1.frx")));
    EXPECT_TRUE(QFile::exists(QStringLiteral("kimutatas.doc")));
    EXPECT_EQ(ui_.messages(), QStringList{QStringLiteral("A kimutatas.DOC állomány kész  0.00 perc alatt")});
    dialog->release();
}

}  // namespace
}  // namespace tav
