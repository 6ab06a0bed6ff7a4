/*
 * Installs the tag expression compiler, then enters the common routines by name.
 */
#include "foundation/procedure_library.h"

#include "foundation/routine_registry.h"
#include "platform/expr/expr_result_set.h"

namespace tav {

void loadProcedureLibrary()
{
    installTagExpressionCompiler();
    registerCommonRoutines();
}

}  // namespace tav
