/*
 * Builds the main menu from database rows and keeps it open until the exit button or a launcher
 * update ends the program. The constructor lays out the fixed parts; Load then does the work in a
 * set order: common folder, local cache, program and rights rows, buttons, update offer,
 * disconnect. The steps hand rows to each other through named sets in the data scope, so
 * readPrograms has to run before buildButtons and storedLauncherTime. The closing of the window
 * hangs on ending_, which endProgram sets before it closes anything.
 */
#include "launcher/fomenu.h"

#include "db/statement.h"
#include "foundation/base_controls.h"
#include "foundation/call_sql.h"
#include "foundation/local_cache.h"
#include "foundation/sql_connection.h"
#include "launcher/module_launcher.h"
#include "platform/core/atomic_file.h"
#include "platform/rows/data_scope.h"
#include "platform/core/file_paths.h"
#include "platform/table/local_table.h"
#include "platform/state/public_variables.h"

#include <QCloseEvent>
#include <algorithm>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSysInfo>
#include <QTimer>

namespace tav {

namespace {

// Distance from one button's top to the next. The buttons are 2 less in height, which leaves the
// gap between them.
constexpr int kButtonStep = 29;
constexpr int kGroupMargin = 15;
constexpr int kButtonWidth = 260;
constexpr int kLeft = 12;

// Names of the row sets in the data scope, filled by readPrograms and looked up again by the
// methods after it.
const QString kPrograms = QStringLiteral("programs");
const QString kRights = QStringLiteral("jog_prg");

QLabel *label(const QString &text, QWidget *parent, int x, int y, int w = 110)
{
    auto *l = new v_label(text, parent);
    l->setGeometry(x, y, w, 20);
    return l;
}

// A column of the current row as trimmed text.
QString textOf(const ResultSet &set, const QString &column)
{
    const std::optional<Value> v = set.value(column);
    return v && v->isText() ? v->text().trimmed() : QString();
}

// A missing column gives 0, which is also the launcher's own id, so such a row gets no button.
qint64 idOf(const ResultSet &set, const QString &column)
{
    const std::optional<Value> v = set.value(column);
    return v ? v->toInt() : 0;
}

}  // namespace

fomenu::fomenu(const FormArguments &, QWidget *parent) : a_form(parent)
{
    setObjectName(QStringLiteral("fomenu"));
    setWindowTitle(QStringLiteral("Tavirka SQL rendszer főmenüje"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    const QString icon = resolvePath(QDir::currentPath(), QStringLiteral("tav3.ico"));
    if (QFileInfo(icon).isFile())
        setWindowIcon(QIcon(icon));

    label(QStringLiteral("Felhasználó:"), this, kLeft, 12);
    felhasznalo = label(QString(), this, kLeft + 110, 12, 200);
    label(QStringLiteral("Munkaállomás:"), this, kLeft, 34);
    munkaallomas = label(QString(), this, kLeft + 110, 34, 200);

    programok = new a_container(this);
    programok->setObjectName(QStringLiteral("programok"));
    programok->setFrameStyle(QFrame::Box | QFrame::Sunken);

    nevjegy = new a_check(QStringLiteral("Névjegy"), this);
    about = new a_container(this);
    about->setObjectName(QStringLiteral("about"));
    about->setFrameStyle(QFrame::Box | QFrame::Raised);
    int line = 0;
    // Lines are 22 apart from 8 down: the first stands at 8, the eighth at 162. The empty text
    // leaves a blank line.
    for (const char *text : {"Tavirka SQL ügyviteli rendszer", "az Bodrix Kft terméke", "", "Elérhetőség:",
                             "Telefon: +36 1 000 0000", "+36 1 000 0001", "E-mail: info@bodrix.example",
                             "Web: www.bodrix.example"})
        label(QString::fromUtf8(text), about, 10, 8 + 22 * line++, 220);
    about->hide();
    connect(nevjegy, &QCheckBox::toggled, about, &QWidget::setVisible);
}

bool fomenu::Load()
{
    if (!a_form::Load())
        return false;
    prepareCommonFolder();
    refreshCache();
    readPrograms();
    const PublicVariables &pv = publicVariables();
    felhasznalo->setText(pv.fkodnev);
    // Keeps the part before the first dot: "pc7.office.local" shows as "pc7".
    munkaallomas->setText(QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0));
    buildButtons();
    // The outcome is kept rather than acted on at once, so that both ways out pass through the
    // disconnect. A step that needs the connection belongs above it.
    const bool handOver = offerLauncherUpdate(storedLauncherTime());
    sql_disconnect();
    if (handOver) {
        endProgram();
        return false;
    }
    return true;
}

// Failures here are just logged, and Load goes on without the folder or the register.
void fomenu::prepareCommonFolder()
{
    const QString common = resolvePath(QDir::currentPath(), QStringLiteral("Common"));
    if (!QDir().mkpath(common)) {
        qWarning().noquote() << "Nem hozható létre a mappa:" << common;
        return;
    }
    const QString register_ = resolvePath(common, QStringLiteral("tablakh.dbf"));
    // An existing register is left alone, since writing the empty table again would lose its rows.
    if (QFileInfo::exists(register_))
        return;
    const FieldList fields = {{QStringLiteral("fnev"), Type::Character, 10}, {QStringLiteral("mikor"), Type::DateTime, 8}};
    const TableError made = LocalTable::writeTable(register_, fields);
    if (made.number != 0)
        qWarning().noquote() << made.message;
}

void fomenu::refreshCache()
{
    DataScope &scope = dataScope();
    const SqlCaller caller{&scope, nullptr};
    call_sql(caller, QStringLiteral("select tablanev,valtozott from tablak"), QStringLiteral("tablak"));
    struct Table {
        const char *name;
        // True for tables copied afresh at each start; the others are copied when idonez says so.
        bool always;
    };
    static const Table tables[] = {
        {"tlt", true},      {"mlt", false},     {"hotkeys", false}, {"ceg", true},      {"varosok", false},
        {"utcak", false},   {"evek", true},     {"ebriport", false}, {"uriport", false},
    };
    // The file name is joined on without a separator, so tpath has to end with one: "tlt" gives
    // tpath followed by "tlt_.dbf".
    const QString folder = publicVariables().tpath;
    for (const Table &table : tables) {
        const QString name = QString::fromLatin1(table.name);
        const QString copy = folder + name + QStringLiteral("_.dbf");
        if (!table.always && !idonez(copy))
            continue;
        renewCopy(caller, name, copy, QStringLiteral("tltx"));
        // Each round uses the same set name, so it is closed before the next table takes it.
        scope.close(QStringLiteral("tltx"));
    }
}

bool fomenu::idonez(const QString &file) const
{
    return sql_idonez(dataScope(), file);
}

void fomenu::readPrograms()
{
    DataScope &scope = dataScope();
    call_sql(SqlCaller{&scope, nullptr}, QStringLiteral("select prgid,prgname,prgtitle,prgtime,png,pngname from programs"),
             kPrograms);
    // The user's rights rows, once on the open connection: no row, no button.
    if (db::Connection *connection = currentConnection()) {
        // The user id reaches the statement as the parameter ?useridM, filled in by the resolver,
        // and is not pasted into the text.
        const CallerResolver resolver(SqlCaller{&scope, nullptr});
        const db::Status read = db::executeInto(*connection, QStringLiteral("select * from jog_prg where userID= ?useridM"),
                                                resolver, scope, kRights);
        if (!read)
            qWarning().noquote() << read.error().text();
    }
}

// Writes the stored picture into the Images folder and makes the icon from that file. Whatever
// goes wrong gives an empty icon, and the button then shows its caption alone.
QIcon fomenu::buttonPicture(const ResultSet &programs) const
{
    const std::optional<Value> png = programs.value(QStringLiteral("png"));
    const QString name = textOf(programs, QStringLiteral("pngname"));
    if (!png || png->isNull() || png->bytes().isEmpty() || name.isEmpty())
        return {};
    // The stored name is a file name of Images, nothing more.
    const std::optional<QString> safe = safeFileName(name);
    // A name that safeFileName would alter is refused rather than corrected, so no file appears
    // under a name the table does not hold.
    if (!safe || *safe != name)
        return {};
    const QString images = resolvePath(QDir::currentPath(), QStringLiteral("Images"));
    // The result is not looked at here: when the folder cannot be made, the write below fails and
    // is logged.
    QDir().mkpath(images);
    const QString path = resolvePath(images, name);
    const IoStatus written = writeFileAtomically(path, png->bytes());
    if (!written) {
        qWarning().noquote() << written.error();
        return {};
    }
    return QIcon(path);
}

void fomenu::buildButtons()
{
    // Collected in full before the programs are walked, so each button needs just a lookup.
    QList<qint64> allowed;
    if (const auto rights = dataScope().set(kRights))
        for (bool on = rights->goTop(); on; on = rights->skip())
            allowed << idOf(*rights, QStringLiteral("prgid"));

    // One button under the other, 29 apart.
    int placed = 0;
    // Places a button under the previous one, with tops at 7, 36, 65 and so on. The counter moves
    // only when a button is made, so the skipped launcher row leaves no gap, and the exit button,
    // added last, ends up at the bottom.
    const auto addButton = [&](const QString &caption, const QIcon &picture) {
        auto *button = new a_btn(caption, programok);
        button->setIcon(picture);
        button->setGeometry(6, 7 + kButtonStep * placed++, kButtonWidth, kButtonStep - 2);
        return button;
    };
    if (const auto programs = dataScope().set(kPrograms)) {
        for (bool on = programs->goTop(); on; on = programs->skip()) {
            ProgramButton row;
            row.prgid = idOf(*programs, QStringLiteral("prgid"));
            if (row.prgid == 0)
                continue;  // the launcher itself
            row.prgname = textOf(*programs, QStringLiteral("prgname"));
            row.prgtitle = textOf(*programs, QStringLiteral("prgtitle"));
            row.button = addButton(row.prgtitle, buttonPicture(*programs));
            // A program without a rights row still gets its button, but disabled.
            row.button->setEnabled(allowed.contains(row.prgid));
            // The values are captured by copy because `row` is gone after this round of the loop,
            // long before a click.
            connect(row.button, &QPushButton::clicked, this,
                    [prgid = row.prgid, title = row.prgtitle, name = row.prgname] { runModule(prgid, title, name); });
            buttons_ << row;
        }
    }
    exit_ = addButton(QStringLiteral("Kilépés a rendszerből"),
                      QIcon(resolvePath(QDir::currentPath(), QStringLiteral("exit.bmp"))));
    connect(exit_, &QPushButton::clicked, this, &fomenu::endProgram);

    // The extra one is the exit button. Three programs give 29 * 4 + 15 = 131, while the last
    // button ends at 121.
    const int groupHeight = kButtonStep * int(buttons_.size() + 1) + kGroupMargin;
    programok->setGeometry(kLeft, 62, kButtonWidth + 12, groupHeight);
    nevjegy->setGeometry(kLeft, 62 + groupHeight + 8, 120, 22);
    about->setGeometry(kLeft + kButtonWidth + 24, 62, 240, 200);
    // The width leaves room for the about box even while it is hidden. The height is the larger of
    // what the two columns need: with three programs the about box decides (274 against 233), with
    // five the buttons do (291).
    resize(kLeft + kButtonWidth + 24 + 240 + kLeft, std::max(62 + groupHeight + 40, 62 + 200 + 12));
}

// Finds the row with id 0, the one buildButtons skips. An empty Value means there is no such row
// or the programs were not read.
Value fomenu::storedLauncherTime() const
{
    const auto programs = dataScope().set(kPrograms);
    if (!programs)
        return {};
    for (bool on = programs->goTop(); on; on = programs->skip())
        if (idOf(*programs, QStringLiteral("prgid")) == 0)
            return programs->value(QStringLiteral("prgtime")).value_or(Value());
    return {};
}

void fomenu::endProgram()
{
    // Must come before either close below: closeEvent turns the request down while this is false,
    // and a sub-window asks the menu inside it before it closes.
    ending_ = true;
    // In the document area the sub-window goes with the menu.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
    // Ends the event loop once it runs: the start-up may not have entered it yet.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void fomenu::closeEvent(QCloseEvent *event)
{
    // No close box: only the exit button closes the menu.
    if (!ending_) {
        event->ignore();
        return;
    }
    a_form::closeEvent(event);
}

void fomenu::showEvent(QShowEvent *event)
{
    a_form::showEvent(event);
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!sub)
        return;
    // Inside the document area the frame belongs to the sub-window, so the flags the constructor
    // gave the menu have to be repeated here to leave out the close box.
    sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Centred once the sub-window has its final size.
    QTimer::singleShot(0, sub, [sub] {
        // An area 1000 wide and a sub-window 600 wide give x = 200. The lower limit of 0 keeps the
        // top left corner in view when the area is the smaller one.
        if (QMdiArea *area = sub->mdiArea())
            sub->move(std::max(0, (area->width() - sub->width()) / 2), std::max(0, (area->height() - sub->height()) / 2));
    });
}

}  // namespace tav
