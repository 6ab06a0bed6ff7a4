/*
 * Shows the start options taken from the public variables and writes them back to tav3.ini. The
 * constructor fills the controls, choosePicture changes just the picture's box, and nothing is
 * stored until ok collects the controls into a StartOptions. The file is written first and the
 * running program's variables follow only on success, so a failed write leaves them as they were.
 */
#include "launcher/inibeall.h"

#include "foundation/base_controls.h"
#include "foundation/sql_connection.h"
#include "foundation/utility.h"
#include "platform/files/ini_file.h"
#include "platform/state/public_variables.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QGroupBox>
#include <QRadioButton>

namespace tav {

namespace {

// The parent owns the box, so nobody has to delete it.
QLineEdit *textBox(QWidget *parent, int x, int y, int w)
{
    auto *box = new a_textbox(parent);
    box->setGeometry(x, y, w, 22);
    return box;
}

void caption(const QString &text, QWidget *parent, int x, int y)
{
    auto *label = new v_label(text, parent);
    label->setGeometry(x, y, 110, 22);
}

}  // namespace

// Reads the whole file, changes the four keys in memory and saves it again, which is how the other
// lines survive.
IoStatus writeStartOptions(const QString &path, const StartOptions &options)
{
    IniFile ini;
    // A missing file is no error and starts from an empty one. One that exists but cannot be read
    // stops here; going on would replace it with these four keys alone.
    if (QFileInfo::exists(path)) {
        IoResult<IniFile> read = IniFile::load(path);
        if (!read)
            return IoStatus::failure(read.error());
        ini = read.value();
    }
    ini.setValuesFirst(QStringLiteral("Defaults"),
                       {
                           {QStringLiteral("BackGround"), options.background.trimmed()},
                           {QStringLiteral("UserId"), options.user.trimmed()},
                           {QStringLiteral("Splash"), options.splash ? QStringLiteral("YES") : QStringLiteral("NO")},
                           {QStringLiteral("Server"), options.server.trimmed()},
                       },
                       IniQuoting::SingleQuotes);
    return ini.save(path);
}

inibeall::inibeall(const FormArguments &, QWidget *parent) : a_form(parent)
{
    setObjectName(QStringLiteral("inibeall"));
    setWindowTitle(QStringLiteral("Indítási opciók"));
    resize(420, 200);
    const PublicVariables &pv = publicVariables();

    caption(QStringLiteral("Felhasználó"), this, 14, 14);
    felhasznalo = textBox(this, 130, 14, 270);
    felhasznalo->setText(pv.fkodnev);
    caption(QStringLiteral("Háttérkép"), this, 14, 42);
    hatterkep = textBox(this, 130, 42, 240);
    hatterkep->setText(pv.bmpkep);
    tallozas = new a_btn_dot(this);
    tallozas->setGeometry(374, 42, 26, 22);
    caption(QStringLiteral("Klipp"), this, 14, 74);
    auto *klipp = new QGroupBox(this);
    klipp->setGeometry(130, 68, 270, 34);
    kell = new QRadioButton(QStringLiteral("Kell"), klipp);
    kell->setGeometry(10, 6, 100, 22);
    nemKell = new QRadioButton(QStringLiteral("Nem kell"), klipp);
    nemKell->setGeometry(130, 6, 120, 22);
    // Keeps exactly one of the two checked, so ok needs to ask `kell` alone.
    auto *group = new QButtonGroup(klipp);
    group->addButton(kell);
    group->addButton(nemKell);
    (switchSaysNo(pv.spkep) ? nemKell : kell)->setChecked(true);
    caption(QStringLiteral("Kapcsolat név"), this, 14, 112);
    kapcsolat = textBox(this, 130, 112, 270);
    kapcsolat->setText(pv.serverm);

    rendben = new a_btn_ok(this);
    rendben->setGeometry(110, 156, 90, 26);
    megse = new a_btn_cancel(this);
    megse->setGeometry(220, 156, 90, 26);

    connect(rendben, &QPushButton::clicked, this, &inibeall::ok);
    connect(tallozas, &QPushButton::clicked, this, &inibeall::choosePicture);
}

// A cancelled dialog gives an empty name, and the picture entered before stays.
void inibeall::choosePicture()
{
    FileDialogRequest request;
    request.extension = QStringLiteral("jpg");
    request.prompt = QStringLiteral("Háttérkép");
    const QString chosen = uiHost().openFileName(request);
    if (!chosen.isEmpty())
        hatterkep->setText(chosen);
}

void inibeall::ok()
{
    // The values are matched by position to the fields of StartOptions: background, user, splash,
    // server. Three of them are strings, so a swapped order would still compile.
    const StartOptions options{hatterkep->text(), felhasznalo->text(), kell->isChecked(), kapcsolat->text()};
    const IoStatus written = writeStartOptions(workingPath(QStringLiteral("tav3.ini")), options);
    if (!written) {
        messagebox2(QStringLiteral("Az indítási opciók nem írhatók ki:\n%1").arg(written.error()), msgbox::IconStop);
        return;
    }
    // The picture and the connection name are updated for the running program too; the user and
    // the splash choice go to the file alone.
    PublicVariables &pv = publicVariables();
    pv.bmpkep = options.background.trimmed();
    pv.serverm = options.server;
    release();
}

}  // namespace tav
