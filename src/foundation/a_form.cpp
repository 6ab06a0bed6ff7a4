/*
 * Provides the base of the application's forms: opening with a rights check, border strips and
 * scaling, named operations, properties by name, tables and popup menus. create() runs the opening
 * steps in a fixed order and enters the form in a shared list, which openForms, is_form and
 * is_tools read. Controls and menus reach behaviour by name, through publish and runOperation, and
 * share data through the form's scope. Closing by closeEvent or release() meets in one flag, so
 * Destroy() and closed() happen once.
 */
#include "foundation/a_form.h"

#include "foundation/base_control.h"
#include "foundation/fixed_border.h"
#include "foundation/nuse.h"
#include "foundation/ole_bound_control.h"
#include "foundation/show_doc.h"
#include "foundation/utility.h"
#include "foundation/widget_properties.h"
#include "platform/rows/data_scope.h"
#include "platform/core/file_paths.h"
#include "platform/state/public_variables.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <algorithm>

namespace tav {

namespace {

constexpr int kStripThickness = 5;

// The forms alive, in creation order.
QList<QPointer<a_form>> &formList()
{
    static QList<QPointer<a_form>> forms;
    return forms;
}

// Names are trimmed and case-folded both when published and when looked up, so ' Save' and 'SAVE'
// are the same operation.
QString operationKey(const QString &name)
{
    return name.trimmed().toCaseFolded();
}

QFrame *makeStrip(QWidget *form, const char *name)
{
    auto *strip = new QFrame(form);
    strip->setObjectName(QString::fromLatin1(name));
    strip->setFrameStyle(QFrame::Panel | QFrame::Raised);
    strip->setFocusPolicy(Qt::NoFocus);
    return strip;
}

constexpr int kRightBrightening = 112;
constexpr int kLeftBandWidth = 24;

// A system colour index (as the popup's left colour may be given) as the
// palette's colour that plays the same part.
QColor systemColour(qint64 index)
{
    struct Role {
        qint64 index;
        QPalette::ColorRole role;
    };
    static constexpr Role roles[] = {
        {1, QPalette::Window},  {2, QPalette::Highlight},       {4, QPalette::Window},     {5, QPalette::Base},
        {7, QPalette::WindowText}, {8, QPalette::Text},         {9, QPalette::HighlightedText}, {12, QPalette::Dark},
        {13, QPalette::Highlight}, {14, QPalette::HighlightedText}, {15, QPalette::Button}, {16, QPalette::Dark},
        {18, QPalette::ButtonText}, {20, QPalette::Light},       {21, QPalette::Shadow},    {22, QPalette::Midlight},
    };
    for (const Role &r : roles)
        if (r.index == index)
            return QPalette().color(r.role);
    // An index without a counterpart in the table gets the window colour.
    return QPalette().color(QPalette::Window);
}

QString popupStyle(std::optional<qint64> leftColour, bool systemColours, bool rightColour)
{
    QString style = QStringLiteral("QMenu::item:selected { font-weight: bold; }");
    // Without a left colour the other two colour arguments have no effect.
    if (!leftColour)
        return style;
    const QColor left = systemColours ? systemColour(*leftColour) : colour_scheme::fromColourNumber(*leftColour);
    style += QStringLiteral("QMenu { border-left: %1px solid %2; }").arg(kLeftBandWidth).arg(left.name());
    if (rightColour) {
        // Each channel is raised by 112 and capped at 255: a left colour of 200, 100, 0 gives a
        // background of 255, 212, 112.
        const QColor right(std::min(255, left.red() + kRightBrightening), std::min(255, left.green() + kRightBrightening),
                           std::min(255, left.blue() + kRightBrightening));
        style += QStringLiteral("QMenu { background-color: %1; }").arg(right.name());
    }
    return style;
}

QIcon menuPicture(const Value &bmp)
{
    if (bmp.isNull() || !bmp.isText() || bmp.text().trimmed().isEmpty())
        return {};
    const QString path = resolvePath(QDir::currentPath(), bmp.text().trimmed() + QStringLiteral(".BMP"));
    // A missing picture gives an empty icon, so the menu item appears with its text alone.
    return QFileInfo::exists(path) ? QIcon(path) : QIcon();
}

}  // namespace

// With a caller's scope the form works on the same result sets as its caller; without one it gets
// a new scope of its own.
a_form::a_form(QWidget *parent, std::shared_ptr<DataScope> callerScope)
    : QWidget(parent),
      Container1(makeStrip(this, "Container1")),
      Container2(makeStrip(this, "Container2")),
      Container3(makeStrip(this, "Container3")),
      Container4(makeStrip(this, "Container4")),
      Resizable1(this),
      scope_(callerScope ? std::move(callerScope) : std::make_shared<DataScope>())
{
    // placeStrips computes the strips from the form's size, so the scaling has to leave them out
    // or the two would compete.
    for (QFrame *strip : {Container1, Container2, Container3, Container4})
        Resizable1.exclude(strip);
}

a_form::~a_form()
{
    // Must happen in this destructor: the base destructors clear the guarded pointers, and the
    // entry could then no longer be found by address.
    formList().removeAll(QPointer<a_form>(this));
}

// Takes over a newly built form and returns it ready for use. These steps can't be in the
// constructor, because virtual calls made there would not reach a derived class's override of
// Init(). A form that fails Load() is deleted here, so the caller must test for null and must not
// use the pointer it passed in.
a_form *a_form::create(a_form *form)
{
    if (!form)
        return nullptr;
    if (!form->Load()) {
        delete form;
        return nullptr;
    }
    form->placeStrips();
    // The size is recorded before the controls' creation code and Init() run, so it is the size
    // the form was built with.
    form->Resizable1.captureFormSize();
    form->runMembersCreation();
    form->Init();
    // Until this is set resizeEvent does not call Resize(), so a resize in a constructor or in
    // Init() leaves the controls unscaled.
    form->created_ = true;
    // Drops entries whose form is gone, so the list does not grow with dead pointers.
    formList().removeAll(nullptr);
    formList().append(form);
    return form;
}

void a_form::runMembersCreation()
{
    // The search covers nested children too. The list is complete before the first runCreation(),
    // so controls made during the loop are not visited.
    for (QWidget *child : findChildren<QWidget *>())
        if (auto *control = dynamic_cast<base_control *>(child))
            control->runCreation();
}

bool a_form::rightsAllow() const
{
    const PublicVariables &pv = publicVariables();
    // Code 0 means that the form asks for no right, and user 1 passes whatever the code.
    if (rights_code == 0 || pv.useridm == 1)
        return true;
    // A code with no place in the rights string is refused, not ignored.
    if (rights_code < 0 || rights_code > pv.fkodjog.size())
        return false;
    // The code is a 1-based position in fkodjog, and the lowest bit of the character there
    // decides: '1' has code 49 and admits, '0' has code 48 and refuses.
    return (pv.fkodjog.at(rights_code - 1).unicode() & 1) != 0;
}

bool a_form::Load()
{
    if (!rightsAllow()) {
        tav::messagebox2(QStringLiteral("Nincs joga a belépéshez!"), msgbox::IconStop);
        return false;
    }
    setColours(colour_scheme::load(QDir::currentPath()));
    return true;
}

void a_form::setColours(const colour_scheme &scheme)
{
    colours_ = scheme;
    // Cleared first, so that a scheme without a picture does not keep the picture of the one
    // before.
    background_ = QPixmap();
    if (!colours_.color_background.isEmpty())
        background_.load(resolvePath(QDir::currentPath(), colours_.color_background));
    update();
}

void a_form::Init()
{
    // The size at this moment is what the orig_height and orig_width properties report; a derived
    // Init() that resizes first changes these values.
    orig_height_ = height();
    orig_width_ = width();
    chelpfile = publicVariables().helpfile;
    // The flag keeps a repeated Init() from adding a second border.
    if (!fixedBorder_) {
        new fixed_border(this);
        fixedBorder_ = true;
    }
    savehelp();
}

void a_form::Destroy() {}

void a_form::Resize()
{
    Resizable1.adjustcontroll();
    placeStrips();
}

void a_form::placeStrips()
{
    const int w = width();
    const int h = height();
    // In a form of 400 by 300 the top strip is 395 wide from x 2, the right one starts at x 392
    // and the bottom one at y 293.
    Container1->setGeometry(2, 2, w - 5, kStripThickness);
    Container3->setGeometry(2, 6, kStripThickness, h - 12);
    Container4->setGeometry(w - 8, 7, kStripThickness, h - 12);
    Container2->setGeometry(2, h - 7, w - 5, kStripThickness);
    for (QFrame *strip : {Container1, Container2, Container3, Container4})
        strip->lower();
}

void a_form::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (created_)
        Resize();
}

