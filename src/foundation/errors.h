#pragma once
// The error handler of local table openings: it tells the user what went
// wrong (unless the opening asked for silence), marks the opening failed and
// appends a row to the error log errors.dbf of the working folder, which it
// makes when it is missing. An error while writing the log is not handled
// again and shown to nobody: that entry is dropped, whole.

#include <QString>
#include <source_location>

namespace tav {

// The opening an error arose in: the name its caller gave, its message
// switch, and its result, which the handler sets to false.
struct TableOpening {
    QString fileName;
    bool messages = true;
    bool result = true;
};

// The bare name of the routine at `where` ('susex' of
// 'bool tav::susex(const QString&)'), as the log and the message show it.
QString routineName(const std::source_location &where);

// The running program's file name.
QString programFileName();

// The log's name in the working folder.
inline constexpr const char *kErrorLogName = "errors.dbf";

void Errors(TableOpening &opening, int HIBASZAM, const QString &proc_name, int line_name, const QString &cmessage,
            const QString &cprog = programFileName());

}  // namespace tav
