// Shared steps of the output dialogs (see output_runs.h).

#include "query/output_runs.h"

#include "foundation/utility.h"
#include "platform/core/file_paths.h"
#include "platform/os/process_launcher.h"
#include "platform/report/report_runner.h"
#include "platform/state/clock.h"
#include "platform/ui/ui_host.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tav {

namespace {

// Runs a report template over a data scope and turns the laid-out pages into files, telling the
// user of failures on the way. The runner has to be filled by runTemplate first; writeAndOpen and
// writeWordDocument take it const and write out what it holds. The first of them also opens its
// file once written. The second times its work with two clock readings, which elapsedMinutes turns
// into minutes.
double secondsSinceMidnight()
{
    return Clock::now().time().msecsSinceStartOfDay() / 1000.0;
}

}  // namespace

bool runTemplate(ReportRunner &runner, const QString &templatePath, DataScope &scope)
{
    IoStatus status = runner.load(templatePath);
    // Layout starts only on a loaded template, and status then holds whichever step failed, so one
    // message serves both.
    if (status)
        status = runner.run(scope);
    if (!status)
        messagebox2(status.error(), msgbox::IconStop);
    return status.ok();
}

bool writeAndOpen(const ReportRunner &runner, const QString &key, const QString &path, const QString &waitText)
{
    QFile::remove(path);
    if (const IoStatus written = runner.writeFile(key, path); !written) {
        messagebox2(QStringLiteral("Hiba történt:") + written.error());
        return false;
    }
    openOutputFile(path, waitText);
    return true;
}

void openOutputFile(const QString &path, const QString &waitText)
{
    if (!QFileInfo::exists(path))
        return;
    WaitWindow wait(waitText);
    (void)openWithAssociatedProgram(path);  // no associated program: the file stays for the user
}

bool writeWordDocument(const ReportRunner &runner, const QString &fileBox)
{
    const double before = secondsSinceMidnight();
    const QString name = fileBox.trimmed();
    const QString path = nativePath(name) + QStringLiteral(".doc");
    IoStatus written;
    {
        // The wait window lives in this block alone, so it is gone before either message below
        // appears.
        WaitWindow wait(QStringLiteral("A konvertálás Word állományba néhány percig is eltarthat!"));
        written = runner.writeFile(QStringLiteral("doc"), QDir::isAbsolutePath(path) ? path : QDir::current().filePath(path));
    }
    if (!written) {
        messagebox2(QStringLiteral("Hiba!"), msgbox::IconStop);
        return false;
    }
    messagebox2(QStringLiteral("A %1.DOC állomány kész %2 perc alatt").arg(name).arg(elapsedMinutes(before, secondsSinceMidnight()), 5, 'f', 2),
                msgbox::IconInformation);
    return true;
}

double elapsedMinutes(double before, double after)
{
    // A smaller second reading means midnight has passed: 86390 and 20 give 86420 - 86390 = 30
    // seconds, 0.5 minutes.
    if (after < before)
        after += 86400;
    return (after - before) / 60.0;
}

}  // namespace tav
