/*
 * Looks up the group of the logged-in user on the caller's open connection and lets groups 1 and 2
 * pass; every other outcome ends in the message and false.
 */
#include "maintenance/admin_guard.h"

#include "db/statement.h"
#include "foundation/utility.h"
#include "platform/state/public_variables.h"

namespace tav {

bool rendszergazda(db::Connection &connection)
{
    db::StatementResults user;
    const db::Status st = db::execute(connection, QStringLiteral("select ugroupid from users where userid = ?userid"),
                                      db::MapResolver{{QStringLiteral("userid"), Value::integer(publicVariables().useridm)}},
                                      user);
    // The order matters: first() may be called only once a set is known to exist.
    if (st && !user.sets.isEmpty() && user.sets.first()->goTop() && !user.sets.first()->eof()) {
        const std::int64_t group = user.sets.first()->value(0).toInt();
        if (group == 1 || group == 2)
            return true;
    }
    messagebox2(QStringLiteral("Rendszergazdai jog szükséges a frissítéshez!"), msgbox::IconStop);
    return false;
}

}  // namespace tav
