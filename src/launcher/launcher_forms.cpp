/*
 * Binds each launcher form class to the string that other code asks for it by, so a form can be
 * opened from its name alone, without its header. The strings must match those callers exactly, as
 * with "szulinap" in the login's greeting.
 */
#include "launcher/launcher_forms.h"

#include "foundation/class_registry.h"
#include "launcher/fomenu.h"
#include "launcher/inibeall.h"
#include "launcher/login.h"
#include "launcher/menu_start.h"
#include "launcher/splash.h"
#include "launcher/szulinap.h"
#include "launcher/tav_leiras.h"
#include "launcher/teendo.h"
#include "launcher/treeview.h"

namespace tav {

void registerLauncherForms()
{
    registerFormClass<login>(QStringLiteral("login"));
    registerFormClass<fomenu>(QStringLiteral("fomenu"));
    registerFormClass<menu_start>(QStringLiteral("menu_start"));
    registerFormClass<splash>(QStringLiteral("splash"));
    registerFormClass<szulinap>(QStringLiteral("szulinap"));
    registerFormClass<inibeall>(QStringLiteral("inibeall"));
    registerFormClass<tav_leiras>(QStringLiteral("tav_leiras"));
    // The one entry whose name differs from its class: teendo_form is opened as "teendo".
    registerFormClass<teendo_form>(QStringLiteral("teendo"));
    registerFormClass<treeview>(QStringLiteral("treeview"));
}

}  // namespace tav
