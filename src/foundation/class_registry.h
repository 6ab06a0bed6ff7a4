#pragma once
// Forms created by their class name, the way the system names its classes
// ("umb9.output", "kalkulator"). The upper layers register their form classes
// at start-up; the lower layers open them by name without including them.
// Names compare without regard to letter case, and the class-library prefix
// "umb9." may be given or left out.

#include <QHash>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <type_traits>

class QWidget;

namespace tav {

class a_form;
class DataScope;

// The constructor arguments of a form created by name, in the caller's order.
using FormArguments = QVariantList;

// Builds a form (not yet loaded) from the caller's arguments; ownership
// passes to the caller. A form that works on its opener's result sets (the
// dialogs of the query builder, the output dialog) gets the opener's data
// scope; empty gives the form a scope of its own.
using FormFactory = std::function<a_form *(const FormArguments &arguments, QWidget *parent,
                                           std::shared_ptr<DataScope> callerScope)>;

class ClassRegistry {
public:
    // The registry of the program.
    static ClassRegistry &instance();

    // Registers `factory` under `className`. False, with nothing changed, when
    // the name is empty or already registered (the first registration stays).
    bool add(const QString &className, FormFactory factory);
    bool contains(const QString &className) const;

    // Builds the form and runs its creation (a_form::create: Load, the
    // members' creation, Init). nullptr when no class has that name or when
    // the form's Load refused. Ownership passes to the caller; the form is
    // not yet shown.
    a_form *create(const QString &className, const FormArguments &arguments = {}, QWidget *parent = nullptr,
                   std::shared_ptr<DataScope> callerScope = {}) const;

    // The key a class is registered under: trimmed, lower case, without "umb9.".
    static QString normalName(const QString &className);

    // Every registration as it stands, and putting such a copy back, so that
    // the classes a test registers for itself do not outlive it.
    QHash<QString, FormFactory> registrations() const { return factories_; }
    void restore(QHash<QString, FormFactory> registrations) { factories_ = std::move(registrations); }

private:
    QHash<QString, FormFactory> factories_;
};

// Registers `Form`, which has a constructor Form(const FormArguments &, QWidget *parent),
// or Form(const FormArguments &, QWidget *parent, std::shared_ptr<DataScope>)
// when it works in its opener's data scope.
template <class Form>
bool registerFormClass(const QString &className)
{
    return ClassRegistry::instance().add(
        className,
        [](const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope) -> a_form * {
            if constexpr (std::is_constructible_v<Form, const FormArguments &, QWidget *, std::shared_ptr<DataScope>>)
                return new Form(arguments, parent, std::move(callerScope));
            else
                return new Form(arguments, parent);
        });
}

// CREATEOBJECT by name: ClassRegistry::instance().create.
a_form *createForm(const QString &className, const FormArguments &arguments = {}, QWidget *parent = nullptr,
                   std::shared_ptr<DataScope> callerScope = {});

// True when a class of that name is registered; otherwise tells the user that
// the form is not available in this version.
bool formClassAvailable(const QString &className);

}  // namespace tav
