#pragma once
// What the data-entry form benchmarks share: the bench database holding the
// demo schema and the benchmark's own table, reached as the program's server
// connection by a logged-in user; a form of text boxes on that table; and the
// program run offscreen with the procedure library loaded.

#include "bench_ratio.h"
#include "bench_sqlite.h"

#include "demo/demo_folder.h"
#include "entry/a_forms.h"
#include "foundation/base_controls.h"
#include "foundation/procedure_library.h"
#include "foundation/sql_connection.h"
#include "platform/state/public_variables.h"

#include <QApplication>
#include <QDir>

#include <cstdlib>
#include <initializer_list>

namespace tav::bench {

// The demo schema and `tableSql` (the benchmark's table with its rows and its
// dictionary rows) in the bench database, its folder made current, and the
// program connected to it as user 1 of program 7.
struct FormBenchDatabase : BenchDatabase {
    explicit FormBenchDatabase(const char *tableSql)
    {
        sqlite3 *db = nullptr;
        sqlite3_open(file.toUtf8().constData(), &db);
        sqliteExec(db, demo::demoSchemaSql().toUtf8().constData());
        sqliteExec(db, tableSql);
        sqlite3_close(db);
        QDir::setCurrent(dir.path());
        if (!openServerConnection(QStringLiteral("bench")).ok())
            std::abort();
        publicVariables().useridm = 1;
        publicVariables().prgid = 7;
    }
};

// A text box on `form` for each of `fields` of its buffer `t`.
inline void addTextBoxes(a_forms &form, std::initializer_list<const char *> fields)
{
    for (const char *field : fields) {
        auto *box = new a_textbox(&form);
        box->setControlSource(QStringLiteral("t.") + QString::fromLatin1(field));
    }
}

// Runs the benchmarks as the program runs its forms: offscreen unless told
// otherwise, with the procedure library loaded.
inline int runFormBenchmarks(int argc, char **argv, std::initializer_list<Ratio> ratios)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    loadProcedureLibrary();
    return runWithRatios(argc, argv, ratios);
}

}  // namespace tav::bench
