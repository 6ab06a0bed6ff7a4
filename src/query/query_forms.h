#pragma once
// The query side's forms, registered by class name so that the lower layers
// (Output, the data-entry form's operations) and the module programs open them,
// and the list report generator for the builder's `run`.

namespace tav {

void registerQueryForms();

}  // namespace tav
