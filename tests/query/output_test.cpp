// The output dialog on its opener's result sets: creation, the screen's
// rules, and each output written to real files and opened by a viewer of the
// test's own desktop.

#include "../foundation/form_fixture.h"
#include "platform/core/file_paths.h"
#include "platform/report/report_template.h"
#include "platform/result_set_fixture.h"
#include "platform/rows/data_scope.h"
#include "platform/state/clock.h"
#include "platform/test_files.h"
#include "../report/report_fixture.h"
#include "../report/tool_output.h"
#include "platform/report/report_printer.h"
#include "query/output.h"
#include "query/output_runs.h"
#include "query/output_text_list.h"
#include "query/output_workbook.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QJsonObject>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace tav {
namespace {

using testing::chr;
using testing::field;

// Every file the desktop opens goes to a viewer that logs its argument.
class ViewerDesktop {
public:
    ViewerDesktop()
    {
        // The old values are kept first so that the destructor can put the process environment
        // back for later tests.
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
            saved_.emplace_back(name, qgetenv(name));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath("config")));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(dir_.filePath("etc")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.filePath("data")));
        // /usr/share stays on the path because the system's MIME database lives there; without it
        // a file's type might not be recognised and no default application would match.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(dir_.filePath("sysdata") + ":/usr/share"));
        const QString viewer = dir_.filePath("viewer.sh");
        log_ = dir_.filePath("opened.txt");
        QDir().mkpath(dir_.filePath("data/applications"));
        QDir().mkpath(dir_.filePath("config"));
        // The script appends its first argument as one line, so the log keeps every opened file in
        // order.
        test::writeFile(viewer, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + QFile::encodeName(log_) + "\"\n");
        // The owner's execute bit is needed for the Exec line of the desktop entry to start the
        // script.
        QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // %f hands the viewer a single local path, which is what the tests compare with the file
        // they expect.
        test::writeFile(dir_.filePath("data/applications/tavview.desktop"),
                        "[Desktop Entry]\nType=Application\nName=Viewer\nExec=\"" + QFile::encodeName(viewer) + "\" %f\n");
        // One default for each type the outputs produce: plain text, PDF, HTML, TIFF and xlsx. A
        // type missing here would not be sent to the logging viewer.
        test::writeFile(dir_.filePath("config/mimeapps.list"),
                        "[Default Applications]\ntext/plain=tavview.desktop;\napplication/pdf=tavview.desktop;\n"
                        "text/html=tavview.desktop;\nimage/tiff=tavview.desktop;\n"
                        "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet=tavview.desktop;\n");
    }
    ~ViewerDesktop()
    {
        // A null value means the variable was not set at all, so it is removed again; a variable
        // that was set but empty is restored as empty.
        for (const auto &[name, value] : saved_)
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
    }
    // The files opened so far, waiting until `count` came.
    QStringList opened(int count)
    {
        // The viewer is a separate process, so its line may appear after the click returns. The
        // whole log is read again at each poll and the result is cumulative; after five seconds
        // whatever has arrived is returned, and the caller's comparison fails instead of hanging.
        QStringList files;
        test::processEventsUntil([&] {
            if (QFileInfo::exists(log_))
                files = QString::fromUtf8(test::readFile(log_)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            return files.size() >= count;
        }, 5000);
        return files;
    }

private:
    // Members are destroyed after the destructor body, so the environment no longer points into
    // this folder when it is removed.
    QTemporaryDir dir_;
    QString log_;
    // The names are string literals, so keeping bare pointers to them is sound.
    std::vector<std::pair<const char *, QByteArray>> saved_;
};

