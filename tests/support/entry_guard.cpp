// The program-wide state guard of the test programs of the data-entry layer and above.

#include "entry_state.h"
#include "foundation_state.h"
#include "program_state.h"

namespace {

[[maybe_unused]] const bool installed =
    tav::test::installProgramStateGuard<tav::test::EntryState, tav::test::FoundationState, tav::test::PlatformState>();

}  // namespace
