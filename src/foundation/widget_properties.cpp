/*
 * Lets code reach a Qt widget's properties by name, with values in the system's own Value type.
 * The getter and the setter walk a chain of name comparisons, then let casts to Qt classes decide
 * what the name means for that widget. Colour roles, the text value and the read-only test sit in
 * helpers that both directions share, so a new kind of control has to be added to the helpers for
 * reading and for writing alike. The setter tests the kind of the value before it touches the
 * widget. Whatever is remembered, such as the mask as the system spelt it, is kept on the widget
 * itself.
 */
#include "foundation/widget_properties.h"

#include "foundation/colour_scheme.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QWidget>

namespace tav {

namespace {

// The role a control paints its text area with.
QPalette::ColorRole backRole(const QWidget *w)
{
    // Reading and setting BackColor both take the role from here, so a colour that was set is the
    // one read back.
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLabel *>(w) ? QPalette::Button
                                                                                          : QPalette::Base;
}
QPalette::ColorRole foreRole(const QWidget *w)
{
    if (qobject_cast<const QAbstractButton *>(w))
        return QPalette::ButtonText;
    if (qobject_cast<const QLabel *>(w))
        return QPalette::WindowText;
    return QPalette::Text;
}

// The first cast that fits decides the type: text boxes and combo boxes give text, spin boxes a
// number. A label matches none of them and gives nullopt, because its text is reached as Caption.
std::optional<Value> textValue(const QWidget *w)
{
    if (const auto *e = qobject_cast<const QLineEdit *>(w))
        return Value::character(e->text());
    if (const auto *e = qobject_cast<const QPlainTextEdit *>(w))
        return Value::memo(e->toPlainText());
    if (const auto *c = qobject_cast<const QComboBox *>(w))
        return Value::character(c->currentText());
    if (const auto *s = qobject_cast<const QSpinBox *>(w))
        return Value::number(s->value());
    // A checkable button reads as the number 1 or 0, never as a logical, although setTextValue
    // accepts both. A plain push button has no value and falls through to nullopt.
    if (const auto *b = qobject_cast<const QAbstractButton *>(w); b && b->isCheckable())
        return Value::number(b->isChecked() ? 1 : 0);
    return std::nullopt;
}

// Spin boxes and checkable buttons come first because they can refuse a value of the wrong kind.
// The controls after them hold text and take a value of any type.
bool setTextValue(QWidget *w, const Value &v)
{
    if (auto *s = qobject_cast<QSpinBox *>(w)) {
        if (!v.isNumeric())
            return false;
        // Qt clamps the number to the box's range: 150 in a box that ends at 99 becomes 99, and
        // the call still returns true.
        s->setValue(int(v.toInt()));
        return true;
    }
    if (auto *b = qobject_cast<QAbstractButton *>(w); b && b->isCheckable()) {
        if (!v.isNumeric() && v.type() != Type::Logical)
            return false;
        b->setChecked(v.type() == Type::Logical ? v.toBool() : v.toInt() != 0);
        return true;
    }
    // Text goes in untouched; any other type is first turned into its display form.
    const QString text = v.isText() ? v.text() : v.toDisplayString();
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setText(text);
        return true;
    }
    if (auto *e = qobject_cast<QPlainTextEdit *>(w)) {
        e->setPlainText(text);
        return true;
    }
    if (auto *c = qobject_cast<QComboBox *>(w)) {
        // In an editable combo box this replaces the edit text. Otherwise it selects the entry
        // with the same text and leaves the selection alone when there is none.
        c->setCurrentText(text);
        return true;
    }
    return false;
}

// An empty result means that the widget has no such property, which is different from false.
// setWidgetProperty relies on this to refuse ReadOnly.
std::optional<bool> readOnly(const QWidget *w)
{
    if (const auto *e = qobject_cast<const QLineEdit *>(w))
        return e->isReadOnly();
    if (const auto *e = qobject_cast<const QPlainTextEdit *>(w))
        return e->isReadOnly();
    // This is the wider base class, so date and decimal spin boxes have ReadOnly too, while
    // textValue knows just QSpinBox.
    if (const auto *s = qobject_cast<const QAbstractSpinBox *>(w))
        return s->isReadOnly();
    // A control of ours that declares the property (the check box).
    if (w->metaObject()->indexOfProperty("readOnly") >= 0)
        return w->property("readOnly").toBool();
    return std::nullopt;
}

// Where a text box keeps the mask as the system spelt it.
constexpr const char *kSystemMask = "tavInputMask";

}  // namespace