class OutputDialog : public testing::FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        scope_ = std::make_shared<DataScope>();
        // The values are picked to strain the text output: a semicolon in a name, 12.7 to be
        // rounded, quotes and the letters Ő and ű, a negative number, an empty date and both
        // logical values.
        auto q1 = ResultSet::create(QStringLiteral("q1"), {field("nev", Type::Character, 12), field("osszeg", Type::Numeric, 10, 2),
                                                           field("kelt", Type::Date, 8), field("aktiv", Type::Logical, 1)});
        q1->append({chr("Kovács; Bt"), Value::number(*Decimal::parse(QStringLiteral("12.7"))), Value::date(Date::fromYmd(2026, 3, 5)),
                    Value::logical(true)});
        q1->append({chr("Nagy \"Ő\" űr"), Value::number(-3), Value::date(Date()), Value::logical(false)});
        // pozjel decides the order of the columns and lekfej gives the heading. The rows are out
        // of order on purpose, and the one with an empty pozjel must not appear: A, B, C and D
        // stand for nev, osszeg, kelt and aktiv.
        auto kivmezo = ResultSet::create(QStringLiteral("kivmezo"), {field("pozjel", Type::Character, 1), field("lekfej", Type::Character, 12)});
        kivmezo->append({chr("B"), chr("Összeg")});
        kivmezo->append({chr(""), chr("Rejtett")});
        kivmezo->append({chr("A"), chr("Név")});
        kivmezo->append({chr("C"), chr("Kelt")});
        kivmezo->append({chr("D"), chr("Aktív")});
        scope_->open(kivmezo, QStringLiteral("kivmezo"));
        scope_->open(q1, QStringLiteral("q1"));

        ReportDesign design;
        design.alias = QStringLiteral("q1");
        ReportItem name;
        name.kind = ReportItemKind::Field;
        name.expression = QStringLiteral("q1.nev");
        name.rect = QRectF(0, 0, 144, 12);
        design.detail.height = 12;
        design.detail.items.push_back(name);
        // The bytes are kept so that a test can prove later that an output did not touch the
        // template.
        templateBytes_ = writeReportTemplate(design);
        ASSERT_TRUE(test::writeFile(QDir(folder()).filePath(QStringLiteral("LISTA.frx")), templateBytes_));
    }

    QPointer<output> open(const FormArguments &arguments)
    {
        // Creation may be refused, and the cast passes the null on. The scope is shared with the
        // dialog, so tests can look at its sets after the output has run.
        auto *dialog = static_cast<output *>(a_form::create(new output(arguments, nullptr, scope_)));
        if (dialog) {
            dialog->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        }
        return dialog;
    }

    // A click near the left end of the button, where a radio button's or check
    // box's indicator takes it (their text may end before the widget's middle).
    static void click(QAbstractButton *button)
    {
        // A button 100 pixels wide is clicked at x = 10, one 16 pixels wide at x = 8, so the point
        // is inside even on a narrow button.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(std::min(10, button->width() / 2), button->height() / 2));
    }

    std::shared_ptr<DataScope> scope_;
    QByteArray templateBytes_;
};

TEST_F(OutputDialog, CreationFindsTheTemplateOrRefuses)
{
    QPointer<output> browse = open({});
    ASSERT_TRUE(browse);
    EXPECT_EQ(browse->windowTitle(), QStringLiteral("Kimenet vezérlő"));
    EXPECT_EQ(browse->fajta->checkedId(), 3);
    EXPECT_FALSE(browse->fajta->button(1)->isEnabled()) << "no report without a template";
    // Each dialog that stays open is deleted by the test before the next one is created.
    delete browse;

    QDir(folder()).mkdir(QStringLiteral("riport"));
    // The template sits in the riport subfolder under a name with different letter case, yet
    // "partner" has to find it. report_file then holds the upper-case name with its extension,
    // while the file box keeps the name as it was passed.
    ASSERT_TRUE(test::writeFile(QDir(folder()).filePath(QStringLiteral("riport/Partner.frx")), templateBytes_));
    QPointer<output> found = open({QStringLiteral("partner"), 1});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->report_file, QStringLiteral("PARTNER.FRX"));
    EXPECT_EQ(found->fajlnev->text(), QStringLiteral("partner"));
    EXPECT_TRUE(found->fajta->button(1)->isEnabled());
    delete found;

    EXPECT_FALSE(open({QStringLiteral("nincsilyen"), 1})) << "neither here nor on the server";
}

TEST_F(OutputDialog, CaptionsFollowTheKindAndPageBoxesNeedPagesAndPrinter)
{
    QPointer<output> dialog = open({QStringLiteral("LISTA"), 1});
    ASSERT_TRUE(dialog);
    auto captions = [&] {
        QStringList out;
        for (int d = 1; d <= 3; ++d)
            out << dialog->hova->button(d)->text();
        return out;
    };
    // The dialog opens with the general captions even though kind 1 was asked for; the captions of
    // a kind appear only once a click changes it. Kind 1 is therefore last in the table, when
    // another kind is checked and the click is a real change.
    EXPECT_EQ(captions(), output::destinationCaptions(0));
    EXPECT_EQ(captions().last(), QStringLiteral("Állomány"));
    const std::pair<int, QStringList> table[] = {
        {4, {QStringLiteral("Formázott"), QStringLiteral("Egyszerű"), QStringLiteral("Excel nélkül")}},
        {2, {QStringLiteral("TAB elválasztó"), QStringLiteral("; elválasztó"), QStringLiteral(", elválasztó")}},
        {1, {QStringLiteral("Képernyőre"), QStringLiteral("Nyomtatóra"), QStringLiteral("Állományba")}},
    };
    for (const auto &[kind, expected] : table) {
        click(dialog->fajta->button(kind));
        EXPECT_EQ(dialog->fajta->checkedId(), kind);
        EXPECT_EQ(captions(), expected) << kind;
        EXPECT_TRUE(dialog->hova->button(1)->isEnabled());
    }
    click(dialog->fajta->button(6));
    EXPECT_FALSE(dialog->hova->button(1)->isEnabled()) << "PDF has no destination";
    // Back to the report, since the page boxes are examined for that kind.
    click(dialog->fajta->button(1));

    // The boxes need both oldalak and the printer, button 2 of hova. The steps go through the
    // combinations: neither, pages without printer, both, printer without pages, and pages without
    // printer again, this time reached by leaving the printer first.
    EXPECT_FALSE(dialog->oldaltol->isEnabled());
    click(dialog->oldalak);
    EXPECT_FALSE(dialog->oldaltol->isEnabled()) << "pages alone, on the screen";
    click(dialog->hova->button(2));
    EXPECT_TRUE(dialog->oldaltol->isEnabled() && dialog->oldalig->isEnabled());
    click(dialog->teljes);
    EXPECT_FALSE(dialog->oldaltol->isEnabled());
    click(dialog->hova->button(1));
    click(dialog->oldalak);
    EXPECT_FALSE(dialog->oldalig->isEnabled());
    delete dialog;
}

