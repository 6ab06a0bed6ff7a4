// The output dialog (see output.h).

#include "query/output.h"

#include "foundation/base_controls.h"
#include "foundation/report_files.h"
#include "foundation/utility.h"
#include "platform/core/file_paths.h"
#include "platform/core/codepage.h"
#include "platform/report/report_printer.h"
#include "platform/report/report_text.h"
#include "platform/rows/data_scope.h"
#include "platform/rows/result_set_model.h"
#include "platform/state/clock.h"
#include "platform/ui/ui_host.h"
#include "query/output_runs.h"
#include "query/output_text_list.h"
#include "query/output_workbook.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tav {

namespace {

// Kind k takes caption k - 1, so this order is tied to the kind numbers that runOutput tests: 4 is
// the workbook and 6 the PDF. Moving a caption without its number would label the wrong output.
const char *const kKindCaptions[] = {"Jelentés", "Text alapú lista", "Szemle", "Excel tábla", "Word dokumentum", "PDF (Acrobat Reader) file",
                                     "HTML", "TIFF"};

// The program folder: where the running program file lies.
QString programFolder() { return QCoreApplication::applicationDirPath(); }

// `name` with '.FRX' appended unless it ends in FRX.
QString withFrx(const QString &name)
{
    return name.right(3).compare(QLatin1String("FRX"), Qt::CaseInsensitive) == 0 ? name : name + QStringLiteral(".FRX");
}

// The stem of a template name: no folder, no extension.
QString stemOf(const QString &name)
{
    // "riport/LISTA.FRX" gives "LISTA". Another extension is kept as part of the stem, so
    // "LISTA.V2" stays whole.
    const QString file = QFileInfo(nativePath(name)).fileName();
    return file.right(4).compare(QLatin1String(".frx"), Qt::CaseInsensitive) == 0 ? file.chopped(4) : file;
}

}  // namespace

// The arguments are just stored here. The controls are built in Load, so nothing may touch them
// before it has run.
output::output(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope)
    : a_form(parent, std::move(callerScope)), arguments_(arguments)
{
    setObjectName(QStringLiteral("output"));
}

// The same three buttons mean different things by kind: for kind 2 they choose the separator, for
// kind 4 the sort of workbook. The order must match the destination numbers that txt and runOutput
// use.
QStringList output::destinationCaptions(int kind)
{
    switch (kind) {
    case 1:
        return {QStringLiteral("Képernyőre"), QStringLiteral("Nyomtatóra"), QStringLiteral("Állományba")};
    case 2:
        return {QStringLiteral("TAB elválasztó"), QStringLiteral("; elválasztó"), QStringLiteral(", elválasztó")};
    case 4:
        return {QStringLiteral("Formázott"), QStringLiteral("Egyszerű"), QStringLiteral("Excel nélkül")};
    default:
        return {QStringLiteral("Képernyőre"), QStringLiteral("Nyomtatóra"), QStringLiteral("Állomány")};
    }
}

// A template name in the box becomes a text file name: "lista.frx" gives "lista.txt", as does
// plain "lista", while "lista.prn" is kept. A relative result is placed in the current folder.
QString output::textReportPath(const QString &fileBox)
{
    QString path = nativePath(fileBox.trimmed());
    const QFileInfo info(path);
    if (info.suffix().compare(QLatin1String("frx"), Qt::CaseInsensitive) == 0)
        path.chop(3), path += QStringLiteral("txt");
    else if (info.suffix().isEmpty())
        path += QStringLiteral(".txt");
    return QDir::isAbsolutePath(path) ? path : QDir::current().filePath(path);
}

