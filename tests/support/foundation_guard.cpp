// The program-wide state guard of the test programs of the foundation and above.

#include "foundation_state.h"
#include "program_state.h"

namespace {

[[maybe_unused]] const bool installed = tav::test::installProgramStateGuard<tav::test::FoundationState, tav::test::PlatformState>();

}  // namespace
