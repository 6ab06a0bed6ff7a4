#pragma once
// Registers what every data-entry form gets in its init step from this
// folder: the key dispatcher `vezer`, the save trap `save` (after all
// inputs, so that it stands last in the tab order) and the shared toolbar.
// A program calls it once at start, before it opens a data-entry form.

namespace tav {

void registerEntryMembers();
void unregisterEntryMembers();

}  // namespace tav
