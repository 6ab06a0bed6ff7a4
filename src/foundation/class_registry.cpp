/*
 * Keeps one program-wide table of form factories and builds forms from it by class name.
 * Registering, looking up and creating all send the name through the same normalisation, so '
 * UMB9.Output' and 'output' meet at one key. The free functions at the end are shortcuts to the
 * shared table.
 */
#include "foundation/class_registry.h"

#include "foundation/a_form.h"
#include "foundation/utility.h"

namespace tav {

ClassRegistry &ClassRegistry::instance()
{
    // Built on the first call, so a class that registers during static initialisation finds the
    // table ready whatever the order of initialisation.
    static ClassRegistry registry;
    return registry;
}

QString ClassRegistry::normalName(const QString &className)
{
    // A literal, not a global: classes register during static initialisation.
    constexpr QLatin1StringView libraryPrefix("umb9.");
    QString name = className.trimmed().toLower();
    if (name.startsWith(libraryPrefix))
        name.remove(0, libraryPrefix.size());
    return name;
}

bool ClassRegistry::add(const QString &className, FormFactory factory)
{
    const QString key = normalName(className);
    if (key.isEmpty() || !factory || factories_.contains(key))
        return false;
    factories_.insert(key, std::move(factory));
    return true;
}

bool ClassRegistry::contains(const QString &className) const
{
    return factories_.contains(normalName(className));
}

a_form *ClassRegistry::create(const QString &className, const FormArguments &arguments, QWidget *parent,
                              std::shared_ptr<DataScope> callerScope) const
{
    const auto it = factories_.constFind(normalName(className));
    if (it == factories_.constEnd())
        return nullptr;
    // The factory only constructs the form; a_form::create then runs its creation, and its result,
    // not `form`, is what the caller gets. A factory that returns null ends here.
    a_form *form = (*it)(arguments, parent, std::move(callerScope));
    return form ? a_form::create(form) : nullptr;
}

a_form *createForm(const QString &className, const FormArguments &arguments, QWidget *parent,
                   std::shared_ptr<DataScope> callerScope)
{
    return ClassRegistry::instance().create(className, arguments, parent, std::move(callerScope));
}

bool formClassAvailable(const QString &className)
{
    if (ClassRegistry::instance().contains(className))
        return true;
    messagebox2(QStringLiteral("A(z) '%1' képernyő nem érhető el.").arg(className));
    return false;
}

}  // namespace tav
