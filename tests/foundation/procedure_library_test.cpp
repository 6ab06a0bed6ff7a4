#include "foundation/procedure_library.h"

#include "platform/expr/expr_expression.h"

#include <gtest/gtest.h>

using namespace tav;

namespace {

// What report templates and module programs call by name must be there once a
// program has loaded the library.
TEST(ProcedureLibrary, RoutinesAreCallableByNameAfterLoading)
{
    loadProcedureLibrary();
    struct Case { const char *expression; const char *expected; };
    const Case cases[] = {
        {"betuszam(2001)", "Kettőezer-egy"},
        {"szamatal(szback('00012305'))", "000123/05"},
        {"ALLTRIM(pus(1234567))", "1 234 567"},
        {"DTOC(lastday({2024.02.10}))", "2024.02.29"},
    };
    for (const Case &c : cases) {
        const Expression e = Expression::compile(QString::fromUtf8(c.expression));
        ASSERT_TRUE(e.isValid()) << c.expression << ": " << e.error().message().toStdString();
        ExprScope scope;
        const EvalResult r = e.evaluate(scope);
        ASSERT_TRUE(r.ok()) << c.expression;
        EXPECT_EQ(r.value.text(), QString::fromUtf8(c.expected)) << c.expression;
    }
}

}  // namespace
