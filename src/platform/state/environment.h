#pragma once
// The settings of a data session that change how result sets behave.

#include <memory>

namespace tav {

struct Environment {
    bool deleted = true;  // SET DELETED ON: deleted rows are hidden from navigation
    bool exact = false;   // SET EXACT: seek compares whole keys instead of prefixes
    bool near = false;    // SET NEAR: a failed seek lands on the next key instead of EOF

    // The program-wide settings, used by sets that belong to no data scope.
    static const std::shared_ptr<Environment> &global();
};

}  // namespace tav