void a_form::closeEvent(QCloseEvent *event)
{
    if (!destroyed_) {
        // Set before Destroy(), so that a close or release() started from there does not run it a
        // second time.
        destroyed_ = true;
        Destroy();
        emit closed();
    }
    event->accept();
}

void a_form::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu belongs to the form's own surface. A shape runs it on its
    // press; other controls bubble their context events up to here and get
    // no menu of the form's.
    QWidget *under = childAt(event->pos());
    const bool onForm = !under || under == Container1 || under == Container2 || under == Container3 || under == Container4;
    if (onForm)
        RightClick();
    // Accepted in both cases, so the event does not travel on to the parent widget.
    event->accept();
}

void a_form::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!background_.isNull()) {
        QPainter painter(this);
        painter.drawTiledPixmap(rect(), background_);
    }
}

void a_form::set_editmode(const QString &mode)
{
    // An unchanged mode sends no signal, so a handler that sets the same mode again does not start
    // a loop.
    if (mode == editmode_)
        return;
    // Stored before the signal, so that handlers calling editmode() see the new mode.
    editmode_ = mode;
    emit editmodeChanged(mode);
}

void a_form::set_rec_ker(int recno)
{
    if (recno == rec_ker_)
        return;
    rec_ker_ = recno;
    emit rec_kerChanged(recno);
}

