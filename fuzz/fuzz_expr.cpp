// Fuzzes the expression compiler and evaluator: any text, as an expression
// and as a statement, against an empty scope of its own.

#include "platform/expr/expr_expression.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 2048)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    tav::VariableStore locals, publics;
    tav::ExprScope scope;
    scope.setLocals(&locals);
    scope.setPublics(&publics);  // never the program's own public variables
    for (const tav::Expression &e : {tav::Expression::compile(text), tav::Expression::compileStatement(text)}) {
        if (e.isValid())
            (void)e.evaluate(scope);
        else if (e.error().position < 1 || e.error().reason.isEmpty())
            __builtin_trap();  // every refusal says where and why
    }
    return 0;
}
