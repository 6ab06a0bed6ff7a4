// tav_make_demo <folder>: makes a demo working folder that runs the system
// on the embedded SQLite database, with the demo's update package in it.

#include "demo/demo_folder.h"
#include "demo/demo_package.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "Használat: tav_make_demo <mappa>\n";
        return 2;
    }
    // The demo module program is built beside this program.
    const QString module = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tav_demo_module"));
    tav::IoStatus st = tav::demo::makeDemoFolder(args[1], QFile::exists(module) ? module : QString());
    // The update deletes the package it ran: it is written anew on every run.
    if (st)
        st = tav::demo::demo_package(args[1]);
    if (!st) {
        err << st.error() << '\n';
        return 1;
    }
    QTextStream(stdout) << "A bemutató munkakönyvtár kész: " << QDir(args[1]).absolutePath() << '\n';
    return 0;
}
