#pragma once
// Where forms open: each program has one main window with a multiple-document
// area; a form opens as a sub-window of it, a form with `ltoplevel` (or any
// form while no area is set) as a window of its own, and a modal form as a
// modal window whose result comes back through the public variable rec_ker.

#include "foundation/class_registry.h"
#include "platform/value/value.h"

#include <optional>

class QMdiArea;
class QWidget;

namespace tav {

class a_form;

// The main window's document area (nullptr: none; the caller keeps it alive).
void setFormArea(QMdiArea *area);
QMdiArea *formArea();

// Shows a created form modeless and gives it the focus; the form is deleted
// when it closes.
void showForm(a_form *form);

// Shows `window` (any widget) as an application-modal window at its present
// size and returns when it has closed or hidden.
void execModal(QWidget *window);

// DO FORM ... modal by class name: creates the form, shows it modal and,
// after it has closed, deletes it and returns rec_ker. nullopt when the form
// was not created (unknown class, or its Load refused). With `callerScope`
// the form works in that data scope (see FormFactory).
std::optional<Value> runModalForm(const QString &className, const FormArguments &arguments = {},
                                  std::shared_ptr<DataScope> callerScope = {});

}  // namespace tav