TEST_F(OutputDialog, TextListBySeparatorWithQuotedValuesInCodePage1250)
{
    struct Case {
        QChar separator;
        QByteArray expected;
    };
    // Headings are padded to the 12 characters of lekfej, texts to their field width, and 12.7 is
    // written as 13 in ten columns. A value is quoted only if it holds the separator or a quote,
    // and inner quotes are doubled: "Kovács; Bt" gets quotes under the semicolon alone, the name
    // with Ő under all three. The literal is split after \xE1 because the following c is a hex
    // digit.
    const Case cases[] = {
        {QLatin1Char('\t'), "N\xE9v         \t\xD6sszeg      \tKelt        \tAkt\xEDv       \r\n"
                            "Kov\xE1" "cs; Bt  \t        13\t2026.03.05\tIgaz\r\n"
                            "\"Nagy \"\"\xD5\"\" \xFBr \"\t        -3\t          \tHamis\r\n"},
        {QLatin1Char(';'), "N\xE9v         ;\xD6sszeg      ;Kelt        ;Akt\xEDv       \r\n"
                           "\"Kov\xE1" "cs; Bt  \";        13;2026.03.05;Igaz\r\n"
                           "\"Nagy \"\"\xD5\"\" \xFBr \";        -3;          ;Hamis\r\n"},
        {QLatin1Char(','), "N\xE9v         ,\xD6sszeg      ,Kelt        ,Akt\xEDv       \r\n"
                           "Kov\xE1" "cs; Bt  ,        13,2026.03.05,Igaz\r\n"
                           "\"Nagy \"\"\xD5\"\" \xFBr \",        -3,          ,Hamis\r\n"},
    };
    for (const Case &c : cases) {
        const IoResult<QByteArray> bytes = textListBytes(*scope_, c.separator);
        ASSERT_TRUE(bytes.ok());
        // Latin-1 maps each byte to one character, so the comparison stays exact to the byte while
        // a mismatch prints as readable text.
        EXPECT_EQ(QString::fromLatin1(bytes.value()).toStdString(), QString::fromLatin1(c.expected).toStdString());
    }
    // kivmezo stays filtered to its chosen rows, in letter order.
    const auto kivmezo = scope_->set(QStringLiteral("kivmezo"));
    // Record 3 carries A, 1 carries B, 4 and 5 carry C and D; record 2 has no letter and is
    // filtered out.
    EXPECT_EQ(kivmezo->visibleRecnos(), (std::vector<int>{3, 1, 4, 5}));

    // Without kivmezo the headings are the bare field names, without the padding to 12 characters.
    scope_->close(QStringLiteral("kivmezo"));
    EXPECT_TRUE(textListBytes(*scope_, QLatin1Char(';')).value().startsWith("nev;osszeg;kelt;aktiv\r\n")) << "no kivmezo: q1's names";
}

TEST_F(OutputDialog, TextListFromTheDialogIsWrittenAndOpened)
{
    // No template name, kind 2 for the text list and destination 2 for the semicolon; with the
    // name empty the file is called report1.txt.
    QPointer<output> dialog = open({QString(), 2, 2});
    ASSERT_TRUE(dialog);
    click(dialog->rendben);
    const QString list = QDir(folder()).filePath(QStringLiteral("report1.txt"));
    EXPECT_TRUE(test::readFile(list).startsWith("N\xE9v         ;"));
    const QList<ScriptedUiHost::Call> shown = ui_.calls(ScriptedUiHost::Kind::ShowText);
    ASSERT_EQ(shown.size(), 1) << "the list opens in the viewer";
    EXPECT_EQ(shown[0].title, QStringLiteral("report1.txt"));
    // The file holds code page 1250 bytes, but the viewer receives decoded text.
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("Név         ;Összeg")));
    EXPECT_EQ(shown[0].mode, NoticeMode::NoWait);
    // The dialog may be hidden or already deleted by then, so the pointer is tested before it is
    // used.
    EXPECT_TRUE(test::processEventsUntil([&] { return !dialog || !dialog->isVisible(); })) << "closed after the output";
}

