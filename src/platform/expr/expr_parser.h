#pragma once
// Parses expression text into the node tree. Internal to the expression language.

#include "platform/expr/expr_node.h"

#include <QString>

namespace tav {

// A syntax error: where it is (1-based) and why.
struct ExprError {
    int position = 0;  //!< 0: no error
    QString reason;
    //! "Szintaktikai hiba a(z) N. pozíción: reason"
    QString message() const;
};

namespace expr {

struct ParseResult {
    NodePtr root;
    ExprError error;
    int resultSlots = 0;  //!< function calls, each keeping its result in a slot of its own
};

ParseResult parseExpression(const QString &text, const FunctionRegistry &registry);
// One line: an assignment (name = expr, STORE expr TO a, b) or a call.
ParseResult parseStatement(const QString &text, const FunctionRegistry &registry);

}  // namespace expr
}  // namespace tav