void a_form::publish(const QString &name, std::function<void()> operation)
{
    operations_.insert(operationKey(name), std::move(operation));
}

bool a_form::isPublished(const QString &name) const
{
    return operations_.contains(operationKey(name));
}

bool a_form::runOperation(const QString &name)
{
    const auto it = operations_.constFind(operationKey(name));
    if (it == operations_.constEnd()) {
        tav::messagebox2(QStringLiteral("Ismeretlen művelet: ") + name.trimmed());
        return false;
    }
    // A copy: the operation may publish or release.
    const std::function<void()> operation = *it;
    operation();
    // True says that the operation was found and called, not that it succeeded. The form may have
    // been released by then, so members should not be used from here on.
    return true;
}

// Searches the form's own members first, then the colour scheme and last the general widget
// properties. A name present in more than one of them is answered by the first.
std::optional<Value> a_form::formProperty(const QString &name) const
{
    struct IntProperty {
        const char *name;
        int value;
    };
    const IntProperty numbers[] = {{"rec_ker", rec_ker_},         {"rights_code", rights_code},
                                   {"nstyle", nstyle},            {"orig_height", orig_height_},
                                   {"orig_width", orig_width_}};
    for (const IntProperty &p : numbers)
        if (isPropertyName(name, p.name))
            return Value::number(p.value);
    if (isPropertyName(name, "s_alias"))
        return Value::character(s_alias);
    if (isPropertyName(name, "editmode"))
        return Value::character(editmode_);
    if (isPropertyName(name, "chelpfile"))
        return Value::character(chelpfile);
    if (isPropertyName(name, "Caption"))
        return Value::character(windowTitle());
    if (isPropertyName(name, "isbound"))
        return Value::logical(isbound);
    if (isPropertyName(name, "ltoplevel"))
        return Value::logical(ltoplevel);
    if (auto colour = colours_.get(name))
        return colour;
    return widgetProperty(this, name);
}

// Sets what formProperty reads, in the same order of search. A value of the wrong type returns
// false and changes nothing; numbers are cut to int.
bool a_form::setFormProperty(const QString &name, const Value &value)
{
    if (isPropertyName(name, "rec_ker") || isPropertyName(name, "rights_code") || isPropertyName(name, "nstyle")) {
        if (!value.isNumeric())
            return false;
        const int n = int(value.toInt());
        // rec_ker goes through its setter, as editmode does below, so that listeners get the
        // change signal; the other members are assigned directly.
        if (isPropertyName(name, "rec_ker"))
            set_rec_ker(n);
        else
            (isPropertyName(name, "rights_code") ? rights_code : nstyle) = n;
        return true;
    }
    if (isPropertyName(name, "s_alias") || isPropertyName(name, "editmode") || isPropertyName(name, "Caption") || isPropertyName(name, "chelpfile")) {
        if (!value.isText())
            return false;
        if (isPropertyName(name, "s_alias"))
            s_alias = value.text();
        else if (isPropertyName(name, "editmode"))
            set_editmode(value.text());
        else if (isPropertyName(name, "Caption"))
            setWindowTitle(value.text());
        else
            chelpfile = value.text();
        return true;
    }
    if (isPropertyName(name, "isbound") || isPropertyName(name, "ltoplevel")) {
        if (value.type() != Type::Logical)
            return false;
        (isPropertyName(name, "isbound") ? isbound : ltoplevel) = value.toBool();
        return true;
    }
    // A value from get() shows that the name belongs to the scheme. The change is made on a copy,
    // so a refused value leaves the current colours as they were, and setColours then reloads the
    // background and repaints.
    if (colours_.get(name)) {
        colour_scheme scheme = colours_;
        if (!scheme.set(name, value))
            return false;
        setColours(scheme);
        return true;
    }
    // These two can be read but not set; without this test the names would go on to
    // setWidgetProperty.
    if (isPropertyName(name, "orig_height") || isPropertyName(name, "orig_width"))
        return false;
    return setWidgetProperty(this, name, value);
}

