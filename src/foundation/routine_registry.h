#pragma once
// The routines of the procedure library that report templates, dictionary
// expressions and module programs call by name ('betuszam(osszeg)',
// 'lastday()'), registered in the expression language's function registry.
//
// The language's text stands for bytes of code page 1250, as the runtime's
// strings did. The routines that give bytes of another code page (wctopc,
// wctopc852, UTF8, cpconvert2) give the text those bytes read as in 1250,
// so ASC() sees the bytes and a file written in 1250 gets them unchanged;
// cpconvert2 takes its input the same way.

#include "platform/expr/expr_registry.h"

namespace tav {

// Adds the routines to `registry` (ujkód included); a program calls it once at start, before
// it compiles expressions. Calling it again replaces them with the same.
void registerCommonRoutines(FunctionRegistry &registry = FunctionRegistry::global());

// What the expressions a user types (filter conditions, computed fields)
// compile against: the language and the routines above, without those that
// write tables or open a window.
const FunctionRegistry &userExpressionRegistry();

}  // namespace tav