TEST_F(OutputDialog, ReportToAFileNextToTheTemplateNeverOverwritesIt)
{
    // A name without an extension gets .txt, and so does one ending in .FRX, which would otherwise
    // name the template itself; any other extension, such as .lst, is kept.
    const struct {
        const char *box;
        const char *file;
    } cases[] = {{"LISTA", "LISTA.txt"}, {"LISTA.FRX", "LISTA.txt"}, {"kimenet.lst", "kimenet.lst"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box);
        ui_.clear();
        QPointer<output> dialog = open({QStringLiteral("LISTA"), 1, 3});
        ASSERT_TRUE(dialog);
        dialog->fajlnev->setText(QString::fromUtf8(c.box));
        click(dialog->rendben);
        EXPECT_EQ(ui_.messages(), QStringList{QStringLiteral("Állomány kész!")});
        // Two empty lines, a left margin of four spaces, one line for each row of q1, and a form
        // feed that closes the page.
        EXPECT_EQ(test::readFile(QDir(folder()).filePath(QString::fromUtf8(c.file))), "\r\n\r\n    Kov\xE1" "cs; Bt\r\n    Nagy \"\xD5\" \xFBr\r\n\f");
        EXPECT_EQ(test::readFile(QDir(folder()).filePath(QStringLiteral("LISTA.frx"))), templateBytes_);
    }
}

TEST_F(OutputDialog, PdfHtmlAndTiffAreWrittenWhereTheyBelongAndOpened)
{
    // Must exist before the first output, because the desktop settings are looked up when a file
    // is opened.
    ViewerDesktop desktop;
    const IoResult<QString> temp = privateTempFolder();
    ASSERT_TRUE(temp.ok());
    const QString lista = QDir(folder()).filePath(QStringLiteral("LISTA.frx"));
    // The PDF goes beside the template with .pdf added to the full name, giving LISTA.frx.pdf.
    // HTML and TIFF go to the private temporary folder under fixed names.
    const std::pair<int, QString> cases[] = {
        {6, lista + QStringLiteral(".pdf")},
        {7, QDir(temp.value()).filePath(QStringLiteral("MyReport.html"))},
        {8, QDir(temp.value()).filePath(QStringLiteral("MyReport.tif"))},
    };
    int count = 0;
    for (const auto &[kind, file] : cases) {
        SCOPED_TRACE(kind);
        QPointer<output> dialog = open({QStringLiteral("LISTA"), kind});
        ASSERT_TRUE(dialog);
        click(dialog->rendben);
        EXPECT_TRUE(QFileInfo::exists(file));
        // The log grows across the passes, so the third one waits for three entries and checks the
        // newest.
        EXPECT_EQ(desktop.opened(++count).last(), file);
    }
    // The external pdftotext writes to standard output because of the dash. Finding the name there
    // proves that the PDF holds real text; if the tool is not installed, the output is empty and
    // the check fails.
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {cases[0].second, QStringLiteral("-")});
    pdftotext.waitForFinished();
    EXPECT_TRUE(QString::fromUtf8(pdftotext.readAllStandardOutput()).contains(QStringLiteral("Kovács; Bt")));
}

