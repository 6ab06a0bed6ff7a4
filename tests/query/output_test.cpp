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
#include "query/output.h"
#include "query/output_text_list.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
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
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
            saved_.emplace_back(name, qgetenv(name));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath("config")));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(dir_.filePath("etc")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.filePath("data")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(dir_.filePath("sysdata") + ":/usr/share"));
        const QString viewer = dir_.filePath("viewer.sh");
        log_ = dir_.filePath("opened.txt");
        QDir().mkpath(dir_.filePath("data/applications"));
        QDir().mkpath(dir_.filePath("config"));
        test::writeFile(viewer, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + QFile::encodeName(log_) + "\"\n");
        QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        test::writeFile(dir_.filePath("data/applications/tavview.desktop"),
                        "[Desktop Entry]\nType=Application\nName=Viewer\nExec=\"" + QFile::encodeName(viewer) + "\" %f\n");
        test::writeFile(dir_.filePath("config/mimeapps.list"),
                        "[Default Applications]\ntext/plain=tavview.desktop;\napplication/pdf=tavview.desktop;\n"
                        "text/html=tavview.desktop;\nimage/tiff=tavview.desktop;\n");
    }
    ~ViewerDesktop()
    {
        for (const auto &[name, value] : saved_)
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
    }
    // The files opened so far, waiting until `count` came.
    QStringList opened(int count)
    {
        QStringList files;
        test::processEventsUntil([&] {
            if (QFileInfo::exists(log_))
                files = QString::fromUtf8(test::readFile(log_)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            return files.size() >= count;
        }, 5000);
        return files;
    }

private:
    QTemporaryDir dir_;
    QString log_;
    std::vector<std::pair<const char *, QByteArray>> saved_;
};

class OutputDialog : public testing::FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        scope_ = std::make_shared<DataScope>();
        auto q1 = ResultSet::create(QStringLiteral("q1"), {field("nev", Type::Character, 12), field("osszeg", Type::Numeric, 10, 2),
                                                           field("kelt", Type::Date, 8), field("aktiv", Type::Logical, 1)});
        q1->append({chr("Kovács; Bt"), Value::number(*Decimal::parse(QStringLiteral("12.7"))), Value::date(Date::fromYmd(2026, 3, 5)),
                    Value::logical(true)});
        q1->append({chr("Nagy \"Ő\" űr"), Value::number(-3), Value::date(Date()), Value::logical(false)});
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
        templateBytes_ = writeReportTemplate(design);
        ASSERT_TRUE(test::writeFile(QDir(folder()).filePath(QStringLiteral("LISTA.frx")), templateBytes_));
    }

    QPointer<output> open(const FormArguments &arguments)
    {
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
    delete browse;

    QDir(folder()).mkdir(QStringLiteral("riport"));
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
    click(dialog->fajta->button(1));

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
        EXPECT_EQ(QString::fromLatin1(bytes.value()).toStdString(), QString::fromLatin1(c.expected).toStdString());
    }
    // kivmezo stays filtered to its chosen rows, in letter order.
    const auto kivmezo = scope_->set(QStringLiteral("kivmezo"));
    EXPECT_EQ(kivmezo->visibleRecnos(), (std::vector<int>{3, 1, 4, 5}));

    scope_->close(QStringLiteral("kivmezo"));
    EXPECT_TRUE(textListBytes(*scope_, QLatin1Char(';')).value().startsWith("nev;osszeg;kelt;aktiv\r\n")) << "no kivmezo: q1's names";
}

TEST_F(OutputDialog, TextListFromTheDialogIsWrittenAndOpened)
{
    ViewerDesktop desktop;
    QPointer<output> dialog = open({QString(), 2, 2});
    ASSERT_TRUE(dialog);
    click(dialog->rendben);
    const QString list = QDir(folder()).filePath(QStringLiteral("report1.txt"));
    EXPECT_TRUE(test::readFile(list).startsWith("N\xE9v         ;"));
    EXPECT_EQ(desktop.opened(1), QStringList{list});
    EXPECT_TRUE(test::processEventsUntil([&] { return !dialog || !dialog->isVisible(); })) << "closed after the output";
}

TEST_F(OutputDialog, ReportToAFileNextToTheTemplateNeverOverwritesIt)
{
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
        EXPECT_EQ(test::readFile(QDir(folder()).filePath(QString::fromUtf8(c.file))), "\r\n\r\n    Kov\xE1" "cs; Bt\r\n    Nagy \"\xD5\" \xFBr\r\n\f");
        EXPECT_EQ(test::readFile(QDir(folder()).filePath(QStringLiteral("LISTA.frx"))), templateBytes_);
    }
}

TEST_F(OutputDialog, PdfHtmlAndTiffAreWrittenWhereTheyBelongAndOpened)
{
    ViewerDesktop desktop;
    const IoResult<QString> temp = privateTempFolder();
    ASSERT_TRUE(temp.ok());
    const QString lista = QDir(folder()).filePath(QStringLiteral("LISTA.frx"));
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
        EXPECT_EQ(desktop.opened(++count).last(), file);
    }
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
    EXPECT_TRUE(test::readFile(QDir(folder()).filePath(QStringLiteral("LISTA.doc"))).startsWith("{\\rtf1"));
    EXPECT_EQ(ui_.messages(), QStringList{QStringLiteral("A LISTA.DOC állomány kész  0.00 perc alatt")});

    ui_.clear();
    ASSERT_TRUE(test::writeFile(QDir(folder()).filePath(QStringLiteral("zart")), "x"));
    dialog = open({QStringLiteral("LISTA"), 5});
    ASSERT_TRUE(dialog);
    dialog->fajlnev->setText(QStringLiteral("zart/LISTA"));
    click(dialog->rendben);
    EXPECT_EQ(ui_.messages(), QStringList{QStringLiteral("Hiba!")});
    ASSERT_TRUE(dialog) << "a failed output keeps the dialog";
    delete dialog;

    const struct {
        double before, after, minutes;
    } times[] = {{100, 100, 0}, {0, 90, 1.5}, {86390, 50, 1}, {3600, 7200, 60}};
    for (const auto &t : times)
        EXPECT_DOUBLE_EQ(output::elapsedMinutes(t.before, t.after), t.minutes) << t.before << " " << t.after;
}

TEST_F(OutputDialog, AutostartRunsUnseenAndUntickedCloseKeepsTheDialog)
{
    QPointer<output> started = static_cast<output *>(a_form::create(new output({QStringLiteral("LISTA"), 1, 3, true}, nullptr, scope_)));
    test::processEventsUntil([&] { return !started; }, 2000);
    EXPECT_FALSE(started && started->isVisible());
    EXPECT_TRUE(QFileInfo::exists(QDir(folder()).filePath(QStringLiteral("LISTA.txt"))));

    QPointer<output> dialog = open({QStringLiteral("LISTA"), 1, 3});
    ASSERT_TRUE(dialog);
    click(dialog->zaras);
    click(dialog->rendben);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    delete dialog;
}

}  // namespace
}  // namespace tav
