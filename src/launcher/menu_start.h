#pragma once
// The system menu `menu_start`: created with the main window as its parent,
// it replaces the window's menu bar with the single pad "File" (Alt+F): the
// start options, the documentation, the system update, the database backup
// and "Kilép", which closes every form and ends the event loop. The object
// itself is never shown; the menu stays with the window.

#include "foundation/a_form.h"
#include "foundation/class_registry.h"

class QMenu;

namespace tav {

class menu_start : public a_form {
    Q_OBJECT
public:
    menu_start(const FormArguments &arguments, QWidget *parent = nullptr);

    QMenu *pad() const { return pad_; }
    // "Kilép": closes the open forms, takes the pad off and ends the event loop.
    void kilep();

protected:
    bool Load() override;

private:
    QMenu *pad_ = nullptr;
};

// Opens the form `className` beside the others; tells the user when the
// system has no such form. False when it did not open.
bool openSystemForm(const QString &className);

}  // namespace tav
