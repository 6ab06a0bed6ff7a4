/*
 * Creates the program-wide settings on first use and shares that one object.
 */
#include "platform/state/environment.h"

namespace tav {

const std::shared_ptr<Environment> &Environment::global()
{
    static const std::shared_ptr<Environment> env = std::make_shared<Environment>();
    return env;
}

}  // namespace tav
