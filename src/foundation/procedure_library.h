#pragma once
// What a program of the system sets up once at start, before it opens a table
// or compiles an expression: stored index keys and FOR conditions compile in
// the expression language, and the library's routines are callable by name.

namespace tav {

void loadProcedureLibrary();

}  // namespace tav
