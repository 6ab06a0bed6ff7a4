#pragma once
// The launcher's own form classes, registered under the names the start-up
// opens them by.

namespace tav {

// Registers the launcher's forms (login, main menu, system menu, splash,
// greeting, start options, documentation, to-do builder and tree); a name
// registered before keeps its class.
void registerLauncherForms();

}  // namespace tav
