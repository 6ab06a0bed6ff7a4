#pragma once
// The maintenance forms, registered under the names the system menu opens
// them by.

namespace tav {

// Registers the update, backup, FTP test and booking-years forms; a name registered before keeps its class.
void registerMaintenanceForms();

}  // namespace tav