bool a_form::nuse(const QString &utak, const QString &dbfnev, bool megmod, const QString &ALIASNEV, bool agen,
                  bool _uzen)
{
    // A name without a suffix gets .dbf: 'cikk' becomes 'cikk.dbf', while 'cikk.tmp' stays as it
    // is.
    const QString file = QFileInfo(nativePath(dbfnev)).suffix().isEmpty() ? dbfnev + QStringLiteral(".dbf") : dbfnev;
    QString folder;
    if (!utak.trimmed().isEmpty()) {
        const QStringList folders = utak.split(u',');
        // The last folder is the fallback when no folder holds the table, so it is also the one
        // named in the message.
        folder = folders.last().trimmed();
        for (const QString &candidate : folders) {
            // Folder and file are joined as they stand, so each folder must end in its own
            // separator: 'a/,b/' with 'cikk' tries a/cikk.dbf and then b/cikk.dbf. The first hit
            // wins.
            if (QFileInfo::exists(localTablePath(candidate.trimmed() + file))) {
                folder = candidate.trimmed();
                break;
            }
        }
    }
    const QString table = folder + file;
    if (!QFileInfo::exists(localTablePath(table))) {
        // With _uzen false a missing table is reported by the return value alone.
        if (_uzen)
            messagebox2(QStringLiteral("Nem találom a(z) ") + table + QStringLiteral(" adattáblát !"), msgbox::IconStop);
        return false;
    }
    return tav::nuse(*scope_, table, megmod, ALIASNEV, agen, _uzen);
}

QList<a_form *> a_form::openForms()
{
    QList<a_form *> forms;
    // Entries of deleted forms read as null and are passed over, so callers get usable pointers
    // without a test.
    for (const QPointer<a_form> &form : formList())
        if (form)
            forms.append(form.data());
    return forms;
}

int a_form::is_form(const QString &form_name)
{
    const QList<a_form *> forms = openForms();
    for (int i = 0; i < forms.size(); ++i)
        if (forms[i]->objectName().toUpper() == form_name.toUpper())
            return i + 1;
    return 0;
}

QString a_form::is_tools()
{
    for (const a_form *form : openForms())
        if (form->hasVisibleToolbar())
            return form->objectName();
    return {};
}

QString a_form::secb(const QString &szv)
{
    QString odd;
    // Takes the characters at offsets 0, 2, 4 and so on: 'a1b2c' gives 'abc', and an empty text
    // gives an empty one.
    for (qsizetype i = 0; i < szv.size(); i += 2)
        odd.append(szv.at(i));
    return odd;
}

int a_form::messagebox2(const QString &szov1m, int szov2m, const QString &szov3m)
{
    // The tav:: is needed, since the bare name would call this method again.
    return tav::messagebox2(szov1m, szov2m, szov3m.isEmpty() ? messageTitle() : szov3m);
}

void a_form::release()
{
    QWidget *window = this;
    // Inside an MDI area the frame has to be closed; closing just the form would leave an empty
    // subwindow behind.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        window = sub;
    window->setAttribute(Qt::WA_DeleteOnClose);
    // A refused close leaves the form open, and Destroy() must not run then.
    if (!window->close())
        return;
    // A form that was never shown gets no close event.
    if (!destroyed_) {
        // Reading members after close() works because delete-on-close waits for the event loop.
        // The flag is still false here if closeEvent did not run.
        destroyed_ = true;
        Destroy();
        emit closed();
    }
}

