#pragma once
// Saved-variable files (.mem: szinek.mem, printers.mem) in the classic format
// of the original runtime. Each variable is a 32-byte header (name in 11
// zero-padded bytes, type letter with the high bit set, length and decimals in
// bytes 16 and 17) followed by its data: C text of that length with a closing
// zero byte (Windows-1250), N an 8-byte little-endian double, D the Julian day
// as such a double (0 = empty date), L one byte. The file ends with 0x1A.
// A name longer than 10 characters (tc_noncondensed) leaves the name field
// empty; a 2-byte little-endian length and the name follow the header, before
// the data. Arrays and the other types are refused.

#include "platform/core/io_result.h"
#include "platform/value/value.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace tav {

struct MemVariable {
    QString name;  // as stored (the runtime writes upper case)
    Value value;
    friend bool operator==(const MemVariable &, const MemVariable &) = default;
};
using MemVariables = QList<MemVariable>;

// The variables in file order. With `only`, just the variables of those names
// (letter case ignored): what a caller did not ask for is never handed over.
// A truncated or damaged file is an error, never half a list.
IoResult<MemVariables> parseMem(QByteArrayView bytes, const QStringList &only = {});
IoResult<MemVariables> readMemFile(const QString &path, const QStringList &only = {});

// Names of 1 to 254 letters, digits or '_' (upper-cased on writing); values
// character/memo (at most 65534 bytes), numeric, logical or date.
IoResult<QByteArray> serializeMem(const MemVariables &variables);
IoStatus writeMemFile(const QString &path, const MemVariables &variables);

}  // namespace tav