// Translates one character at a time. "99-99" becomes "00-00; ", and "A9" becomes "\A0; " because
// A alone would mean a letter to Qt.
QString qtInputMask(const QString &systemMask)
{
    // Must stay empty: Qt takes an empty string as no mask at all.
    if (systemMask.isEmpty())
        return {};
    // Characters that have a meaning in a Qt mask. One that reaches the default branch stands for
    // itself in the system's mask and needs a backslash.
    static const QString qtMeta = QStringLiteral("AaNnXx90Dd#HhBb><!\\;[]{}");
    QString mask;
    for (QChar c : systemMask) {
        switch (c.unicode()) {
        case u'9': mask += u'0'; break;  // a digit that may stay empty
        case u'#': mask += u'#'; break;
        case u'X': mask += u'x'; break;
        // The closing '!' switches the case conversion off again; without it the positions after
        // this one would turn to upper case too.
        case u'!': mask += QStringLiteral(">x!"); break;  // one character, upper case
        default:
            if (qtMeta.contains(c))
                mask += u'\\';
            mask += c;
        }
    }
    // The character after the semicolon is what Qt shows in unfilled positions, here a blank.
    return mask + QStringLiteral("; ");
}

std::optional<Value> widgetProperty(const QWidget *w, const QString &name)
{
    if (isPropertyName(name, "Name"))
        return Value::character(w->objectName());
    if (isPropertyName(name, "Top"))
        return Value::number(w->y());
    if (isPropertyName(name, "Left"))
        return Value::number(w->x());
    if (isPropertyName(name, "Width"))
        return Value::number(w->width());
    if (isPropertyName(name, "Height"))
        return Value::number(w->height());
    // A control on a form that is not shown yet is not visible to Qt, so its own hidden flag is
    // read instead. For a window the actual state counts.
    if (isPropertyName(name, "Visible"))
        return Value::logical(w->isWindow() ? w->isVisible() : !w->isHidden());
    // Takes the parents into account: a control inside a disabled container reads as disabled.
    if (isPropertyName(name, "Enabled"))
        return Value::logical(w->isEnabled());
    if (isPropertyName(name, "ToolTipText"))
        return Value::character(w->toolTip());
    if (isPropertyName(name, "FontBold"))
        return Value::logical(w->font().bold());
    if (isPropertyName(name, "FontName"))
        return Value::character(w->font().family());
    // Qt gives -1 here when the font's size was set in pixels.
    if (isPropertyName(name, "FontSize"))
        return Value::number(w->font().pointSize());
    if (isPropertyName(name, "ForeColor"))
        return Value::number(colour_scheme::colourNumber(w->palette().color(foreRole(w))));
    if (isPropertyName(name, "BackColor"))
        return Value::number(colour_scheme::colourNumber(w->palette().color(backRole(w))));
    if (isPropertyName(name, "Caption")) {
        if (const auto *b = qobject_cast<const QAbstractButton *>(w))
            return Value::character(b->text());
        if (const auto *l = qobject_cast<const QLabel *>(w))
            return Value::character(l->text());
        return std::nullopt;
    }
    if (isPropertyName(name, "Value"))
        return textValue(w);
    if (isPropertyName(name, "ReadOnly")) {
        const auto ro = readOnly(w);
        return ro ? std::optional<Value>(Value::logical(*ro)) : std::nullopt;
    }
    // Gives back the system's spelling that the setter stored, not Qt's translation; empty when no
    // mask was set through it.
    if (isPropertyName(name, "InputMask") && qobject_cast<const QLineEdit *>(w))
        return Value::character(w->property(kSystemMask).toString());
    return std::nullopt;
}

