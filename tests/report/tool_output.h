#pragma once
// Reading what the report outputs wrote through the command-line tools of
// the test machine (poppler-utils, libtiff-tools, unrtf, python3).

#include <QProcess>
#include <QString>
#include <QStringList>

namespace tav::test {

// The standard output of `tool` run with `args`; its exit code in `exitCode`
// (-1 when it crashed or did not start).
inline QString runTool(const QString &tool, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(30000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The page count pdfinfo reads in `pdf`; -1 when it reads none.
inline int pdfPages(const QString &pdf)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    const int at = info.indexOf(QStringLiteral("Pages:"));
    return at < 0 ? -1 : info.mid(at + 6).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
}

// The text pdftotext reads in `pdf`.
inline QString pdfText(const QString &pdf)
{
    return runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
}

}  // namespace tav::test
