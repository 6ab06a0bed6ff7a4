#pragma once
// The expression language's entry point: compile text once, evaluate it many
// times against any scope.
//
//     const Expression e = Expression::compile("UPPER(nev) = 'KOV' AND osszeg > 1000");
//     if (!e.isValid()) show(e.error().message());   // position and reason
//     ExprScope scope; scope.setCurrent(&row);
//     const EvalResult r = e.evaluate(scope);        // r.ok(), r.value / r.error
//
// Statements (one line of inicpar, inic, validpar) compile with
// compileStatement(): `x = expr`, `t.field = expr`, `ThisForm.txt.Value = expr`,
// `STORE expr TO a, b`, or a call. Nothing the language does reaches files,
// the shell or the network; what it can touch is what the scope exposes.

#include "platform/expr/expr_parser.h"
#include "platform/expr/expr_registry.h"
#include "platform/expr/expr_scope.h"

#include <QString>
#include <memory>
#include <vector>

namespace tav {

// What one caller keeps between evaluations of one expression: the results
// of its function calls, whose text buffers the next evaluation reuses. A
// filter keeps one for all the rows it tests.
class EvalFrame {
private:
    friend class Expression;
    std::span<Value> resultSlots(int count)
    {
        results_.resize(std::size_t(count));
        return results_;
    }
    std::vector<Value> results_;
};

// Cheap to copy (the compiled tree is shared). The registry an expression is
// compiled with must outlive it; the global one does.
class Expression {
public:
    Expression() = default;  //!< invalid, evaluates to an error

    static Expression compile(const QString &text, const FunctionRegistry &registry = FunctionRegistry::global());
    static Expression compileStatement(const QString &text, const FunctionRegistry &registry = FunctionRegistry::global());

    //! True when the text compiled.
    bool isValid() const { return program_ != nullptr; }
    //! The syntax error of an invalid expression.
    const ExprError &error() const { return error_; }
    const QString &text() const { return text_; }

    EvalResult evaluate(ExprScope &scope) const;
    //! Evaluates inside a running evaluation (EVALUATE), sharing its limits.
    EvalResult evaluate(EvalContext &outer) const;
    //! For filters: true only when the result is .T.; null, .F. and errors are
    //! false, and `error` (when given) receives the error.
    bool test(ExprScope &scope, QString *error = nullptr) const;
    bool test(ExprScope &scope, EvalFrame &frame, QString *error = nullptr) const;
    EvalResult evaluate(ExprScope &scope, EvalFrame &frame) const;

private:
    struct Program;
    bool test(ExprScope &scope, EvalFrame *frame, QString *error) const;
    EvalResult invalidResult() const;
    EvalResult run(EvalContext &ctx) const;
    static Expression make(const QString &text, expr::ParseResult parsed, const FunctionRegistry &registry);

    std::shared_ptr<const Program> program_;
    ExprError error_;
    QString text_;
};

}  // namespace tav