// Name, FontName and FontSize have no branch here, so they can be read but end in false when set.
bool setWidgetProperty(QWidget *w, const QString &name, const Value &v)
{
    const bool number = v.isNumeric();
    const bool logical = v.type() == Type::Logical;
    struct Geometry {
        const char *name;
        void (*apply)(QWidget *, int);
    };
    // Qt moves and resizes in pairs, so each entry passes the widget's present value for the half
    // that must not change.
    static const Geometry geometry[] = {
        {"Top", [](QWidget *x, int n) { x->move(x->x(), n); }},
        {"Left", [](QWidget *x, int n) { x->move(n, x->y()); }},
        {"Width", [](QWidget *x, int n) { x->resize(n, x->height()); }},
        {"Height", [](QWidget *x, int n) { x->resize(x->width(), n); }},
    };
    for (const Geometry &g : geometry) {
        if (isPropertyName(name, g.name)) {
            if (!number)
                return false;
            g.apply(w, int(v.toInt()));
            return true;
        }
    }
    if (isPropertyName(name, "Visible") || isPropertyName(name, "Enabled") || isPropertyName(name, "FontBold")) {
        if (!logical)
            return false;
        if (isPropertyName(name, "Visible"))
            w->setVisible(v.toBool());
        else if (isPropertyName(name, "Enabled"))
            w->setEnabled(v.toBool());
        else {
            // Changing a copy of the font keeps its family and size.
            QFont f = w->font();
            f.setBold(v.toBool());
            w->setFont(f);
        }
        return true;
    }
    if (isPropertyName(name, "ForeColor") || isPropertyName(name, "BackColor")) {
        if (!number)
            return false;
        QPalette p = w->palette();
        p.setColor(isPropertyName(name, "ForeColor") ? foreRole(w) : backRole(w), colour_scheme::fromColourNumber(v.toInt()));
        w->setPalette(p);
        return true;
    }
    if (isPropertyName(name, "ToolTipText")) {
        if (!v.isText())
            return false;
        w->setToolTip(v.text());
        return true;
    }
    if (isPropertyName(name, "Caption")) {
        auto *b = qobject_cast<QAbstractButton *>(w);
        auto *l = qobject_cast<QLabel *>(w);
        if (!v.isText() || (!b && !l))
            return false;
        if (b)
            b->setText(v.text());
        else
            l->setText(v.text());
        return true;
    }
    if (isPropertyName(name, "Value"))
        return setTextValue(w, v);
    if (isPropertyName(name, "InputMask")) {
        auto *e = qobject_cast<QLineEdit *>(w);
        if (!e || !v.isText())
            return false;
        e->setProperty(kSystemMask, v.text());
        e->setInputMask(qtInputMask(v.text()));
        return true;
    }
    if (isPropertyName(name, "ReadOnly")) {
        // After this test the last branch below can be reached only by a control that declares
        // readOnly itself, so setProperty does not create a stray dynamic property.
        if (!logical || !readOnly(w))
            return false;
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setReadOnly(v.toBool());
        else if (auto *e = qobject_cast<QPlainTextEdit *>(w))
            e->setReadOnly(v.toBool());
        else if (auto *s = qobject_cast<QAbstractSpinBox *>(w))
            s->setReadOnly(v.toBool());
        else
            w->setProperty("readOnly", v.toBool());
        return true;
    }
    return false;
}

// Looks one level deep, so a control inside a container has to be sought from that container.
// Children that are not widgets are skipped, the first match wins, and nullptr means none.
QWidget *memberControl(const QWidget *parent, const QString &name)
{
    for (QObject *child : parent->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (w && w->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return w;
    }
    return nullptr;
}

}  // namespace tav
