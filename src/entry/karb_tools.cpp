/*
 * Builds the toolbar for data-entry forms from one table and sends its clicks to whichever form is
 * active at that moment. A left click reaches toolrun() through a lambda, a right click through
 * eventFilter(); toolrun() then checks the form's class and its edit mode before it runs the
 * operation by name. The buttons are not tied to the form that created the bar: the creator only
 * decides how long the bar lives.
 */
#include "entry/karb_tools.h"

#include "entry/a_forms.h"
#include "entry/entry_host.h"
#include "foundation/a_form.h"
#include "foundation/form_windows.h"
#include "platform/core/file_paths.h"
#include "platform/state/public_variables.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaClassInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace tav {

namespace {

// One button of the bar. The strings are read without a null check, so an absent one must be ""
// and not nullptr.
struct tool {
    const char *tip;
    const char *method;
    const char *rightMethod;  // "" none
    bool whileEditing;
    const char *caption;  // "" keeps its small picture in the text look
    const char *glyph;    // the small picture
    const char *large;    // "" keeps the small picture in the large look
    bool separatorAfter;
    // When set, toolrun() hands the operation to run_with_argument() instead of runOperation().
    // Rows that leave it out get nullopt.
    std::optional<int> argument = std::nullopt;
};

// The order is the order on the bar and also the key: eventFilter() uses a button's position in
// buttons_ as the index here, and button(1) is the first row. The number of rows must match
// buttonCount: more would not compile, and fewer would leave entries with null strings that the
// constructor reads.
const tool kTools[karb_tools::buttonCount] = {
    {"Állomány elejére lép", "top_row", "", false, "", "|◀", "nybv32.jpg", false},
    {"Előző tételre lép", "previous_row", "previous_rekord", false, "", "◀", "nyb32.jpg", false},
    {"Következő tételre lép", "next_row", "next_rekord", false, "", "▶", "nyj32.jpg", false},
    {"Állomány végé lép", "bottom_row", "", false, "", "▶|", "nyjv32.jpg", true},
    {"Új tétel", "insert_row", "", false, "Új tétel", "+", "plusz32.gif", false},
    {"Duplikálás", "duplicate_row", "", false, "Duplikál", "⧉", "dupla32.gif", false},
    {"Módosítás", "modify_row", "", false, "Javít", "✎", "javit32.gif", false},
    {"Törlés", "delete_row", "", false, "Töröl", "✖", "delete32.gif", false},
    {"Tábla frissítése", "tabla_refresh", "", false, "Frissit", "⟳", "refresh32.ico", true},
    {"Keresés", "find", "", false, "Keres", "?", "keres32.gif", false},
    {"Egysoros", "grid_style", "", false, "Egysoros", "≡", "egysoros32.jpg", false},
    {"Szűrés", "filter", "", false, "Szűrő", "▽", "filter32.gif", false},
    {"Rendezettség", "rendez", "", false, "Rendez", "↕", "", true},
    {"Kalkulátor", "kalkulator", "", true, "", "#", "szamgep32.jpg", false},
    {"Riport nyomtatás", "riport", "", false, "Nyomtat", "⎙", "print32.jpg", false, 1},
    {"Általános lekérdezés", "leker", "", false, "Lekérdez", "◉", "leker32.gif", true},
    {"Fej - sor váltás", "sor_form", "", false, "Fej-sor", "⇅", "link32.gif", true},
    {"Opciók", "opciok", "", false, "Beállít", "⚙", "tool5.ico", false},
    {"Segítség", "bill_kodok", "", false, "", "i", "help32.jpg", true},
    {"Tárol", "rogzit", "", true, "Tárol", "✔", "save32.gif", false},
    {"Adatbevitel visszavonása", "edit_undo", "", true, "Mégse", "↶", "undo32.jpg", true},
    {"Kilépés", "Release", "", false, "Kilép", "⏏", "exit32.gif", false},
};

// A small picture of our own: the button's symbol on a light square.
QIcon smallPicture(const char *glyph)
{
    QPixmap pixmap(16, 16);
    // A new QPixmap has undefined contents, so it is cleared before the symbol is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(0, 0, 128));
    QFont f = p.font();
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.drawText(pixmap.rect(), Qt::AlignCenter, QString::fromUtf8(glyph));
    return QIcon(pixmap);
}

// A large picture from the folder `images` one level above the working folder.
QIcon largePicture(const char *file)
{
    // A file that is missing or cannot be read gives a null icon, which tells the constructor to
    // keep the small picture.
    const QString path = resolvePath(QDir::currentPath(), QStringLiteral("../images/") + QLatin1String(file));
    const QPixmap pixmap(path);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

bool isDataEntryFormClass(const a_form *form)
{
    // The class info kDesignedOn, when present, takes precedence over the C++ class name. The
    // namespace is cut off after the last colon, so 'tav::a_forms' becomes 'a_forms'; without a
    // colon lastIndexOf() gives -1 and the whole name stays. The comparison is by name, so
    // deriving from a_forms is not enough by itself.
    const QMetaObject *meta = form->metaObject();
    const int designedOn = meta->indexOfClassInfo(kDesignedOn);
    QString name = QString::fromLatin1(designedOn >= 0 ? meta->classInfo(designedOn).value() : meta->className());
    name = name.mid(name.lastIndexOf(u':') + 1);
    return name.compare(QLatin1String("a_forms"), Qt::CaseInsensitive) == 0;
}

}  // namespace

a_form *activeForm()
{
    // An active subwindow settles the answer, even when its widget is no a_form and the result is
    // null. The active window of the application is asked only when there is no form area or no
    // active subwindow in it.
    if (QMdiArea *area = formArea()) {
        if (QMdiSubWindow *sub = area->activeSubWindow())
            return qobject_cast<a_form *>(sub->widget());
    }
    return qobject_cast<a_form *>(QApplication::activeWindow());
}

void toolrun(const QString &metodus, bool edit_is, std::optional<int> par3)
{
    a_form *form = activeForm();
    if (!form || !isDataEntryFormClass(form))
        return;
    // In edit mode 'N' everything may run. In any other mode only operations marked for editing
    // pass, and none that has an argument: 'rogzit' runs, while 'riport' with its argument 1 is
    // refused.
    if (form->editmode() != QLatin1String("N") && (par3 || !edit_is))
        return;
    if (par3) {
        if (entry_host *host = entry_host::of(form))
            host->run_with_argument(metodus, *par3);
        return;
    }
    // A published operation goes first, so a form can supply its own Release. Only when it does
    // not is the form released directly; any other unpublished name is ignored.
    if (form->isPublished(metodus))
        form->runOperation(metodus);
    else if (metodus.compare(QLatin1String("Release"), Qt::CaseInsensitive) == 0)
        form->release();
}

karb_tools::karb_tools(a_form *creator, QMainWindow *mainWindow) : QToolBar(QStringLiteral("Eszköztár"))
{
    setObjectName(QStringLiteral("karb_tools"));
    setFloatable(true);
    setFocusPolicy(Qt::NoFocus);
    // With the variable unset or holding another text, neither look applies and the buttons show
    // the small pictures.
    const std::optional<QString> &look = publicVariables()._tools_type;
    const bool textLook = look && *look == QStringLiteral("Betűs");
    const bool largeLook = look && *look == QLatin1String("Nagy ikon");
    if (largeLook)
        setIconSize(QSize(38, 38));
    for (const tool &t : kTools) {
        auto *b = new QToolButton(this);
        // The buttons take no focus, so a click leaves it in the control the user was working in.
        b->setFocusPolicy(Qt::NoFocus);
        // A right click is the button's own, never the main window's toolbar menu.
        b->setContextMenuPolicy(Qt::PreventContextMenu);
        b->setToolTip(QString::fromUtf8(t.tip));
        b->setIcon(smallPicture(t.glyph));
        // A button without a caption, such as the four arrows, keeps its picture in the text look.
        if (textLook && t.caption[0]) {
            b->setText(QString::fromUtf8(t.caption));
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        } else {
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
        // The size is fixed for every button of this look, also for one whose large picture is
        // absent, so that the bar stays even.
        if (largeLook) {
            b->setFixedSize(38, 38);
            if (t.large[0]) {
                if (const QIcon icon = largePicture(t.large); !icon.isNull())
                    b->setIcon(icon);
            }
        }
        const QString method = QString::fromLatin1(t.method);
        const bool whileEditing = t.whileEditing;
        const std::optional<int> argument = t.argument;
        connect(b, &QToolButton::clicked, this, [method, whileEditing, argument] { toolrun(method, whileEditing, argument); });
        // Only buttons with a second operation are watched for the right click.
        if (t.rightMethod[0])
            b->installEventFilter(this);
        addWidget(b);
        buttons_ << b;
        // The button is already counted in buttons_ here, so no separator can follow the last one.
        if (t.separatorAfter && buttons_.size() < buttonCount)
            addSeparator();
    }
    // addToolBar() makes the main window the parent of the bar; without a main window the bar has
    // no parent.
    if (mainWindow)
        mainWindow->addToolBar(Qt::TopToolBarArea, this);
    if (creator) {
        // The bar goes when its creator closes or is destroyed, whichever comes first; a second
        // deleteLater() has no further effect. Both signals are needed, as a form can be destroyed
        // without reporting that it closed.
        connect(creator, &a_form::closed, this, &QObject::deleteLater);
        connect(creator, &QObject::destroyed, this, &QObject::deleteLater);
    }
}

QToolButton *karb_tools::button(int number) const
{
    return number >= 1 && number <= buttons_.size() ? buttons_.at(number - 1) : nullptr;
}

bool karb_tools::eventFilter(QObject *watched, QEvent *event)
{
    // Acts when the right button is released. Returning true ends the handling of the event here;
    // everything else goes on to QToolBar.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        const qsizetype index = buttons_.indexOf(static_cast<QToolButton *>(watched));
        if (index >= 0 && kTools[index].rightMethod[0]) {
            toolrun(QString::fromLatin1(kTools[index].rightMethod));
            return true;
        }
    }
    return QToolBar::eventFilter(watched, event);
}

}  // namespace tav
