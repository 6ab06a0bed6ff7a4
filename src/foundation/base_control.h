#pragma once
// The common part of the base controls: a creation step that runs once, when
// the host form has loaded its colour scheme (the base form runs it for the
// controls it holds, before its Init; a control added later runs it when it
// is first shown), and the focus colours of the editable controls.

#include "foundation/control_host.h"

#include <QEvent>
#include <QFocusEvent>
#include <QWidget>

namespace tav {

class base_control {
public:
    virtual ~base_control() = default;
    // Runs the creation step unless it has run already.
    void runCreation()
    {
        if (created_)
            return;
        created_ = true;
        creation();
    }

protected:
    virtual void creation() {}
    bool created() const { return created_; }

private:
    bool created_ = false;
};

// A Qt control with the creation step. With focusColours, the control shows
// the host's active colours while it has the focus and its editable colours
// after it.
template <class QtBase>
class a_control : public QtBase, public base_control {
public:
    using QtBase::QtBase;

protected:
    const colour_scheme &colours() const { return control_host::coloursOf(this); }
    control_host *host() const { return control_host::of(this); }

    // Editable colours, read-only colours when disabled, the form's font.
    void paintAsEditable()
    {
        const colour_scheme &c = colours();
        paintControl(this, c.color_write_b, c.color_write_f);
        paintControlDisabled(this, c.color_read_b, c.color_read_f);
        // Entry fields hold plain data: their text is laid out without
        // shaping (no ligatures), a fraction of the shaped layout's cost at
        // every row shown. Scripts that need shaping are shaped all the same.
        QFont font = c.font();
        font.setStyleStrategy(QFont::PreferNoShaping);
        this->setFont(font);
    }
    virtual bool focusColours() const { return false; }
    virtual void gotFocus() {}
    virtual void lostFocus() {}

    bool event(QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::Polish:
            runCreation();
            break;
        case QEvent::FocusIn:
            if (focusColours())
                paintControl(this, colours().color_aktiv_b, colours().color_aktiv_f);
            gotFocus();
            break;
        case QEvent::FocusOut:
            // A shortcut menu or a drop-down taking the keyboard is no leaving
            // of the input: its rules run when the user really moves on.
            if (static_cast<QFocusEvent *>(e)->reason() == Qt::PopupFocusReason)
                break;
            if (focusColours())
                paintControl(this, colours().color_write_b, colours().color_write_f);
            lostFocus();
            break;
        default:
            break;
        }
        return QtBase::event(e);
    }
};

}  // namespace tav
