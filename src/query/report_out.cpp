/*
 * Lets the user choose where and how a report template is output, then runs it in the opener's
 * data scope. The constructor builds the controls and sets them from the arguments, and Load
 * refuses the form when no template can be had. On confirmation the template path is settled
 * first, then the report is run and goes to a PDF, the printer or a modal preview. Cancelling the
 * template choice keeps the dialog open; after an attempted output it is released, even if that
 * output failed.
 */
#include "query/report_out.h"

#include "foundation/base_controls.h"
#include "foundation/report_files.h"
#include "foundation/utility.h"
#include "platform/report/report_printer.h"
#include "platform/report/report_runner.h"
#include "platform/ui/ui_host.h"
#include "query/output_runs.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QRadioButton>
#include <QToolButton>

namespace tav {

namespace {

QRadioButton *option(const QString &text, QWidget *parent, int x, int y)
{
    auto *button = new QRadioButton(text, parent);
    button->move(x, y);
    button->adjustSize();
    return button;
}

QSpinBox *pageBox(int value, QWidget *parent, int x, int y)
{
    auto *box = new a_spinner(parent);
    // The upper limit doubles as the open end of a range: 1 to 9999 is the form's initial extent.
    box->setRange(1, 9999);
    box->setValue(value);
    box->setGeometry(x, y, 60, 22);
    return box;
}

// Compares the ending without regard to case: "list" becomes "list.frx", while "LIST.FRX" stays as
// it is.
QString withFrx(const QString &name)
{
    return name.right(3).compare(QLatin1String("frx"), Qt::CaseInsensitive) == 0 ? name : name + QStringLiteral(".frx");
}

}  // namespace

report_out::report_out(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope)
    : a_form(parent, std::move(callerScope))
{
    setObjectName(QStringLiteral("report_out"));
    report_file = arguments.value(0).toString().trimmed();
    setWindowTitle(QStringLiteral("Riport nyomtatása") + QString(20, QLatin1Char(' ')) + QStringLiteral("File:")
                   + report_file);
    resize(430, 250);

    // Radio buttons under one parent exclude each other by default, so destination and extent each
    // need a group to keep a choice of their own.
    auto *destinations = new QButtonGroup(this);
    nyomtatora = option(QStringLiteral("Nyomtatóra"), this, 10, 10);
    szemle = option(QStringLiteral("Képernyős szemle"), this, 10, 34);
    pdfFile = option(QStringLiteral("PDF File"), this, 10, 58);
    for (QRadioButton *b : {nyomtatora, szemle, pdfFile})
        destinations->addButton(b);
    auto *extent = new QButtonGroup(this);
    teljes = option(QStringLiteral("Teljes riport"), this, 200, 10);
    oldalak = option(QStringLiteral("Oldalak"), this, 200, 34);
    extent->addButton(teljes);
    extent->addButton(oldalak);
    teljes->setChecked(true);
    tol = pageBox(1, this, 200, 58);
    auto *dash = new v_label(QStringLiteral("_"), this);
    dash->setGeometry(264, 58, 10, 22);
    ig = pageBox(9999, this, 276, 58);
    auto *copies = new v_label(QStringLiteral("Példányszám"), this);
    copies->setGeometry(10, 92, 100, 22);
    peldany = new a_spinner(this);
    peldany->setRange(1, 999);
    peldany->setGeometry(110, 92, 70, 22);
    auto *printerLabel = new v_label(QStringLiteral("Nyomtató választás"), this);
    printerLabel->setGeometry(10, 124, 140, 22);
    nyomtato = new a_textboxd(this);
    nyomtato->setGeometry(150, 124, 230, 22);
    nyomtato->setText(currentPrinter());
    auto *choose = new QToolButton(this);
    choose->setText(QStringLiteral("🖶"));
    choose->setToolTip(QStringLiteral("Nyomtató választás"));
    choose->setGeometry(386, 122, 28, 26);
    fileBox = new a_textbox(this);
    fileBox->setGeometry(10, 158, 300, 22);
    // Only the part after the last backslash is offered: `a\b\list` gives `list`.
    fileBox->setText(report_file.section(QLatin1Char('\\'), -1));
    rendben = new a_btn_ok(this);
    rendben->setGeometry(224, 210, 90, 28);
    megse = new a_btn(QStringLiteral("Mégse"), this);
    megse->setGeometry(320, 210, 90, 28);

    // A missing argument means 2, and a value other than 1 or 3 also selects the preview.
    const int destination = arguments.size() > 1 ? arguments.value(1).toInt() : 2;
    (destination == 1 ? nyomtatora : destination == 3 ? pdfFile : szemle)->setChecked(true);
    pdfFile->setEnabled(arguments.size() > 2 ? arguments.value(2).toBool() : true);
    connect(nyomtatora, &QRadioButton::toggled, this, &report_out::enablePages);
    connect(oldalak, &QRadioButton::toggled, this, &report_out::enablePages);
    // A click on the preview puts the range back to 1 to 9999. confirm() reads the boxes for the
    // preview too, so a range typed for the printer would otherwise still limit it.
    connect(szemle, &QRadioButton::clicked, this, [this] {
        tol->setValue(1);
        ig->setValue(9999);
        enablePages();
    });
    connect(choose, &QToolButton::clicked, this, [this] {
        // The choice becomes the program's current printer; the system's default stays.
        const QString chosen = uiHost().choosePrinter(nyomtato->text());
        // An empty name means nothing was chosen; the current printer stays.
        if (chosen.isEmpty())
            return;
        setCurrentPrinter(chosen);
        nyomtato->setText(chosen);
    });
    connect(rendben, &QAbstractButton::clicked, this, &report_out::confirm);
    connect(megse, &QAbstractButton::clicked, this, &a_form::release);
    // The initial choices were made before the signals were connected, so the page boxes are
    // brought into line here.
    enablePages();
}

bool report_out::Load()
{
    // The download is tried only when the file is not found locally, so a local template takes
    // precedence over the server's.
    if (!a_form::Load())
        return false;
    // Only the current folder or the server: the program folder is looked at on "Rendben".
    return QFileInfo::exists(withFrx(report_file)) || riport_down_load(dataScope(), report_file);
}

void report_out::enablePages()
{
    // The page boxes are open only when printing a range; their values stay while they are
    // disabled.
    const bool pages = nyomtatora->isChecked() && oldalak->isChecked();
    tol->setEnabled(pages);
    ig->setEnabled(pages);
}

QString report_out::resolveTemplate()
{
    const QString file = withFrx(report_file);
    if (QFileInfo::exists(file))
        return file;
    // Only the file name is kept, so a folder given in `report_file` plays no part in this second
    // lookup.
    const QString inProgramFolder = QDir(QCoreApplication::applicationDirPath()).filePath(QFileInfo(file).fileName());
    if (QFileInfo::exists(inProgramFolder))
        return inProgramFolder;
    messagebox2(QStringLiteral("Nincs riport file!\n") + inProgramFolder, msgbox::IconQuestion);
    // The user may pick another template; an empty path tells confirm() that none was picked.
    return uiHost().openFileName({QStringLiteral("frx"), QStringLiteral("Riport file:"), {}, {}});
}

bool report_out::pdf(const QString &templatePath)
{
    // The && chain writes nothing unless the template ran. The suffix is added to the full name,
    // so `list.frx` gives `list.frx.pdf`.
    ReportRunner runner;
    return runTemplate(runner, templatePath, dataScope())
           && writeAndOpen(runner, QStringLiteral("pdf"), templatePath + QStringLiteral(".pdf"), QStringLiteral("Acrobat Reader betöltése"));
}

bool report_out::word(const QString &templatePath)
{
    ReportRunner runner;
    return runTemplate(runner, templatePath, dataScope()) && writeWordDocument(runner, fileBox->text());
}

void report_out::confirm()
{
    const QString templatePath = resolveTemplate();
    // Returns before release(), so the user can try again with the dialog's settings intact.
    if (templatePath.isEmpty())
        return;
    if (pdfFile->isChecked()) {
        pdf(templatePath);
    } else {
        ReportRunner runner;
        if (runTemplate(runner, templatePath, dataScope())) {
            // Left at its default when the whole report is wanted, so the boxes count only with
            // "Oldalak" checked.
            ReportPageRange pages;
            if (oldalak->isChecked())
                pages = {tol->value(), ig->value()};
            if (nyomtatora->isChecked()) {
                ReportPrintOptions options;
                options.copies = peldany->value();
                options.pages = pages;
                if (const IoStatus printed = printReportOn(runner.document(), nyomtato->text(), options); !printed)
                    messagebox2(printed.error(), msgbox::IconStop);
            } else {
                // The pointer deletes the preview at the end of this block, before the dialog is
                // released and before the runner declared above it goes. exec() blocks, so the
                // runner outlives the display.
                std::unique_ptr<QDialog> preview(runner.preview(templatePath, this, pages));
                preview->setWindowState(Qt::WindowMaximized);
                preview->exec();
            }
        }
    }
    release();
}

}  // namespace tav
