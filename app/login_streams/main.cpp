// tav_login_streams <data source> <userid> [<prgid>=<rights> ...]: writes a
// user's login streams, for whoever administers users. The new password is
// read from the standard input (one line; none keeps the old one), never
// from the command line, which every local user can read. The rights are
// sealed with the SiteSecret of tav3.ini in the current folder.

#include "db/connection.h"
#include "foundation/login_streams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    bool idOk = false;
    const qint64 userid = args.size() >= 3 ? args[2].toLongLong(&idOk) : 0;
    if (!idOk) {
        err << "Használat: tav_login_streams <adatforrás> <userid> [<prgid>=<jogok> ...] < jelszó\n";
        return 2;
    }
    QList<tav::ProgramRights> rights;
    for (const QString &item : args.mid(3)) {
        bool ok = false;
        const qint64 prgid = item.section(QLatin1Char('='), 0, 0).toLongLong(&ok);
        if (!ok || !item.contains(QLatin1Char('='))) {
            err << "Hibás jogosultság: " << item << '\n';
            return 2;
        }
        rights.append({prgid, item.section(QLatin1Char('='), 1).toLatin1()});
    }
    const QString password = QTextStream(stdin).readLine();

    if (QFile::exists(QStringLiteral("odbc.ini")))
        qputenv("ODBCINI", QFile::encodeName(QDir::current().absoluteFilePath(QStringLiteral("odbc.ini"))));
    tav::db::Connection connection;
    if (const tav::db::Status st = connection.open(args[1]); !st) {
        err << st.error().text() << '\n';
        return 1;
    }
    if (const tav::db::Status st = tav::writeLoginStreams(connection, tav::siteSecret(), userid, password, rights); !st) {
        err << st.error().text() << '\n';
        return 1;
    }
    return 0;
}
