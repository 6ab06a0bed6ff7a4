// tav_start: the launcher, started in its working folder (the folder of tav3.ini).

#include "launcher/launcher_forms.h"
#include "launcher/run_start.h"
#include "maintenance/maintenance_forms.h"
#include "query/query_forms.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tav_start"));
    QApplication::setApplicationVersion(QStringLiteral(TAV_VERSION));
    tav::registerLauncherForms();
    tav::registerMaintenanceForms();
    tav::registerQueryForms();
    tav::run_start program;
    if (!program.start())
        return program.exitCode();
    return program.exec();
}
