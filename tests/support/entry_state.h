#pragma once
// The data-entry layer's part of the program-wide state a test must leave as
// it found it (program_state.h): the last key pressed, which decides whether a
// save first leaves the focused input.

#include "entry/entry_keys.h"

namespace tav::test {

class EntryState {
public:
    EntryState() : lastKey_(entry_keys::lastKeyRecord()) {}

    void restore() const { entry_keys::restoreLastKeyRecord(lastKey_); }

private:
    entry_keys::KeyRecord lastKey_;
};

}  // namespace tav::test
