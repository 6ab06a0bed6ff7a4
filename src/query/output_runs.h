#pragma once
// The steps the output dialog and the report printing dialog both take with a
// template: lay it out over the opener's data, write a file renderer's output
// and open it with its program, or write the word-processor document.

#include <QString>

namespace tav {

class DataScope;
class ReportRunner;

//! Reads the template at `templatePath` and lays it out over `scope`; tells
//! the user and answers false when either fails.
bool runTemplate(ReportRunner &runner, const QString &templatePath, DataScope &scope);
//! The pages through the renderer `key` into `path` (an earlier file
//! removed), then opened with its program under the wait text; a failure is
//! told as "Hiba történt:" and its reason.
bool writeAndOpen(const ReportRunner &runner, const QString &key, const QString &path, const QString &waitText);
//! Opens `path` with its program while `waitText` shows; nothing when the
//! file is not there.
void openOutputFile(const QString &path, const QString &waitText);
//! The document `<fileBox>.doc` (the current folder unless the box names
//! one), timed by the clock: "A <box>.DOC állomány kész <minutes> perc
//! alatt", or "Hiba!".
bool writeWordDocument(const ReportRunner &runner, const QString &fileBox);
//! Minutes between two seconds-since-midnight readings, across midnight too.
double elapsedMinutes(double before, double after);

}  // namespace tav
