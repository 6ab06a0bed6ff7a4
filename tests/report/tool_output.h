#pragma once
// Reading what the report outputs wrote through the command-line tools of
// the test machine (poppler-utils, libtiff-tools, unrtf, python3).

#include <QJsonDocument>
#include <QJsonObject>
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

// Every cell openpyxl reads in the first sheet: value (formulas as written),
// number format, font, fill and borders, and the column widths.
inline QJsonObject readWorkbook(const QString &path)
{
    static const char script[] = R"(
import json, sys, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
cells = {}
for row in sheet.iter_rows():
    for c in row:
        if c.value is None and not c.has_style:
            continue
        v = c.value.strftime('%Y.%m.%d') if hasattr(c.value, 'strftime') else c.value
        cells[c.coordinate] = {'v': v, 'fmt': c.number_format, 'font': c.font.name, 'size': c.font.sz,
                               'bold': bool(c.font.b), 'fill': (c.fill.fgColor.rgb or '')[-6:] if c.fill.fill_type else '',
                               'top': c.border.top.style or '', 'bottom': c.border.bottom.style or ''}
widths = {k: d.width for k, d in sheet.column_dimensions.items()}
print(json.dumps({'cells': cells, 'widths': widths}))
)";
    // Debian's own interpreter, which the package python3-openpyxl serves.
    const QString out = runTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

}  // namespace tav::test