// Reads the arguments, builds the controls and then makes sure the named template can be had.
// Without a name there is nothing to look for and the form opens at once; with a name that is
// neither found nor fetched the result is false.
bool output::Load()
{
    if (!a_form::Load())
        return false;
    const QString name = arguments_.value(0).toString().trimmed();
    // The defaults, browsing (3) and the first destination, apply when the argument is absent. A
    // given number out of range is clamped below instead: kind 0 becomes 1 and kind 12 becomes 8.
    kind_ = arguments_.size() > 1 ? arguments_.value(1).toInt() : 3;
    destination_ = arguments_.size() > 2 ? arguments_.value(2).toInt() : 1;
    autostart_volt = arguments_.value(3).toBool();
    kind_ = std::clamp(kind_, 1, 8);
    destination_ = std::clamp(destination_, 1, 3);
    report_file = name.toUpper();
    // The name is kept in the form as well, because jelentes prints on `printer_name`;
    // choosePrinter must keep the two in step.
    printer_name = currentPrinter();

    setWindowTitle(QStringLiteral("Kimenet vezérlő"));
    resize(520, 330);
    auto *kinds = new QGroupBox(this);
    kinds->setGeometry(10, 10, 200, 250);
    fajta = new QButtonGroup(this);
    for (int k = 1; k <= 8; ++k) {
        auto *option = new QRadioButton(QString::fromUtf8(kKindCaptions[k - 1]), kinds);
        option->setGeometry(8, 8 + (k - 1) * 29, 186, 24);
        // The button's id is the kind number itself, so idClicked hands chooseKind a value it can
        // use directly.
        fajta->addButton(option, k);
    }
    auto *places = new QGroupBox(this);
    places->setGeometry(220, 10, 290, 40);
    hova = new QButtonGroup(this);
    const QStringList captions = destinationCaptions(0);
    for (int d = 1; d <= 3; ++d) {
        auto *option = new QRadioButton(captions[d - 1], places);
        option->setGeometry(6 + (d - 1) * 95, 8, 92, 24);
        // The ids are the destination numbers 1 to 3, which runOutput reads back with checkedId.
        hova->addButton(option, d);
    }
    auto *copiesLabel = new v_label(QStringLiteral("Példányszám:"), this);
    copiesLabel->setGeometry(220, 60, 90, 22);
    peldany = new QSpinBox(this);
    peldany->setRange(1, 999);
    peldany->setGeometry(310, 60, 60, 22);
    // This button and "Oldalak" have no group. They exclude each other because they share the form
    // as parent, while the other radio buttons sit inside the group boxes. Another radio button
    // placed directly on the form would join this pair.
    teljes = new QRadioButton(QStringLiteral("Teljes riport"), this);
    teljes->setGeometry(220, 88, 120, 22);
    teljes->setChecked(true);
    oldalak = new QRadioButton(QStringLiteral("Oldalak"), this);
    oldalak->setGeometry(220, 112, 80, 22);
    oldaltol = new QSpinBox(this);
    oldaltol->setRange(1, 9999);
    oldaltol->setGeometry(300, 112, 60, 22);
    auto *dash = new v_label(QStringLiteral("-"), this);
    dash->setGeometry(364, 112, 10, 22);
    oldalig = new QSpinBox(this);
    oldalig->setRange(1, 9999);
    oldalig->setValue(9999);
    oldalig->setGeometry(376, 112, 60, 22);
    nyomtatoFelirat = new v_label(QStringLiteral("Nyomtató beállítása:"), this);
    nyomtatoFelirat->setGeometry(220, 144, 140, 22);
    portLista = new QComboBox(this);
    portLista->addItems({QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3")});
    portLista->setGeometry(364, 144, 80, 22);
    portLista->hide();
    nyomtato = new a_textbox(this);
    nyomtato->setGeometry(220, 168, 258, 22);
    nyomtato->setText(printer_name);
    nyomtato->setReadOnly(true);
    nyomtatoValaszto = new QToolButton(this);
    nyomtatoValaszto->setText(QStringLiteral("🖶"));
    nyomtatoValaszto->setToolTip(QStringLiteral("Nyomtató beállítása"));
    nyomtatoValaszto->setGeometry(482, 168, 28, 22);
    fajlnev = new a_textbox(this);
    fajlnev->setGeometry(220, 200, 258, 22);
    // The box starts with the file name alone, in the case it was given; `report_file` holds the
    // upper-case form.
    fajlnev->setText(nativePath(name).section(QLatin1Char('/'), -1));
    mappa = new a_btn_dot(this);
    mappa->setGeometry(482, 200, 28, 22);
    zaras = new a_check(QStringLiteral("Ablak zárása a művelet után"), this);
    zaras->setGeometry(220, 230, 290, 22);
    zaras->setChecked(true);
    rendben = new a_btn_ok(this);
    rendben->setGeometry(300, 290, 100, 28);
    megse = new a_btn(QStringLiteral("Mégse"), this);
    megse->setGeometry(410, 290, 100, 28);

    // The report kind can be picked only when a template was named. Setting the checks here
    // doesn't emit idClicked, so chooseKind isn't run by it.
    fajta->button(1)->setEnabled(!name.isEmpty());
    fajta->button(kind_)->setChecked(true);
    hova->button(destination_)->setChecked(true);
    connect(fajta, &QButtonGroup::idClicked, this, &output::chooseKind);
    connect(hova, &QButtonGroup::idClicked, this, [this](int d) {
        destination_ = d;
        updateEnabling();
    });
    connect(teljes, &QRadioButton::toggled, this, &output::updateEnabling);
    connect(oldalak, &QRadioButton::toggled, this, &output::updateEnabling);
    connect(rendben, &QAbstractButton::clicked, this, &output::runOutput);
    connect(megse, &QAbstractButton::clicked, this, &a_form::release);
    // Choosing a folder replaces the whole box with that folder and the template's name, dropping
    // what was typed. With /tmp and LISTA.FRX the box shows "/tmp/LISTA.FRX", which textReportPath
    // later turns into "/tmp/LISTA.txt".
    connect(mappa, &QAbstractButton::clicked, this, [this] {
        const QString folder = uiHost().chooseFolder({{}, QStringLiteral("Mappa"), {}, QDir::currentPath()});
        if (!folder.isEmpty())
            fajlnev->setText(QDir(folder).filePath(report_file));
    });
    connect(nyomtatoValaszto, &QAbstractButton::clicked, this, &output::choosePrinter);
    updateEnabling();

    if (name.isEmpty())
        return true;
    // The template: as named (a bare name in the current folder), then riport/, then the server.
    report_file = withFrx(report_file);
    const QString current = QDir::currentPath();
    if (findReportTemplate(report_file, {current, QDir(current).filePath(QStringLiteral("riport"))}))
        return true;
    uiHost().showWait(report_file);
    // The server is asked for the bare file name, without any folder the caller gave. The wait
    // notice is cleared before the result is looked at, so a failed fetch doesn't leave it
    // standing.
    const bool fetched = riport_down_load(dataScope(), QFileInfo(nativePath(report_file)).fileName());
    uiHost().clearWait();
    return fetched;
}

// In an automatic run the output starts without a click and the form closes whether it succeeded
// or not. runOutput leaves the closing to this method in that case, so release isn't called twice.
void output::Init()
{
    a_form::Init();
    if (autostart_volt) {
        runOutput();
        release();
    }
}

void output::chooseKind(int kind)
{
    kind_ = kind;
    kindChosen_ = true;
    const QStringList captions = destinationCaptions(kind);
    // The captions change but the checked button doesn't: a second button chosen as "Nyomtatóra"
    // stays chosen as "; elválasztó" after a switch to kind 2.
    for (int d = 1; d <= 3; ++d)
        hova->button(d)->setText(captions[d - 1]);
    nyomtatoFelirat->setText(kind == 2 ? QStringLiteral("Nyomtató port:") : QStringLiteral("Nyomtató beállítása:"));
    portLista->setVisible(kind == 2);
    updateEnabling();
}

void output::updateEnabling()
{
    // The other kinds have one fixed way out, so the choice is greyed for them. Disabling keeps
    // the checked button, and checkedId still gives a valid destination.
    const bool withDestination = kind_ == 1 || kind_ == 2 || kind_ == 4;
    for (int d = 1; d <= 3; ++d)
        hova->button(d)->setEnabled(withDestination);
    // The page boxes open when "Oldalak" is chosen together with the second destination, which for
    // the report kind is the printer.
    const bool pages = oldalak->isChecked() && hova->checkedId() == 2;
    oldaltol->setEnabled(pages);
    oldalig->setEnabled(pages);
}

// Searches again at the moment of output, now with the program folder as the third place, and asks
// the user last. A file chosen here serves this run alone, as `report_file` isn't changed; nullopt
// means the user cancelled.
std::optional<QString> output::resolveTemplate()
{
    const QString stem = stemOf(report_file);
    const QString current = QDir::currentPath();
    const QStringList folders{current, QDir(current).filePath(QStringLiteral("riport")), programFolder()};
    if (const std::optional<QString> found = findReportTemplate(stem + QStringLiteral(".frx"), folders))
        return *found;
    messagebox2(QStringLiteral("Nincs riport file!\n") + QDir(programFolder()).filePath(stem), msgbox::IconStop);
    const QString chosen = uiHost().openFileName({QStringLiteral("frx"), QStringLiteral("Riport file:"), {}, {}});
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

void output::runOutput()
{
    // The group is the authority at this point; `destination_` is refreshed from it before any
    // branch uses it.
    destination_ = hova->checkedId();
    bool done = false;
    // Kinds 2, 3 and 4 work straight from the data scope. The rest need a template, and a
    // cancelled template choice returns early with the form still open.
    if (kind_ == 2) {
        done = txt();
    } else if (kind_ == 3) {
        done = szemle();
    } else if (kind_ == 4) {
        done = destination_ == 3 ? excelNelkul() : excel2();
    } else {
        const std::optional<QString> path = resolveTemplate();
        if (!path)
            return;
        switch (kind_) {
        case 1:
            done = jelentes(*path);
            break;
        case 5:
            done = word(*path);
            break;
        case 6:
            // The PDF lies beside the template and keeps its full name: "lista.frx" gives
            // "lista.frx.pdf".
            done = toFile(*path, QStringLiteral("pdf"), *path + QStringLiteral(".pdf"), QStringLiteral("Acrobat Reader betöltése"));
            break;
        case 7:
        case 8: {
            // HTML and TIFF use fixed file names, so they are put in a private temporary folder
            // and not among the user's files.
            const IoResult<QString> folder = privateTempFolder();
            if (!folder) {
                messagebox2(folder.error(), msgbox::IconStop);
                return;
            }
            const bool html = kind_ == 7;
            done = toFile(*path, html ? QStringLiteral("html") : QStringLiteral("tiff"),
                          QDir(folder.value()).filePath(html ? QStringLiteral("MyReport.html") : QStringLiteral("MyReport.tif")),
                          html ? QStringLiteral("Készítem a HTML-t ...") : QStringLiteral("Készül a TIFF..."));
            break;
        }
        default:
            break;
        }
    }
    // A failed output keeps the form open so that the user can change the settings and try again.
    // In an automatic run Init does the closing.
    if (done && zaras->isChecked() && !autostart_volt)
        release();
}

bool output::jelentes(const QString &templatePath)
{
    ReportRunner runner;
    // The template is run once over the data, and the finished document then goes to the preview,
    // the printer or a text file.
    if (!runTemplate(runner, templatePath, dataScope()))
        return false;
    if (destination_ == 1) {
        // The pointer deletes the preview on return. With the parent alone as owner, it would live
        // until this form is destroyed.
        std::unique_ptr<QDialog> preview(runner.preview(templatePath, this));
        preview->setObjectName(QStringLiteral("Szemle"));
        preview->setWindowState(Qt::WindowMaximized);
        preview->exec();
        return true;
    }
    if (destination_ == 2) {
        (void)setprinter(printer_name);  // printing goes on on the printer named, whatever it answered
        ReportPrintOptions options;
        options.copies = peldany->value();
        // The page limits are passed on only with "Oldalak" chosen; otherwise the options keep
        // their default range and the numbers in the boxes are ignored.
        if (oldalak->isChecked())
            options.pages = {oldaltol->value(), oldalig->value()};
        const IoStatus printed = printReportOn(runner.document(), printer_name, options);
        if (!printed)
            messagebox2(printed.error(), msgbox::IconStop);
        return printed.ok();
    }
    // What remains is destination 3, the text file, since the value comes from a group with the
    // ids 1 to 3.
    const IoStatus written = writeReportText(runner.document(), textReportPath(fajlnev->text()));
    if (!written) {
        messagebox2(written.error(), msgbox::IconStop);
        return false;
    }
    messagebox2(QStringLiteral("Állomány kész!"), msgbox::IconInformation);
    return true;
}

bool output::txt()
{
    const QString path = QDir::current().filePath(QStringLiteral("report1.txt"));
    // The old list is removed first, so that after a failed write it can't be mistaken for the new
    // one.
    QFile::remove(path);
    const QChar separators[] = {QLatin1Char('\t'), QLatin1Char(';'), QLatin1Char(',')};
    // Destinations count from 1 and the array from 0: destination 2 takes index 1, the semicolon.
    const IoResult<QByteArray> written = writeTextList(dataScope(), separators[destination_ - 1], path);
    if (!written) {
        messagebox2(written.error(), msgbox::IconStop);
        return false;
    }
    // Where the list was opened in the notepad: our viewer, without waiting.
    uiHost().showText(QFileInfo(path).fileName(), fromCodePage(written.value(), CodePage::Cp1250), NoticeMode::NoWait);
    return true;
}

bool output::szemle()
{
    const QString alias = dataScope().currentAlias();
    // The shared pointer holds the set while the dialog is open, so the model's rows outlive even
    // a closing of the alias in the scope.
    const std::shared_ptr<ResultSet> set = dataScope().set(alias);
    if (!set)
        return false;
    QDialog browse(this);
    browse.setObjectName(QStringLiteral("talloz"));
    browse.setWindowTitle(alias);
    auto *layout = new QVBoxLayout(&browse);
    auto *view = new QTableView(&browse);
    auto *model = new ResultSetModel(set, view);
    view->setModel(model);
    layout->addWidget(view);
    browse.resize(700, 450);
    // Blocks until the user closes the table. The view and its model go with the dialog when it
    // leaves this scope.
    browse.exec();
    return true;
}

bool output::word(const QString &templatePath)
{
    ReportRunner runner;
    // The order of the operands matters: the document is written only from a runner whose template
    // ran successfully.
    return runTemplate(runner, templatePath, dataScope()) && writeWordDocument(runner, fajlnev->text());
}

// The common path of PDF, HTML and TIFF: `key` selects the format, and nothing is written or
// opened when the template fails to run.
bool output::toFile(const QString &templatePath, const QString &key, const QString &path, const QString &waitText)
{
    ReportRunner runner;
    return runTemplate(runner, templatePath, dataScope()) && writeAndOpen(runner, key, path, waitText);
}

bool output::excel2()
{
    const QString path = QDir::current().filePath(QStringLiteral("report1.xlsx"));
    QFile::remove(path);
    uiHost().showWait(QStringLiteral("Készítem az új Excel táblát....."));
    // The callback reports the sheet, row and column reached and refreshes the wait notice with
    // them.
    const IoStatus written = writeFormattedWorkbook(dataScope(), path, Clock::now().date(), [](int sheet, int row, int column) {
        uiHost().showWait(QStringLiteral("Munkalap/sor/oszlop .... %1/%2/%3").arg(sheet).arg(row).arg(column));
    });
    // Cleared ahead of the error check, so the notice is gone both before the message and before
    // the workbook is opened.
    uiHost().clearWait();
    if (!written) {
        messagebox2(written.error(), msgbox::IconStop);
        return false;
    }
    openOutputFile(path, QStringLiteral("Excel betöltése"));
    return true;
}

// Takes the selected set alone, while excel2 hands over the whole scope. The file name differs as
// well, so the two workbooks don't overwrite each other.
bool output::excelNelkul()
{
    ResultSet *selected = dataScope().current();
    if (!selected)
        return false;
    const QString path = QDir::current().filePath(QStringLiteral("report.xlsx"));
    QFile::remove(path);
    if (const IoStatus written = writePlainWorkbook(*selected, path); !written) {
        messagebox2(written.error(), msgbox::IconStop);
        return false;
    }
    openOutputFile(path, QStringLiteral("Excel betöltése"));
    return true;
}

bool output::setprinter(const QString &name)
{
    // An unknown name changes nothing: the current printer stays, the user gets a message and the
    // result is false.
    if (!printerKnown(name)) {
        tav::messagebox2(QStringLiteral("A printer átirányítás nem sikerült! Klikk az OK gomra!"), msgbox::Ok);
        return false;
    }
    setCurrentPrinter(name);
    return true;
}

void output::choosePrinter()
{
    const QString chosen = uiHost().choosePrinter(printer_name);
    if (chosen.isEmpty())
        return;  // cancelled: the current printer stays
    // Three places must agree: the current printer, the name jelentes prints on, and the read-only
    // box that shows it.
    setCurrentPrinter(chosen);
    printer_name = chosen;
    nyomtato->setText(chosen);
}

void registerOutputDialog()
{
    registerFormClass<output>(QStringLiteral("output"));
}

}  // namespace tav
