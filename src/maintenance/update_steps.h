#pragma once
// The steps of the system update after the structure: module programs,
// documentation, seeds, views and server code. Each reads the unpacked
// package and works on the run's connection; a failure is told and the step
// goes on or ends as each says, but never changes the run's outcome.

namespace tav {

class UpdateStep;

// Module programs: every program of dbf\programs packed from exe\ with its
// release notes; a program whose exe is missing or cannot be packed keeps
// its stored row. The rows are replaced in one transaction.
void exek(const UpdateStep &step);
// System documentation: the rows of dbf\ebdocok replace the stored ones.
void dokumentacio(const UpdateStep &step);
// Seed and reference rows.
void def_tablak(const UpdateStep &step);
// The package's views, the per-year views and the per-journal views.
void views(const UpdateStep &step);
// Server functions and stored procedures (SQL Server; SQLite has its own).
void funkciok(const UpdateStep &step);
void stored_proc(const UpdateStep &step);
// The package's triggers and the change-stamp triggers of the real tables.
void triggerek(const UpdateStep &step);

}  // namespace tav
