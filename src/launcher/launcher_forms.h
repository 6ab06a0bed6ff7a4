#pragma once
// The launcher's own form classes, registered under the names the start-up
// opens them by.

namespace tav {

// Registers `login` and `fomenu`; a name registered before keeps its class.
void registerLauncherForms();

}  // namespace tav
