// The program-wide state guard of the test programs below the foundation.

#include "program_state.h"

namespace {

[[maybe_unused]] const bool installed = tav::test::installProgramStateGuard<tav::test::PlatformState>();

}  // namespace
