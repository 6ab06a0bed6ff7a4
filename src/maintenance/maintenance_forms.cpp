#include "maintenance/maintenance_forms.h"

#include "foundation/class_registry.h"
#include "maintenance/frissit.h"

namespace tav {

void registerMaintenanceForms()
{
    registerFormClass<frissit>(QStringLiteral("frissit"));
}

}  // namespace tav
