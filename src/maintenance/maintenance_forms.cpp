/*
 * Binds each maintenance form class to a text name, so that a form can be opened by that name
 * without its header.
 */
#include "maintenance/maintenance_forms.h"

#include "foundation/class_registry.h"
#include "maintenance/backup.h"
#include "maintenance/evek.h"
#include "maintenance/frissit.h"
#include "maintenance/ftp_le.h"

namespace tav {

void registerMaintenanceForms()
{
    registerFormClass<frissit>(QStringLiteral("frissit"));
    registerFormClass<backup>(QStringLiteral("backup"));
    registerFormClass<ftp_teszt>(QStringLiteral("ftp_teszt"));
    registerFormClass<evek>(QStringLiteral("evek"));
}

}  // namespace tav
