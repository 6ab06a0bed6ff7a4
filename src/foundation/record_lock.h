#pragma once
// Row locks and appends on the current table of a data scope. Another window
// or program that has the same table open cannot write a row while it is
// locked here.

#include "platform/rows/data_scope.h"

namespace tav {

// Locks the current row of the current table: the lock layer's retry count
// becomes 3 for the rest of the run, and the lock is tried up to three times.
// On failure tells the user "Nem sikerült a rekordzárolás!" and returns false.
bool rlc(DataScope &scope = *DataScope::global());

// Appends a blank row to the current table and locks it; the result of the
// lock. The row stays appended when the lock fails.
bool Add(DataScope &scope = *DataScope::global());

}  // namespace tav