TEST_F(OutputDialog, WordDocumentTellsTheMinutesOrFails)
{
    TestClock clock(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    QPointer<output> dialog = open({QStringLiteral("LISTA"), 5});
    ASSERT_TRUE(dialog);
    click(dialog->rendben);
    // The .doc file is RTF inside, recognised by its opening mark.
    EXPECT_TRUE(test::readFile(QDir(folder()).filePath(QStringLiteral("LISTA.doc"))).startsWith("{\\rtf1"));
    EXPECT_EQ(ui_.messages(), QStringList{QStringLiteral("A LISTA.DOC állomány kész  0.00 perc alatt")});

    ui_.clear();
    // A plain file named zart blocks the path zart/LISTA, so writing fails without any change of
    // permissions.
    ASSERT_TRUE(test::writeFile(QDir(folder()).filePath(QStringLiteral("zart")), "x"));
    dialog = open({QStringLiteral("LISTA"), 5});
    ASSERT_TRUE(dialog);
    dialog->fajlnev->setText(QStringLiteral("zart/LISTA"));
    click(dialog->rendben);
    EXPECT_EQ(ui_.messages(), QStringList{QStringLiteral("Hiba!")});
    ASSERT_TRUE(dialog) << "a failed output keeps the dialog";
    delete dialog;

    // Times are seconds of the day, and an end before the start means midnight was passed: from
    // 86390 to 50 is 10 + 50 = 60 seconds, one minute.
    const struct {
        double before, after, minutes;
    } times[] = {{100, 100, 0}, {0, 90, 1.5}, {86390, 50, 1}, {3600, 7200, 60}};
    for (const auto &t : times)
        EXPECT_DOUBLE_EQ(elapsedMinutes(t.before, t.after), t.minutes) << t.before << " " << t.after;
}

TEST_F(OutputDialog, AutostartRunsUnseenAndUntickedCloseKeepsTheDialog)
{
    // Created directly and not through open(), which would show the dialog and defeat the check
    // that an autostarted run stays unseen.
    QPointer<output> started = static_cast<output *>(a_form::create(new output({QStringLiteral("LISTA"), 1, 3, true}, nullptr, scope_)));
    test::processEventsUntil([&] { return !started; }, 2000);
    EXPECT_FALSE(started && started->isVisible());
    EXPECT_TRUE(QFileInfo::exists(QDir(folder()).filePath(QStringLiteral("LISTA.txt"))));

    QPointer<output> dialog = open({QStringLiteral("LISTA"), 1, 3});
    ASSERT_TRUE(dialog);
    // Unticking zaras is what keeps the dialog after a successful output, so the test must delete
    // it at the end.
    click(dialog->zaras);
    click(dialog->rendben);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    delete dialog;
}


// The workbooks on a `q1` whose columns `kivmezo` describes, one of width 0.
class Workbook : public OutputDialog {
protected:
    void SetUp() override
    {
        // The base sets up the folder and the template; its result sets are then replaced by a new
        // scope with wider tables.
        OutputDialog::SetUp();
        auto q1 = ResultSet::create(QStringLiteral("q1"), {field("nev", Type::Character, 10), field("osszeg", Type::Numeric, 10, 2),
                                                           field("rejtett", Type::Character, 3), field("db", Type::Integer, 4),
                                                           field("kod", Type::Numeric, 5), field("kelt", Type::Date, 8)});
        q1->append({chr("Kovács Bt"), Value::number(*Decimal::parse(QStringLiteral("12.50"))), chr("x"), Value::integer(3),
                    Value::number(7), Value::date(Date::fromYmd(2026, 3, 5))});
        q1->append({chr("Nagy Kft"), Value::number(*Decimal::parse(QStringLiteral("1000.25"))), chr("y"), Value::integer(4),
                    Value::number(8), Value::date(Date())});
        auto kivmezo = ResultSet::create(QStringLiteral("kivmezo"), {field("pozjel", Type::Character, 1), field("lekfej", Type::Character, 12),
                                                                     field("width", Type::Integer, 4), field("field_type", Type::Character, 1),
                                                                     field("kezelfunk", Type::Character, 5)});
        // The letters A to F match the six fields of q1 in order. C has width 0 but still uses up
        // its place, so D describes db and not rejtett. E is flagged X to be left out of the sums,
        // and the last row has no letter and drops out altogether.
        const struct {
            const char *pozjel, *lekfej;
            int width;
            const char *type, *flags;
        } columns[] = {{"B", "Összeg", 80, "N", ""}, {"A", "Név", 100, "C", ""}, {"C", "Rejtett", 0, "C", ""},
                       {"D", "Darab", 40, "I", ""},   {"E", "Kód", 40, "N", "X"},  {"F", "Kelt", 60, "D", ""},
                       {"", "Kimarad", 40, "N", ""}};
        for (const auto &c : columns)
            kivmezo->append({chr(c.pozjel), chr(c.lekfej), Value::integer(c.width), chr(c.type), chr(c.flags)});
        // The fejlec field of _lek supplies the title of the formatted sheet.
        auto lek = ResultSet::create(QStringLiteral("_lek"), {field("fejlec", Type::Character, 30)});
        lek->append({chr("Forgalom 2026")});
        scope_ = std::make_shared<DataScope>();
        scope_->open(kivmezo, QStringLiteral("kivmezo"));
        scope_->open(lek, QStringLiteral("_lek"));
        scope_->open(q1, QStringLiteral("q1"));
    }
    // A cell absent from the workbook comes back as an empty object, so tests can ask for any
    // address.
    QJsonObject cell(const QJsonObject &book, const char *name) { return book[QStringLiteral("cells")][QLatin1String(name)].toObject(); }
    // Whether the cell holds a value (a style alone does not count).
    bool holds(const QJsonObject &book, const char *name) { return !cell(book, name)["v"].isNull() && !cell(book, name)["v"].isUndefined(); }
    QString path(const char *name) const { return QDir(folder()).filePath(QString::fromLatin1(name)); }
};

TEST_F(Workbook, FormattedSheetHasTitleHeadingsDataAndSums)
{
    TestClock clock(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    ViewerDesktop desktop;
    QPointer<output> dialog = open({QString(), 4, 1});
    ASSERT_TRUE(dialog);
    click(dialog->rendben);
    const QString file = path("report1.xlsx");
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(desktop.opened(1), QStringList{file});
    // The waiting notice is shown during the run and has to be gone when the click returns.
    EXPECT_EQ(ui_.calls(ScriptedUiHost::Kind::ShowWait).first().text, QStringLiteral("Készítem az új Excel táblát....."));
    EXPECT_TRUE(ui_.waitText().isEmpty());

    const QJsonObject book = test::readWorkbook(file);
    const QJsonObject title = cell(book, "B2");
    EXPECT_EQ(title["v"].toString(), QStringLiteral("Forgalom 2026"));
    EXPECT_EQ(title["font"].toString(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(title["size"].toDouble(), 14);
    EXPECT_TRUE(title["bold"].toBool());
    // Five columns are visible, B to F, so the date stands over F.
    const QJsonObject date = cell(book, "F1");
    EXPECT_EQ(date["v"].toString(), QStringLiteral("2026.03.05")) << "above the last column";
    EXPECT_EQ(date["size"].toDouble(), 9);
    EXPECT_FALSE(date["bold"].toBool());

    // The width-0 row takes its column of q1 but writes nothing.
    const char *headings[][2] = {{"B4", "Név"}, {"C4", "Összeg"}, {"D4", "Darab"}, {"E4", "Kód"}, {"F4", "Kelt"}};
    for (const auto &[at, text] : headings) {
        const QJsonObject h = cell(book, at);
        EXPECT_EQ(h["v"].toString(), QString::fromUtf8(text)) << at;
        EXPECT_EQ(h["fill"].toString(), QStringLiteral("00FFFF")) << at;
        EXPECT_EQ(h["bottom"].toString(), QStringLiteral("medium")) << at;
    }
    // Nothing may follow F: the hidden column leaves no gap, and the row without a letter adds no
    // column.
    EXPECT_TRUE(cell(book, "G4").isEmpty());

    // Texts keep the padding of their field, hence the trimming.
    EXPECT_EQ(cell(book, "B5")["v"].toString().trimmed(), QStringLiteral("Kovács Bt"));
    EXPECT_EQ(cell(book, "C5")["v"].toDouble(), 12.5);
    EXPECT_EQ(cell(book, "C5")["fmt"].toString(), QStringLiteral("0.00"));
    EXPECT_EQ(cell(book, "D5")["v"].toDouble(), 3);
    EXPECT_EQ(cell(book, "F5")["v"].toString(), QStringLiteral("2026.03.05"));
    EXPECT_EQ(cell(book, "F5")["fmt"].toString(), QStringLiteral("yyyy.mm.dd"));
    EXPECT_EQ(cell(book, "B5")["bottom"].toString(), QStringLiteral("thin"));
    // Each data row has a thin bottom border except the last, row 6 here, which gets the double
    // one.
    EXPECT_EQ(cell(book, "B6")["bottom"].toString(), QStringLiteral("double")) << "the closing rule";
    EXPECT_EQ(cell(book, "B6")["font"].toString(), QStringLiteral("Times New Roman"));
    EXPECT_TRUE(cell(book, "B6")["bold"].toBool());

    // A sum only under N and Y columns without X: none under the integer or the X-flagged one.
    EXPECT_EQ(cell(book, "C7")["v"].toString(), QStringLiteral("=SUM(C5:C6)"));
    EXPECT_EQ(cell(book, "C7")["fill"].toString(), QStringLiteral("FFFF00"));
    for (const char *none : {"B7", "D7", "E7", "F7"})
        EXPECT_FALSE(holds(book, none)) << none;
    EXPECT_GT(book["widths"]["B"].toDouble(), book["widths"]["D"].toDouble()) << "widths follow the longest text";
    // The workbook leaves kivmezo filtered and ordered just as the text list does: record 2 is A,
    // record 1 is B, and record 7 has no letter.
    EXPECT_EQ(scope_->set(QStringLiteral("kivmezo"))->visibleRecnos(), (std::vector<int>{2, 1, 3, 4, 5, 6}));
}

TEST_F(Workbook, CrossTableTakesColumnNamesAndSumsAllButTheFirst)
{
    // kivmezo and _lek are still open from the setup, yet for this q1 the headings are its own
    // field names and no title is written.
    auto q1 = ResultSet::create(QStringLiteral("q1"), {field("ev", Type::Numeric, 4), field("jan", Type::Numeric, 10),
                                                       field("feb", Type::Numeric, 10), field("_sumx", Type::Numeric, 12)});
    q1->append({Value::number(2025), Value::number(1), Value::number(2), Value::number(3)});
    q1->append({Value::number(2026), Value::number(10), Value::number(20), Value::number(30)});
    // The old q1 is closed before its replacement is opened under the same name.
    scope_->close(QStringLiteral("q1"));
    scope_->open(q1, QStringLiteral("q1"));
    ASSERT_TRUE(writeFormattedWorkbook(*scope_, path("kereszt.xlsx"), QDate(2026, 3, 5)).ok());
    const QJsonObject book = test::readWorkbook(path("kereszt.xlsx"));
    EXPECT_TRUE(cell(book, "B2").isEmpty()) << "no title";
    const char *names[][2] = {{"B4", "ev"}, {"C4", "jan"}, {"D4", "feb"}, {"E4", "_sumx"}};
    for (const auto &[at, name] : names)
        EXPECT_EQ(cell(book, at)["v"].toString(), QString::fromLatin1(name)) << at;
    EXPECT_EQ(cell(book, "E1")["v"].toString(), QStringLiteral("2026.03.05"));
    // The first column holds the row's key, here the year, so adding it up would mean nothing.
    EXPECT_FALSE(holds(book, "B7"));
    EXPECT_EQ(cell(book, "C7")["v"].toString(), QStringLiteral("=SUM(C5:C6)"));
    EXPECT_EQ(cell(book, "E7")["v"].toString(), QStringLiteral("=SUM(E5:E6)"));

    // An empty q1: title, headings and the date only.
    scope_->close(QStringLiteral("q1"));
    // Only the structure is copied, so there are no records; the sheet then has neither data rows
    // nor sums.
    scope_->open(q1->copyStructure(QStringLiteral("q1")), QStringLiteral("q1"));
    scope_->close(QStringLiteral("kivmezo"));
    ASSERT_TRUE(writeFormattedWorkbook(*scope_, path("ures.xlsx"), QDate(2026, 3, 5)).ok());
    const QJsonObject empty = test::readWorkbook(path("ures.xlsx"));
    QStringList written = empty["cells"].toObject().keys();
    written.sort();
    EXPECT_EQ(written, (QStringList{"B4", "C4", "D4", "E1", "E4"}));
}

TEST_F(Workbook, WithoutExcelTheSelectedSetIsCopiedUnderItsColumnNames)
{
    ViewerDesktop desktop;
    // Destination 3 writes report.xlsx, a different name from the report1.xlsx of the formatted
    // sheet.
    QPointer<output> dialog = open({QString(), 4, 3});
    ASSERT_TRUE(dialog);
    click(dialog->rendben);
    const QString file = path("report.xlsx");
    EXPECT_EQ(desktop.opened(1), QStringList{file});
    const QJsonObject book = test::readWorkbook(file);
    EXPECT_EQ(cell(book, "A1")["v"].toString(), QStringLiteral("nev"));
    // This copy ignores the widths in kivmezo: kelt is in F because the hidden rejtett still takes
    // column C. The sheet starts at A1, with the names in row 1 and the data from row 2.
    EXPECT_EQ(cell(book, "F1")["v"].toString(), QStringLiteral("kelt"));
    EXPECT_EQ(cell(book, "A2")["v"].toString().trimmed(), QStringLiteral("Kovács Bt"));
    EXPECT_EQ(cell(book, "B3")["v"].toDouble(), 1000.25);
    EXPECT_EQ(cell(book, "F2")["v"].toString(), QStringLiteral("2026.03.05"));
    EXPECT_FALSE(QFileInfo::exists(path("report1.xlsx")));
}

// Printer runs land in PDF files of the test's own, one per copy: this
// machine has no printer.
class PrinterRuns {
public:
    explicit PrinterRuns(const QString &folder)
    {
        // The callback keeps a pointer to this object, so the object must stay in place until the
        // destructor restores the previous redirect. The folder is captured by value and needs no
        // such care.
        previous_ = setPrinterRedirect([this, folder](QPrinter &printer, int copy) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            // The copy number makes the file name, so copies do not overwrite each other, and runs
            // lists the files in printing order.
            runs << QDir(folder).filePath(QStringLiteral("run%1.pdf").arg(copy));
            printer.setOutputFileName(runs.back());
        });
    }
    ~PrinterRuns() { setPrinterRedirect(previous_); }
    QStringList runs;

private:
    PrinterRedirect previous_;
};

// Six pages of one row each, the row's number on it.
class PrintedPages : public OutputDialog {
protected:
    void SetUp() override
    {
        OutputDialog::SetUp();
        // The third value of each row is ertek, numbered 1 to 6, so the printed text tells which
        // page it came from.
        scope_ = test::townScope({{"", "", 1}, {"", "", 2}, {"", "", 3}, {"", "", 4}, {"", "", 5}, {"", "", 6}});
        ReportDesign design = test::smallPageDesign(40);
        // STR pads its result with blanks on the left; ALLTRIM removes them, leaving "sor 2".
        design.detail = test::band({test::fieldItem(QStringLiteral("'sor ' + ALLTRIM(STR(q1.ertek))"))}, 20);
        ASSERT_TRUE(test::writeFile(QDir(folder()).filePath(QStringLiteral("oldalak.frx")), writeReportTemplate(design)));
    }
    // The old number is selected before typing, so the new text replaces it instead of being added
    // to it.
    static void type(QSpinBox *box, const QString &text)
    {
        QLineEdit *edit = box->findChild<QLineEdit *>();
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }
    // Initialised when the fixture is constructed, before SetUp runs, so the redirect is in force
    // before any dialog opens and folder() must already be usable at that point.
    PrinterRuns printer_{folder()};
};

TEST_F(PrintedPages, CopiesOfAPageRangeAreRunsOfTheirOwnOnTheChosenPrinter)
{
    QPointer<output> dialog = open({QStringLiteral("oldalak"), 1, 2});
    ASSERT_TRUE(dialog);
    // The chooser takes its answer from the queue, so the name is queued before the click.
    ui_.queuePrinter(QStringLiteral("Irodai"));
    QTest::mouseClick(dialog->nyomtatoValaszto, Qt::LeftButton);
    EXPECT_EQ(dialog->nyomtato->text(), QStringLiteral("Irodai"));
    type(dialog->peldany, QStringLiteral("3"));
    click(dialog->oldalak);
    type(dialog->oldaltol, QStringLiteral("2"));
    type(dialog->oldalig, QStringLiteral("4"));
    click(dialog->rendben);
    // "Irodai" is no printer of this machine: told so, and printed on regardless.
    EXPECT_EQ(ui_.messages(), QStringList{QStringLiteral("A printer átirányítás nem sikerült! Klikk az OK gomra!")});
    EXPECT_EQ(ui_.calls(ScriptedUiHost::Kind::MessageBox).first().style, msgbox::Ok);
    ASSERT_EQ(printer_.runs.size(), 3);
    for (const QString &run : printer_.runs) {
        // Both ends of the range are printed: 2 to 4 is three pages in each copy.
        EXPECT_EQ(test::pdfPages(run), 3) << run.toStdString();
        // simplified() turns the line and page breaks into single spaces, so the three pages read
        // as one line.
        EXPECT_EQ(test::pdfText(run).simplified(), QStringLiteral("sor 2 sor 3 sor 4"));
    }
}

TEST_F(PrintedPages, AutostartPrintsUnseen)
{
    // Shown by hand it would not be unseen, so open() is avoided here too. No range and no copy
    // count are given: one run with all six pages is expected.
    QPointer<output> started = static_cast<output *>(a_form::create(new output({QStringLiteral("oldalak"), 1, 2, true}, nullptr, scope_)));
    test::processEventsUntil([&] { return !started; }, 2000);
    EXPECT_FALSE(started && started->isVisible());
    ASSERT_EQ(printer_.runs.size(), 1);
    EXPECT_EQ(test::pdfPages(printer_.runs[0]), 6);
}

TEST_F(OutputDialog, ChosenPrinterStaysCurrentAndThePortListShowsForTheTextList)
{
    QPointer<output> dialog = open({QStringLiteral("LISTA"), 1});
    ASSERT_TRUE(dialog);
    const QString before = dialog->printer_name;
    // Nothing is queued, which the chooser reports as a cancellation; both the dialog's printer
    // and the current one must stay.
    QTest::mouseClick(dialog->nyomtatoValaszto, Qt::LeftButton);  // cancelled
    EXPECT_EQ(dialog->printer_name, before);
    EXPECT_EQ(currentPrinter(), before);
    ui_.queuePrinter(QStringLiteral("Emelet"));
    QTest::mouseClick(dialog->nyomtatoValaszto, Qt::LeftButton);
    EXPECT_EQ(ui_.calls(ScriptedUiHost::Kind::ChoosePrinter).last().title, before) << "the chooser starts on the current one";
    delete dialog;
    EXPECT_EQ(currentPrinter(), QStringLiteral("Emelet")) << "kept after the dialog";
    dialog = open({QStringLiteral("LISTA"), 1});
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->nyomtato->text(), QStringLiteral("Emelet"));

    EXPECT_FALSE(dialog->portLista->isVisible());
    // Kind 2, the text list, swaps the printer name for the list of ports.
    click(dialog->fajta->button(2));
    EXPECT_TRUE(dialog->portLista->isVisible());
    EXPECT_EQ(dialog->portLista->currentText(), QStringLiteral("LPT1"));
    EXPECT_EQ(dialog->nyomtatoFelirat->text(), QStringLiteral("Nyomtató port:"));
    click(dialog->fajta->button(1));
    EXPECT_FALSE(dialog->portLista->isVisible());
    delete dialog;

    // A name that matches no printer is refused with false, before the current printer is touched.
    EXPECT_FALSE(output::setprinter(QStringLiteral("nincs ilyen nyomtató")));
    EXPECT_EQ(currentPrinter(), QStringLiteral("Emelet")) << "an unknown printer changes nothing";
}

TEST_F(OutputDialog, TheFolderChooserPutsTheReportFileIntoTheFileBox)
{
    const QString sub = QDir(folder()).filePath(QStringLiteral("ki"));
    ASSERT_TRUE(QDir().mkpath(sub));
    QPointer<output> dialog = open({QStringLiteral("LISTA"), 1, 3});
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->mappa, Qt::LeftButton);  // cancelled
    EXPECT_EQ(dialog->fajlnev->text(), QStringLiteral("LISTA"));
    ui_.queuePath(sub);
    QTest::mouseClick(dialog->mappa, Qt::LeftButton);
    // The cancelled call counts as well, so the two clicks give two calls.
    EXPECT_EQ(ui_.calls(ScriptedUiHost::Kind::ChooseFolder).size(), 2);
    EXPECT_EQ(dialog->fajlnev->text(), QDir(sub).filePath(QStringLiteral("LISTA.FRX")));
    // The box now ends in LISTA.FRX, so the extension is replaced once more and the report lands
    // in the chosen folder as LISTA.txt.
    click(dialog->rendben);
    EXPECT_TRUE(QFileInfo::exists(QDir(sub).filePath(QStringLiteral("LISTA.txt"))));
}

}  // namespace
}  // namespace tav
