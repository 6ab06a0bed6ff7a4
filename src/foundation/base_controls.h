#pragma once
// The base controls every form is built from. They take their colours and
// font from the host form (control_host), so that read-only fields, editable
// fields and the field with the focus look the same everywhere.

#include "foundation/base_control.h"
#include "foundation/bound_control.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

class QButtonGroup;
class QMenu;
class QToolButton;

namespace tav {

// The text box, edit box, spinner, check box, date and combo box may be
// bound to a field of a row (bound_control.h): leaving them, Enter in a text
// box or spinner, and a click on a check box commit the entry.

// Text box: editable colours (read-only colours when disabled), the active
// colours while focused, bold text under the mouse while the form browses ('N').
// The inputs a data-entry form sets up from the dictionary carry the flags
// of their field (`kezelfunk`), which the form copies in.
class a_textbox : public a_control<QLineEdit>, public bound_control {
    Q_OBJECT
    Q_PROPERTY(QString kezelfunk MEMBER kezelfunk)
public:
    explicit a_textbox(QWidget *parent = nullptr);

    QString kezelfunk;

protected:
    void creation() override { paintAsEditable(); }
    bool focusColours() const override { return true; }
    void lostFocus() override { commitToSource(); }
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    const QWidget *boundWidget() const override { return this; }
    std::optional<Value> readEntry(const Field &field) const override;
    void showValue(const Value &value, const Field &field) override;

private:
    void setBold(bool bold);
};

// A display-only field: disabled, read-only, not a tab stop.
class a_textboxd : public a_textbox {
    Q_OBJECT
public:
    explicit a_textboxd(QWidget *parent = nullptr);
};

// Edit box: as the text box, without the bold effect.
class a_editbox : public a_control<QPlainTextEdit>, public bound_control {
    Q_OBJECT
    Q_PROPERTY(QString kezelfunk MEMBER kezelfunk)
public:
    explicit a_editbox(QWidget *parent = nullptr) : a_control(parent) {}

    QString kezelfunk;

protected:
    void creation() override { paintAsEditable(); }
    bool focusColours() const override { return true; }
    void lostFocus() override { commitToSource(); }
    const QWidget *boundWidget() const override { return this; }
    std::optional<Value> readEntry(const Field &field) const override;
    void showValue(const Value &value, const Field &field) override;
};

// Spinner: only the focus colours. Bound to a number field.
class a_spinner : public a_control<QSpinBox>, public bound_control {
    Q_OBJECT
public:
    explicit a_spinner(QWidget *parent = nullptr) : a_control(parent) {}

protected:
    bool focusColours() const override { return true; }
    void lostFocus() override { commitToSource(); }
    void keyPressEvent(QKeyEvent *event) override;
    const QWidget *boundWidget() const override { return this; }
    std::optional<Value> readEntry(const Field &field) const override;
    void showValue(const Value &value, const Field &field) override;
};

// List box: the read-only colours when disabled, the form's font.
class a_listbox : public a_control<QListWidget> {
    Q_OBJECT
public:
    explicit a_listbox(QWidget *parent = nullptr) : a_control(parent) {}

protected:
    void creation() override;
};

// Labels: `a_label<n>` captions input n of a data-entry form; `v_label` of dialogs.
class a_label : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};
class v_label : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};

// Buttons. The host gives each its action (clicked); Enter does not press
// them by itself, the form's key handling decides.
class a_btn : public QPushButton {
    Q_OBJECT
public:
    explicit a_btn(const QString &caption = {}, QWidget *parent = nullptr);
};
class a_btn_ok : public a_btn {
    Q_OBJECT
public:
    explicit a_btn_ok(QWidget *parent = nullptr) : a_btn(QStringLiteral("Rendben"), parent) {}
};
// Closes the host form for good; forms that need more give it another action
// (disconnect clicked from release first).
class a_btn_cancel : public a_btn {
    Q_OBJECT
public:
    explicit a_btn_cancel(QWidget *parent = nullptr);
};
class a_btn_dot : public QPushButton {
    Q_OBJECT
public:
    explicit a_btn_dot(QWidget *parent = nullptr);
};
// Search button: a magnifier, no caption, not a tab stop.
class a_btn_ker : public QPushButton {
    Q_OBJECT
public:
    explicit a_btn_ker(QWidget *parent = nullptr);
};

// Check box: bound to a logical field, or to a number field as 1 and 0. A
// read-only one keeps its state against clicks and Space.
class a_check : public QCheckBox, public bound_control {
    Q_OBJECT
    Q_PROPERTY(QString kezelfunk MEMBER kezelfunk)
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
public:
    explicit a_check(const QString &text = {}, QWidget *parent = nullptr);
    explicit a_check(QWidget *parent) : a_check(QString(), parent) {}

    QString kezelfunk;
    bool isReadOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }

protected:
    bool hitButton(const QPoint &pos) const override { return !readOnly_ && QCheckBox::hitButton(pos); }
    void keyPressEvent(QKeyEvent *event) override;
    const QWidget *boundWidget() const override { return this; }
    std::optional<Value> readEntry(const Field &field) const override;
    void showValue(const Value &value, const Field &field) override;

private:
    bool readOnly_ = false;
};

// Containers. `a_container` lets the form's background picture show through,
// so that it blends into the form; `bord` is a plain one.
class a_container : public QFrame {
    Q_OBJECT
public:
    explicit a_container(QWidget *parent = nullptr);
};
class bord : public QFrame {
    Q_OBJECT
public:
    using QFrame::QFrame;
};

// A square-cornered shape; a right click on it runs the form's right-click menu.
class a_shape : public QFrame {
    Q_OBJECT
public:
    explicit a_shape(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

// Three picture buttons: save, open, new. value() is the number (1 to 3) of
// the button pressed last; 1 at the start.
class save_open : public QFrame {
    Q_OBJECT
public:
    explicit save_open(QWidget *parent = nullptr);
    int value() const { return value_; }
    QToolButton *button(int number) const;  // 1 save, 2 open, 3 new

signals:
    void saveClicked();
    void openClicked();
    void newClicked();

private:
    QButtonGroup *group_;
    int value_ = 1;
};

// An invisible holder of a shortcut menu built from a list of texts.
class menulib : public QWidget {
    Q_OBJECT
public:
    explicit menulib(QWidget *parent = nullptr);
    // Shows one entry per text at the mouse pointer and returns when the user
    // chose one or left the menu: the 1-based number of the entry, 0 for none.
    int showmenu(const QStringList &texts);
    // Closes the menu that showmenu shows.
    void deactivatemenu();

private:
    QMenu *menu_ = nullptr;
};
class omenushortcut : public menulib {
    Q_OBJECT
public:
    using menulib::menulib;
};

}  // namespace tav
