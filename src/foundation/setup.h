#pragma once
// Typed settings: one value of the firm's settings (`setup`) or of the
// user's settings (`usetup`), rows keyed by `setupid` with a type letter
// `setuptip` and the value as text in `ertek`.

#include "platform/rows/data_scope.h"
#include "platform/value/value.h"

#include <QString>

namespace tav {

// The value of setting `KODM` of the set `setupfile` ('setup', or any other
// name for 'usetup') open in `scope`, read from setup.dbf / usetup.dbf of the
// working folder when no such set is open. C, c and A give the trimmed text,
// D and d a date ('yyyy.mm.dd'; the empty date when the text is none), N the
// number the text starts with; any other letter, or no row, gives null. The
// set's pointer stays on the row found; the current work area is kept.
Value Setup(const QString &setupfile, qint64 KODM, DataScope &scope = *DataScope::global());
// A call without the setting id: tells the caller's developer and gives null.
Value Setup(const QString &setupfile);

}  // namespace tav
