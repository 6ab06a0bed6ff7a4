#pragma once
// The program's database connection, known to everyone by the number that
// the public variable `handle` holds (-1: not connected). The login opens it,
// the main menu closes it once it is built, and each later action connects
// and disconnects around its work.

#include "db/connection.h"

#include <QString>

namespace tav {

// Opens a connection by data-source name alone, or with an SQL login when
// `withLogin`; on success it becomes the current one and `handle` gets its
// number (a connection open before is closed). The error goes back to the
// caller, who tells the user.
db::Status openServerConnection(const QString &dataSource, bool withLogin = false, const QString &user = {},
                                const QString &password = {});

// Connects for an action with the start-up values: `connection_name`, and
// `serverconuser` / `serverconpass` when `servertrusted` says "NO". On
// failure tells the user "Csatlakozási hiba!" and the data-source name, and
// returns false.
bool sql_connect();

// Closes the current connection; `handle` becomes -1.
void sql_disconnect();

// The open connection that `handle` names; nullptr when there is none.
db::Connection *currentConnection();

// A start-up switch that begins with "NO" (letter case counts) means no.
bool switchSaysNo(const QString &value);

}  // namespace tav
