#pragma once
// What a base control reads of the form it sits on: the colour scheme, the
// edit mode, the highlighted record of its grids, the right-click menu and
// closing. The base form is one; a form not derived from it (the calculator)
// implements it too. A control outside any host uses the defaults.

#include "foundation/colour_scheme.h"

#include <QString>

class QWidget;

namespace tav {

class DataScope;

class control_host {
public:
    virtual ~control_host() = default;

    virtual const colour_scheme &colours() const = 0;
    //! 'N' browse, 'M' modify (the base form's default), ...
    virtual QString editmode() const { return QStringLiteral("M"); }
    //! Record number of the row its grids draw in the active colours; 0 none.
    virtual int rec_ker() const { return 0; }
    //! The form's right-click menu (the shape's right click runs it).
    virtual void RightClick() {}
    //! Closes the form for good (the cancel button).
    virtual void release() = 0;
    //! The data scope whose result sets its bound controls read; nullptr none.
    virtual DataScope *boundScope() const { return nullptr; }

    // The nearest host among the parents of `control`; nullptr when none.
    static control_host *of(const QWidget *control);
    // The scheme `control` paints itself with: its host's, else the defaults.
    static const colour_scheme &coloursOf(const QWidget *control);
};

}  // namespace tav
