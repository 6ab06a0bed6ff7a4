#pragma once
// What the dictionary-bound inputs, the key dispatcher, the save trap and the
// toolbar need of the data-entry form that carries them: its edit state, the
// result sets of its data scope (the dictionary `struk`, the edit buffer `t`,
// its list, `hot_menu`) and the operations the keys of data entry run.
//
// The data-entry form implements it; a composite control (a lookup box, an
// address block) has none of its own and reaches its form's through of().

#include <QString>

class QWidget;

namespace tav {

class DataScope;
class PropertyObject;

class entry_host {
public:
    virtual ~entry_host() = default;

    //! 'N' browse, 'U' new row, 'D' duplicated row, 'M' modification.
    virtual QString editmode() const = 0;
    //! Whether `control`'s tab index is `last_object`, that of the form's
    //! last editable input: leaving it forward saves the row.
    virtual bool is_last_object(const QWidget *control) const = 0;
    //! Tag of the form's list on the code field for the inputs' uniqueness test; '' none.
    virtual QString first_order() const { return {}; }
    //! The form's data scope.
    virtual DataScope &entryScope() const = 0;
    //! Alias of the form's own list in entryScope() (its table).
    virtual QString listAlias() const = 0;

    virtual void rogzit() = 0;
    virtual void edit_undo() = 0;
    //! The next free code of `field`; '' when none can be proposed.
    virtual QString ujkod(const QString &field) = 0;
    //! Runs the operation `name` with a one-digit argument (the toolbar's
    //! print button: `riport` with the destination 1); false when the form
    //! has no such operation.
    virtual bool run_with_argument(const QString &name, int argument)
    {
        (void)name;
        (void)argument;
        return false;
    }
    //! The form as dictionary code lines reach it (ThisForm); nullptr when it offers none.
    virtual PropertyObject *formObject() { return nullptr; }

    // The nearest host among the parents of `control` (the control itself
    // included): a widget that implements entry_host, or a data-entry form
    // (a_forms), reached through an adapter that lives as long as the form;
    // nullptr when it stands on no data-entry form.
    static entry_host *of(const QWidget *control);
};

// The tab index of `control` on its window: its 1-based place in the
// window's focus chain; 0 when it is not in it. `last_object` counts so.
int tab_index(const QWidget *control);

}  // namespace tav
