/*
 * Turns keys, clicks and mouse movement on the form widgets into commits, signals and calls on the
 * host form, and converts between what a widget shows and typed field values. The bound widgets
 * supply only that conversion, in readEntry and showValue; bound_control decides when to call
 * them, through refreshFromSource and commitToSource. The buttons, shape and menu keep no row
 * data: they look up their host when clicked, emit signals or return the number of the choice. The
 * styling hook creation() is overridden here just for the list box.
 */
#include "foundation/base_controls.h"

#include "platform/core/file_paths.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QToolButton>

namespace tav {

namespace {

// A picture of the working folder (names from the data are Windows names,
// found without regard to letter case), else the style's stand-in.
QIcon pictureOr(const QString &fileName, QStyle::StandardPixmap standIn, const QWidget *widget)
{
    const QString path = resolvePath(QDir::currentPath(), fileName);
    if (QFileInfo::exists(path))
        return QIcon(path);
    return widget->style()->standardIcon(standIn);
}

QIcon magnifier()
{
    // The pixels of a new pixmap are undefined, so the transparent fill has to come before any
    // drawing.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    p.drawEllipse(QRectF(2, 2, 8, 8));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    return QIcon(pixmap);
}

}  // namespace

namespace {

bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// Fields of these types take a number directly, so the spinner and the check box need not go
// through text parsing for them.
bool isNumberField(const Field &field)
{
    return field.type == Type::Numeric || field.type == Type::Float || field.type == Type::Integer
           || field.type == Type::Currency;
}

}  // namespace

a_textbox::a_textbox(QWidget *parent) : a_control(parent) {}

void a_textbox::keyPressEvent(QKeyEvent *event)
{
    // The entry is committed before the key travels on, so whatever handles Enter afterwards finds
    // the row already updated. The result is not looked at: a refused entry still lets the key
    // through. Leaving the box later commits again, which writes nothing if the value is
    // unchanged.
    if (isEnter(event))
        commitToSource();
    a_control::keyPressEvent(event);
}

std::optional<Value> a_textbox::readEntry(const Field &field) const
{
    return parseEntryText(text(), field);
}

void a_textbox::showValue(const Value &value, const Field &field)
{
    // Setting a text lays it out anew: the same text, untouched since it was
    // shown, is left as it is.
    const QString shown = entryText(value, field);
    if (isModified() || text() != shown)
        setText(shown);
    // setText leaves the cursor at the end; moving it to the start makes a text longer than the
    // box show its beginning.
    setCursorPosition(0);
}

std::optional<Value> a_editbox::readEntry(const Field &field) const
{
    return parseEntryText(toPlainText(), field);
}

void a_editbox::showValue(const Value &value, const Field &field)
{
    setPlainText(entryText(value, field));
}

void a_spinner::keyPressEvent(QKeyEvent *event)
{
    if (isEnter(event))
        commitToSource();
    a_control::keyPressEvent(event);
}

std::optional<Value> a_spinner::readEntry(const Field &field) const
{
    // For a field that is not a number the spinner acts as if its digits had been typed: 5 is
    // parsed as the text "5" under the rules of that field's type.
    if (!isNumberField(field))
        return parseEntryText(QString::number(value()), field);
    return Value::number(value());
}

void a_spinner::showValue(const Value &value, const Field &field)
{
    (void)field;
    // A value that is not numeric shows as 0. QSpinBox also limits what it is given to its own
    // range, so the range must cover the values the field can hold.
    setValue(int(value.isNumeric() ? value.toInt() : 0));
}

a_check::a_check(const QString &text, QWidget *parent) : QCheckBox(text, parent)
{
    // clicked comes from the user (mouse or space), never from setChecked.
    connect(this, &QCheckBox::clicked, this, [this] { commitToSource(); });
}

void a_check::keyPressEvent(QKeyEvent *event)
{
    // Space is swallowed here because the base class would toggle the box; the mouse is held off
    // separately, in hitButton.
    if (readOnly_ && event->key() == Qt::Key_Space)
        return;
    QCheckBox::keyPressEvent(event);
}

// A field that is neither number nor logical gives nullopt, which commitToSource reports to the
// user before it shows the row's value again.
std::optional<Value> a_check::readEntry(const Field &field) const
{
    if (isNumberField(field))
        return Value::number(isChecked() ? 1 : 0);
    if (field.type == Type::Logical)
        return Value::logical(isChecked());
    return std::nullopt;
}

void a_check::showValue(const Value &value, const Field &field)
{
    (void)field;
    // Every nonzero number shows as checked. A row holding 3 therefore appears checked, the next
    // click stores 0 and the one after it 1.
    setChecked(value.isNumeric() ? value.toInt() != 0 : value.toBool());
}

void a_textbox::enterEvent(QEnterEvent *event)
{
    // Without a host, or in any mode but 'N', the font is left alone; leaveEvent tests the same
    // condition before it takes the bold off.
    if (const control_host *h = host(); h && h->editmode() == QLatin1String("N"))
        setBold(true);
    a_control::enterEvent(event);
}

void a_textbox::leaveEvent(QEvent *event)
{
    if (const control_host *h = host(); h && h->editmode() == QLatin1String("N"))
        setBold(false);
    a_control::leaveEvent(event);
}

void a_textbox::setBold(bool bold)
{
    QFont f = font();
    f.setBold(bold);
    setFont(f);
}

a_textboxd::a_textboxd(QWidget *parent) : a_textbox(parent)
{
    setEnabled(false);
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
}

void a_listbox::creation()
{
    const colour_scheme &c = colours();
    paintControlDisabled(this, c.color_read_b, c.color_read_f);
    setFont(c.font());
}

a_btn::a_btn(const QString &caption, QWidget *parent) : QPushButton(caption, parent)
{
    // Inside a QDialog Qt makes push buttons auto-default, and Enter would then press one of them.
    setAutoDefault(false);
}

a_btn_cancel::a_btn_cancel(QWidget *parent) : a_btn(QStringLiteral("Mégse"), parent)
{
    // The host is looked up at the click rather than here, so the button may be built first and
    // placed into its form later. Without a host the click does nothing.
    connect(this, &QPushButton::clicked, this, [this] {
        if (control_host *h = control_host::of(this))
            h->release();
    });
}

a_btn_dot::a_btn_dot(QWidget *parent) : QPushButton(QStringLiteral("..."), parent)
{
    setAutoDefault(false);
}

a_btn_ker::a_btn_ker(QWidget *parent) : QPushButton(parent)
{
    setAutoDefault(false);
    setIcon(magnifier());
    // ClickFocus keeps the button out of the Tab order, yet a click still takes the focus away
    // from the field being edited, which makes that field commit its entry first.
    setFocusPolicy(Qt::ClickFocus);
}

a_container::a_container(QWidget *parent) : QFrame(parent)
{
    setAutoFillBackground(false);
}

a_shape::a_shape(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
}

void a_shape::mousePressEvent(QMouseEvent *event)
{
    // The right button is used up here even when there is no host; other buttons get the normal
    // QFrame treatment.
    if (event->button() == Qt::RightButton) {
        if (control_host *h = control_host::of(this))
            h->RightClick();
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

save_open::save_open(QWidget *parent) : QFrame(parent), group_(new QButtonGroup(this))
{
    struct Picture {
        const char *file;
        QStyle::StandardPixmap standIn;
        QString tip;
    };
    // The order of the rows fixes the button numbers 1, 2 and 3, on which the click handler and
    // button() rely. A new picture in the middle would shift them.
    const Picture pictures[] = {
        {"save.bmp", QStyle::SP_DialogSaveButton, QStringLiteral("Mentés")},
        {"open.bmp", QStyle::SP_DialogOpenButton, QStringLiteral("Megnyitás")},
        {"new.bmp", QStyle::SP_FileIcon, QStringLiteral("Új")},
    };
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    int number = 1;
    for (const Picture &picture : pictures) {
        auto *b = new QToolButton(this);
        b->setIcon(pictureOr(QString::fromLatin1(picture.file), picture.standIn, this));
        b->setToolTip(picture.tip);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
        // The number is given explicitly because QButtonGroup would otherwise hand out negative
        // ids.
        group_->addButton(b, number++);
    }
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        // value_ is set before the signal goes out, so a slot that calls value() already reads the
        // new number.
        value_ = id;
        if (id == 1)
            emit saveClicked();
        else if (id == 2)
            emit openClicked();
        else
            emit newClicked();
    });
}

// The cast holds because the constructor puts nothing but QToolButtons into the group. An unknown
// number gives nullptr.
QToolButton *save_open::button(int number) const
{
    return static_cast<QToolButton *>(group_->button(number));
}

menulib::menulib(QWidget *parent) : QWidget(parent)
{
    setVisible(false);
}

int menulib::showmenu(const QStringList &texts)
{
    QMenu menu(this);
    for (const QString &text : texts)
        menu.addAction(text);
    // exec runs its own event loop until the menu closes. The pointer is set just for that time,
    // so deactivatemenu can reach the menu from an event handler and never sees it after it is
    // destroyed.
    menu_ = &menu;
    const QAction *chosen = menu.exec(QCursor::pos());
    menu_ = nullptr;
    // The menu still exists here, so its actions can be searched: choosing the second of three
    // texts gives index 1 and returns 2.
    return chosen ? int(menu.actions().indexOf(chosen)) + 1 : 0;
}

// Closing the menu this way ends exec without a chosen action, so the waiting showmenu returns 0.
void menulib::deactivatemenu()
{
    if (menu_)
        menu_->close();
}

}  // namespace tav
