#pragma once
// Lookups of the procedure library in tables that the module programs keep
// open: the gross amount of the current invoice row, the name of an account,
// the user id of a user code, and whether a set has an index tag.

#include "platform/rows/data_scope.h"
#include "platform/value/decimal.h"
#include "platform/value/value.h"

#include <QString>
#include <optional>

namespace tav {

// The gross amount of the current row of the open table `szamla`: `osszeg` x
// (1 + `szafa` / 100) rounded to whole units; nullopt when `szamla` is not
// open or lacks one of the two fields.
std::optional<Decimal> bruttof(DataScope &scope);

// `neve` of the row of the open chart of accounts `sztukor` that its tag
// `szsz` finds for `szszm` (the pointer of `sztukor` moves there); the blank
// field value when no row has it, nullopt when `sztukor` is not open or has
// no such tag or field.
std::optional<QString> fok_neve(DataScope &scope, const Value &szszm);

// The trimmed `userid` of the row of `login` whose `kod` is `fkodxx`
// (trailing blanks aside); the local table login.dbf is opened when no
// `login` set is open. '' for an empty code and when no row has it; nullopt
// when `login` cannot be opened or lacks the fields. The current work area
// is kept.
std::optional<QString> kitette(DataScope &scope, const QString &fkodxx);

// Whether the set open under `alias` (the current one when `alias` is
// empty) has an index tag named `tag`; false for an empty name.
bool IsTag(const DataScope &scope, const QString &tag, const QString &alias = {});

}  // namespace tav
