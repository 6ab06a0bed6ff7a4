/*
 * Lets the user send a text list to a printer port or look at it on the screen. The constructor
 * builds the controls and Load settles the list's name, asking for one when none was given. On OK,
 * confirm finds the file and passes it to view, or to nyomtat, either whole or as a page range cut
 * into lista.tmp. The form then closes whatever came of the printing. A cancelled file choice
 * leaves it open.
 */
#include "query/lista_out.h"

#include "foundation/base_controls.h"
#include "foundation/utility.h"
#include "platform/core/codepage.h"
#include "platform/files/ini_file.h"
#include "platform/os/process_launcher.h"
#include "platform/state/public_variables.h"
#include "platform/ui/ui_host.h"
#include "query/list_file.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIntValidator>
#include <QRadioButton>

namespace tav {

namespace {

// From this many characters the viewer is waited for.
constexpr int kModalViewFrom = 32000;
constexpr const char *kQueuePrefix = "lp:";

QRadioButton *option(const QString &text, QWidget *parent, int x, int y)
{
    auto *button = new QRadioButton(text, parent);
    button->move(x, y);
    button->adjustSize();
    return button;
}

// The limit of four digits matches the four-character page number in the list's markers, which
// pageRange searches for.
QLineEdit *pageBox(const QString &value, QWidget *parent, int x, int y)
{
    auto *box = new a_textbox(parent);
    box->setGeometry(x, y, 50, 22);
    box->setMaxLength(4);
    box->setValidator(new QIntValidator(1, 9999, box));
    box->setText(value);
    return box;
}

// A file that can't be opened reads as an empty array, the same as an empty file.
QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

lista_out::lista_out(const FormArguments &arguments, QWidget *parent) : a_form(parent)
{
    setObjectName(QStringLiteral("lista_out"));
    setWindowTitle(QStringLiteral("Lista nyomtatása"));
    resize(420, 250);
    // The name is trimmed first, so a blank argument counts as none and Load asks for the file.
    report_file = arguments.value(0).toString().trimmed();
    if (!report_file.isEmpty() && arguments.size() >= 2)
        destination_ = arguments.value(1).toInt() == 1 ? 1 : 2;

    fileBox = new a_textboxd(this);
    fileBox->setGeometry(10, 10, 400, 22);
    // All the radio buttons share one parent, so two groups are needed to keep the choice of
    // destination apart from the choice of extent.
    auto *destinations = new QButtonGroup(this);
    nyomtatora = option(QStringLiteral("Nyomtatóra"), this, 10, 42);
    szemle = option(QStringLiteral("Képernyős szemle"), this, 10, 66);
    destinations->addButton(nyomtatora);
    destinations->addButton(szemle);
    auto *extent = new QButtonGroup(this);
    teljes = option(QStringLiteral("Teljes riport"), this, 200, 42);
    oldalak = option(QStringLiteral("Oldalak"), this, 200, 66);
    extent->addButton(teljes);
    extent->addButton(oldalak);
    teljes->setChecked(true);
    tol = pageBox(QStringLiteral("1"), this, 200, 92);
    auto *dash = new v_label(QStringLiteral("_"), this);
    dash->setGeometry(254, 92, 10, 22);
    ig = pageBox(QStringLiteral("9999"), this, 266, 92);
    elnyomas = new a_check(QStringLiteral("Printervezérlők elnyomása"), this);
    elnyomas->move(10, 92);
    elnyomas->adjustSize();
    auto *copiesLabel = new v_label(QStringLiteral("Példányszám:"), this);
    copiesLabel->setGeometry(10, 126, 100, 22);
    peldany = new a_spinner(this);
    // The lower bound of 1 means the copy loops in nyomtat run at least once.
    peldany->setRange(1, 999);
    peldany->setGeometry(110, 126, 70, 22);
    auto *portLabel = new v_label(QStringLiteral("Nyomtatóport:"), this);
    portLabel->setGeometry(200, 126, 100, 22);
    port = new QComboBox(this);
    port->addItems({QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3")});
    port->setGeometry(300, 126, 80, 22);
    rendben = new a_btn_ok(this);
    rendben->setGeometry(214, 210, 90, 28);
    megse = new a_btn(QStringLiteral("Mégse"), this);
    megse->setGeometry(310, 210, 90, 28);

    (destination_ == 1 ? nyomtatora : szemle)->setChecked(true);
    // The group is exclusive, so choosing the screen also toggles this button off; one signal
    // covers both directions. The initial state was set before the connections, hence the explicit
    // enablePages call at the end.
    connect(nyomtatora, &QRadioButton::toggled, this, &lista_out::enablePages);
    connect(oldalak, &QRadioButton::toggled, this, &lista_out::enablePages);
    // A click on the screen option puts the page boxes back to the full range, so an earlier range
    // isn't still there when the user returns to the printer.
    connect(szemle, &QRadioButton::clicked, this, [this] {
        tol->setText(QStringLiteral("1"));
        ig->setText(QStringLiteral("9999"));
        enablePages();
    });
    connect(rendben, &QAbstractButton::clicked, this, &lista_out::confirm);
    connect(megse, &QAbstractButton::clicked, this, &a_form::release);
    enablePages();
}

bool lista_out::Load()
{
    if (!a_form::Load())
        return false;
    if (report_file.isEmpty()) {
        report_file = uiHost().openFileName({QStringLiteral("lst"), QStringLiteral("Lista file:"), {}, {}});
        if (report_file.isEmpty())
            return false;
    }
    fileBox->setText(report_file);
    return true;
}

void lista_out::enablePages()
{
    // The page boxes need both the printer and "Oldalak" chosen. The check box is read by view
    // alone, so it is hidden while printing is selected.
    const bool toPrinter = nyomtatora->isChecked();
    tol->setEnabled(toPrinter && oldalak->isChecked());
    ig->setEnabled(toPrinter && oldalak->isChecked());
    elnyomas->setVisible(!toPrinter);
}

QString lista_out::resolveFile()
{
    // A relative name is tried against the working folder first.
    if (QFileInfo::exists(report_file))
        return report_file;
    // Any folder in the name is dropped here: "listak/napi.lst" is looked for as "napi.lst" beside
    // the program.
    const QString inProgramFolder =
        QDir(QCoreApplication::applicationDirPath()).filePath(QFileInfo(report_file).fileName());
    if (QFileInfo::exists(inProgramFolder))
        return inProgramFolder;
    messagebox2(QStringLiteral("Nincs lista file!\n") + inProgramFolder, msgbox::IconQuestion);
    // The chosen name goes back to the caller without changing `report_file`.
    return uiHost().openFileName({QStringLiteral("lst"), QStringLiteral("Lista file:"), {}, {}});
}

void lista_out::confirm()
{
    const QString file = resolveFile();
    if (file.isEmpty())
        return;
    if (szemle->isChecked()) {
        view(file);
    } else if (teljes->isChecked()) {
        nyomtat(file);
    } else if (const auto pages = list_file::pageRange(readAll(file), tol->text().toInt(), ig->text().toInt())) {
        // The range goes through a file because nyomtat takes a file name. It is a relative name,
        // so lista.tmp lands in the working folder, and each run overwrites the previous one.
        QFile range(QStringLiteral("lista.tmp"));
        if (range.open(QIODevice::WriteOnly | QIODevice::Truncate) && range.write(*pages) == pages->size()) {
            // Closing flushes the buffered bytes to disk; nyomtat opens the file again by name and
            // could otherwise find it incomplete.
            range.close();
            nyomtat(range.fileName());
        } else {
            messagebox2(QStringLiteral("A lista.tmp nem írható: %1").arg(range.errorString()), msgbox::IconStop);
        }
    }
    release();
}

bool lista_out::nyomtat(const QString &file)
{
    const QString portName = port->currentText();
    // The combo box text is itself the key, so the captions LPT1 to LPT3 must stay equal to the
    // keys in the ini file.
    const QString target = readProfileString(QStringLiteral("tav3.ini"), QStringLiteral("Defaults"), portName).trimmed();
    if (target.isEmpty()) {
        messagebox2(QStringLiteral("A(z) %1 nyomtatóporthoz nincs eszköz beállítva (tav3.ini, [Defaults] %1=...).")
                        .arg(portName),
                    msgbox::IconStop);
        return false;
    }
    const int copies = peldany->value();
    // No shell between the list and the printer: a name is only a name.
    if (target.startsWith(QLatin1String(kQueuePrefix))) {
        // "lp:iroda" gives the queue "iroda".
        const QString queue = target.mid(int(qstrlen(kQueuePrefix)));
        // An absolute path never reads as an option.
        const QString path = QFileInfo(file).absoluteFilePath();
        // Each copy is a print job of its own. The first one that can't be started ends the loop,
        // and the copies started before it are not taken back. The raw option asks the queue to
        // pass the printer codes through unprocessed.
        for (int copy = 0; copy < copies; ++copy)
            if (IoStatus st = startDetached(QStringLiteral("lp"), {QStringLiteral("-d"), queue, QStringLiteral("-o"),
                                                                   QStringLiteral("raw"), path});
                !st) {
                messagebox2(st.error(), msgbox::IconStop);
                return false;
            }
        return true;
    }
    const QByteArray bytes = readAll(file);
    // Append matters when the target is an ordinary file: copies and later lists follow one
    // another instead of replacing what is there.
    QFile device(target);
    if (!device.open(QIODevice::WriteOnly | QIODevice::Append)) {
        messagebox2(QStringLiteral("A(z) %1 nyomtatóport (%2) nem írható: %3").arg(portName, target, device.errorString()),
                    msgbox::IconStop);
        return false;
    }
    // A short write counts as a failure and stops the remaining copies.
    for (int copy = 0; copy < copies; ++copy)
        if (device.write(bytes) != bytes.size()) {
            messagebox2(QStringLiteral("A lista nem jutott el a(z) %1 nyomtatóportra: %2").arg(portName, device.errorString()),
                        msgbox::IconStop);
            return false;
        }
    return true;
}

void lista_out::view(const QString &file)
{
    const PublicVariables &pv = publicVariables();
    // A condensed mark that isn't set becomes an empty string, so its control code leaves no trace
    // in the text.
    const QByteArray text = list_file::viewText(readAll(file), elnyomas->isChecked(), pv.tc_condensed.value_or(QString()),
                                                pv.tc_noncondensed.value_or(QString()));
    // The list itself stays as it was; the view is a file beside it.
    const QString viewFile = list_file::viewFileName(file);
    QFile out(viewFile);
    // A failed write gives a message but doesn't stop the view, since the text below comes from
    // memory and not from the file.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size())
        messagebox2(QStringLiteral("A(z) %1 nem írható: %2").arg(viewFile, out.errorString()), msgbox::IconStop);
    out.close();
    const QString shown = fromCodePage(text, CodePage::Cp1250);
    // The length is counted in decoded characters: 31999 return at once, 32000 wait until the
    // viewer is closed.
    uiHost().showText(QFileInfo(viewFile).fileName(), shown, shown.size() >= kModalViewFrom ? NoticeMode::Wait : NoticeMode::NoWait);
}

}  // namespace tav
