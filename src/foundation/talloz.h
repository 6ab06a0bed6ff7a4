#pragma once
// The browse window of the older module programs: the current table in an
// editable grid.

#include "platform/rows/data_scope.h"

namespace tav {

// Shows the current set of `scope` in an editable grid window (modal), its
// deleted rows included, in the order of its first index tag, with the
// master-data folder `torzspath` as the working folder meanwhile; closes the
// set afterwards. True once the window was shown; false when no set is current.
bool talloz(DataScope &scope);
bool talloz();

}  // namespace tav
