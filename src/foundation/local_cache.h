#pragma once
// The local cache of server tables that many forms read whole and that
// change seldom (the data dictionary, the firm, hot keys, towns...): a copy
// `<table>_.dbf` in the cache folder `tpath`, read again from the server only
// when the change register `tablak` says the table changed after the copy
// was made.
//
// A copy is written whole or not at all, and it carries as its modification
// time the server's time at which the read began, so a change stamped while
// the table was being read still counts as newer than the copy.

#include "foundation/call_sql.h"

#include <QString>

namespace tav {

// "select * from" the table into a result set named like it, with no cache.
// True when it ran; a name that is not a plain table name is refused with a
// message and never sent.
bool suse(const SqlCaller &caller, const QString &tnev);
bool suse(const QString &tnev);

// The whole table as a read-write result set named like it (trimmed), from
// the cache copy when it is fresh, otherwise from the server, which renews
// the copy. The register is read once per data scope (the first call loads
// the result set `tablak`) and then kept. False when the server read failed
// (the gateway told the user; the old copy stays) or the copy would not open
// (the table opener told the user and logged it).
bool susex(const SqlCaller &caller, const QString &tnev);
bool susex(const QString &tnev);

// Reads the whole table `tnev` into the result set `alias` of the caller's
// scope and writes it as the cache copy `filenev` ('Common\tlt_.dbf'),
// dated by the server's time read before the table. The copy replaces the
// old one even while others hold it open, and with its memo file as a pair.
// False when a read failed (the gateway told the user; the old copy stays);
// a copy that could not be written is logged and read again next time.
bool renewCopy(const SqlCaller &caller, const QString &tnev, const QString &filenev, const QString &alias);

// The staleness rule: true when the cache file `filenev` is missing or older
// than the stamp `valtozott` of its row in the result set `tablak` of
// `scope`, at minute precision. The row's name is the file's stem in upper
// case without underscores ('Common\mlt_.dbf' -> 'MLT'). With no register,
// no row or no stamp the copy counts as fresh.
bool sql_idonez(const DataScope &scope, const QString &filenev);

// The same rule against any stamp (a program's `prgtime`, a register row
// read elsewhere): true when the file `filenev` is missing or was last
// written in an earlier minute than `stamp` (with `toTheSecond`, an earlier
// second). A null or empty stamp leaves an existing file fresh. The file's
// time (this computer's clock) and the stamp (the server's) are compared as
// they are.
bool olderThanStamp(const QString &filenev, const Value &stamp, bool toTheSecond = false);

}  // namespace tav
