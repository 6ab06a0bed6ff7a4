#pragma once
// Maintenance is for administrators: users of group 1 or 2.

#include "db/connection.h"

namespace tav {

// True when the logged-in user (`useridm`) belongs to group 1 or 2; otherwise
// "Rendszergazdai jog szükséges a frissítéshez!" (stop icon) and false. A
// user without a row, or a failed read, counts as no administrator.
bool rendszergazda(db::Connection &connection);

}  // namespace tav
