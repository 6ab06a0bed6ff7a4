/*
 * Keeps database connections in a map and lets the public variable `handle` say which one is
 * current. openServerConnection puts a connection in and sets the number, currentConnection looks
 * it up, and sql_disconnect removes it. sql_connect does the opening with the start-up values and
 * reports a failure to the user.
 */
#include "foundation/sql_connection.h"

#include "foundation/utility.h"
#include "platform/state/public_variables.h"

#include <QDebug>
#include <map>
#include <memory>

namespace tav {

namespace {

struct Connections {
    std::map<int, std::unique_ptr<db::Connection>> open;
    // Counts up and is not reset on disconnect, so an old number does not come to name a newer
    // connection.
    int lastHandle = 0;
};

Connections &connections()
{
    static Connections c;
    return c;
}

}  // namespace

db::Status openServerConnection(const QString &dataSource, bool withLogin, const QString &user, const QString &password)
{
    auto connection = std::make_unique<db::Connection>();
    db::Status status = withLogin ? connection->open(dataSource, user, password) : connection->open(dataSource);
    if (!status)
        return status;
    // Done after the new connection has opened, so a failed attempt leaves the old one in use, and
    // before `handle` changes, because sql_disconnect closes whatever `handle` names.
    sql_disconnect();
    Connections &c = connections();
    const int handle = ++c.lastHandle;
    c.open[handle] = std::move(connection);
    publicVariables().handle = handle;
    return status;
}

bool sql_connect()
{
    const PublicVariables &pv = publicVariables();
    const bool withLogin = switchSaysNo(pv.servertrusted);
    const db::Status status = openServerConnection(pv.connection_name, withLogin, pv.serverconuser, pv.serverconpass);
    if (status)
        return true;
    qWarning().noquote() << status.error().text();
    messagebox2(QStringLiteral("Csatlakozási hiba!\n") + pv.connection_name, msgbox::IconStop);
    return false;
}

void sql_disconnect()
{
    Connections &c = connections();
    int &handle = publicVariables().handle;
    // Erasing a number that is not in the map does nothing, so a second disconnect, with `handle`
    // at -1, is harmless. The map owns the connection, and pointers from currentConnection end
    // here.
    c.open.erase(handle);
    handle = -1;
}

db::Connection *currentConnection()
{
    Connections &c = connections();
    const auto it = c.open.find(publicVariables().handle);
    if (it == c.open.end() || !it->second->isOpen())
        return nullptr;
    return it->second.get();
}

bool switchSaysNo(const QString &value)
{
    return value.startsWith(QLatin1String("NO"));
}

}  // namespace tav