// Gives the record numbers of a menu's visible top-level rows. showpopup and RightClick both use
// it, which is what makes an item number mean the same row in each. It moves the record pointer,
// and restoring that is left to the caller.
QList<int> a_form::menuItemRows(ResultSet &menu)
{
    QList<int> rows;
    const bool hasParent = menu.fieldIndex(QStringLiteral("parentid")) >= 0;
    for (int recno = 1; recno <= menu.recCount(); ++recno) {
        if (!menu.go(recno) || !menu.isVisible(recno))
            continue;
        if (hasParent) {
            const Value parent = *menu.value(QStringLiteral("parentid"));
            // A null, zero or blank parentid marks a top-level row; without the column every
            // visible row counts as one.
            const bool topLevel = parent.isNull() || parent.isEmpty() ||
                                  (parent.isText() && parent.text().trimmed().isEmpty());
            if (!topLevel)
                continue;
        }
        rows.append(recno);
    }
    return rows;
}

bool a_form::hasBoundMenu() const
{
    if (!isbound || !ltoplevel || !omenu)
        return false;
    const auto *main = qobject_cast<const QMainWindow *>(omenu->parentWidget());
    // A menu bar that serves as the main window's own is not the form's, so it is not disabled for
    // a popup.
    return !(main && main->menuBar() == omenu);
}

// Shows the top-level rows of a menu cursor and waits for a choice. The answer is the item's
// position from 1, or 0 when the menu was dismissed or the cursor does not exist.
int a_form::showpopup(const QString &pop_menu_alias, std::optional<qint64> tn_leftcolor, bool tl_usesystemcolor,
                      QWidget *to_reff, bool tl_userightcolor)
{
    QMenu menu(this);
    menu.setStyleSheet(popupStyle(tn_leftcolor, tl_usesystemcolor, tl_userightcolor));
    const std::shared_ptr<ResultSet> rows = scope_->set(pop_menu_alias);
    if (rows) {
        // Reading the items moves the record pointer, so the position is kept and restored before
        // the menu opens.
        const int current = rows->recno();
        const QList<int> items = menuItemRows(*rows);
        for (int i = 0; i < items.size(); ++i) {
            rows->go(items[i]);
            const Value text = rows->value(QStringLiteral("menunev")).value_or(Value());
            QAction *action = menu.addAction(menuPicture(rows->value(QStringLiteral("bmp")).value_or(Value())),
                                             text.toDisplayString().trimmed());
            // Numbered from 1, so that no item shares the 0 that stands for no choice.
            action->setData(i + 1);
        }
        rows->go(current);
    }
    // The form's own menu keeps out of the popup's way while it is up.
    QPointer<QMenuBar> bound = hasBoundMenu() ? omenu : nullptr;
    // The earlier state is kept so that a bar already disabled stays disabled afterwards. The
    // guarded pointer matters because exec() runs an event loop in which the bar may be deleted.
    const bool boundWasEnabled = bound && bound->isEnabled();
    if (bound)
        bound->setEnabled(false);
    // Opens right below the given widget, or at the mouse pointer without one.
    const QPoint where = to_reff ? to_reff->mapToGlobal(QPoint(0, to_reff->height())) : QCursor::pos();
    const QAction *chosen = menu.exec(where);
    const int answer = chosen ? chosen->data().toInt() : 0;
    if (bound)
        bound->setEnabled(boundWasEnabled);
    return answer;
}

void a_form::RightClick()
{
    const int chosen = showpopup();
    if (chosen <= 0)
        return;
    const std::shared_ptr<ResultSet> rows = scope_->set(QStringLiteral("pop_menu"));
    const QList<int> items = rows ? menuItemRows(*rows) : QList<int>();
    // Without the cursor the list is empty, so this test also keeps the null pointer from being
    // used below.
    if (chosen > items.size())
        return;
    // Translates the position back to a record: if row 2 of three rows has a parent, the items are
    // rows 1 and 3, and answer 2 leads to row 3.
    rows->go(items[chosen - 1]);
    const Value todo = rows->value(QStringLiteral("todo")).value_or(Value());
    runOperation(todo.isText() ? todo.text() : QString());
}

void a_form::show_doc(qint64 docidm)
{
    tav::show_doc(*scope_, docidm, [this](const QByteArray &document, const QString &fnev) { showInPlace(document, fnev); });
}

void a_form::showInPlace(const QByteArray &document, const QString &fnev)
{
    // The control is optional, so a form without one tells the user instead of showing the
    // document.
    if (!oleboundcontrol1) {
        messagebox2(QStringLiteral("A(z) %1 beágyazott dokumentumot ez az űrlap nem tudja megjeleníteni!").arg(fnev));
        return;
    }
    oleboundcontrol1->load(document, fnev);
    oleboundcontrol1->setEnabled(true);
    oleboundcontrol1->show();
    oleboundcontrol1->raise();
    oleboundcontrol1->setFocus(Qt::OtherFocusReason);
}

}  // namespace tav
