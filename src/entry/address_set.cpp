#include "entry/address_set.h"

#include "foundation/bound_control.h"
#include "platform/rows/data_scope.h"

namespace tav {

namespace {

const QString kBuffer = QStringLiteral("t");
const QString kAddress = QStringLiteral("k");

bool boundToAddress(const QList<bound_control *> &controls)
{
    for (const bound_control *control : controls)
        if (control->boundAlias().compare(kAddress, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

void openAddressSet(QWidget &form, DataScope &scope)
{
    openAddressSet(boundControls(&form), scope);
}

void openAddressSet(const QList<bound_control *> &controls, DataScope &scope)
{
    if (!boundToAddress(controls))
        return;
    // A view left over the buffer before this one would show a row that is gone.
    if (!scope.used(kBuffer) || !scope.openAgain(kBuffer, kAddress, false))
        scope.close(kAddress);
}

}  // namespace tav
