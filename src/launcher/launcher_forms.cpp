#include "launcher/launcher_forms.h"

#include "foundation/class_registry.h"
#include "launcher/fomenu.h"
#include "launcher/login.h"

namespace tav {

void registerLauncherForms()
{
    registerFormClass<login>(QStringLiteral("login"));
    registerFormClass<fomenu>(QStringLiteral("fomenu"));
}

}  // namespace tav
