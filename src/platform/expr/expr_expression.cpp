/*
 * Parsed text becomes an immutable program shared by copies, and is run here against a scope. Both
 * compile functions go through make(); evaluate() and test() first check that there is a program,
 * then build a fresh EvalContext from the scope and the program's registry and walk the tree.
 * Errors travel in the context, so its failed flag has to be read after the walk, before the
 * result is used.
 */
#include "platform/expr/expr_expression.h"

#include "platform/expr/expr_node.h"

namespace tav {

struct Expression::Program {
    expr::NodePtr root;
    const FunctionRegistry *registry = nullptr;
    int resultSlots = 0;
};

Expression Expression::make(const QString &text, expr::ParseResult parsed, const FunctionRegistry &registry)
{
    Expression e;
    e.text_ = text;
    e.error_ = parsed.error;
    // Without a root program_ stays null, which is what isValid() tests; error_ then holds the
    // reason.
    if (parsed.root) {
        auto program = std::make_shared<Program>();
        program->root = std::move(parsed.root);
        program->registry = &registry;
        program->resultSlots = parsed.resultSlots;
        e.program_ = std::move(program);
    }
    return e;
}

Expression Expression::compile(const QString &text, const FunctionRegistry &registry)
{
    return make(text, expr::parseExpression(text, registry), registry);
}

Expression Expression::compileStatement(const QString &text, const FunctionRegistry &registry)
{
    return make(text, expr::parseStatement(text, registry), registry);
}

EvalResult Expression::evaluate(EvalContext &outer) const
{
    if (!program_)
        return invalidResult();
    // A nested evaluation keeps nothing of the outer one's (another tree).
    EvalContext ctx(outer.scope, *program_->registry);
    // Carried over because a new context would otherwise begin its own count of nested
    // evaluations.
    ctx.evaluateDepth = outer.evaluateDepth;
    return run(ctx);
}

EvalResult Expression::evaluate(ExprScope &scope) const
{
    if (!program_)
        return invalidResult();
    EvalContext ctx(scope, *program_->registry);
    return run(ctx);
}

EvalResult Expression::evaluate(ExprScope &scope, EvalFrame &frame) const
{
    if (!program_)
        return invalidResult();
    EvalContext ctx(scope, *program_->registry);
    // The slots live in the frame, so it must outlive this run and cannot serve two runs at once.
    ctx.results = frame.resultSlots(program_->resultSlots);
    return run(ctx);
}

EvalResult Expression::invalidResult() const
{
    // A default-constructed Expression has no error position and gets the "empty expression" text.
    return {Value(), error_.position ? error_.message() : QStringLiteral("Üres kifejezés")};
}

EvalResult Expression::run(EvalContext &ctx) const
{
    Value v = program_->root->eval(ctx);
    if (ctx.failed)
        return {Value(), ctx.error};
    return {std::move(v), QString()};
}

bool Expression::test(ExprScope &scope, QString *error) const
{
    return test(scope, nullptr, error);
}

bool Expression::test(ExprScope &scope, EvalFrame &frame, QString *error) const
{
    return test(scope, &frame, error);
}

bool Expression::test(ExprScope &scope, EvalFrame *frame, QString *error) const
{
    if (!program_) {
        // With no program this evaluate() only builds the invalid result; nothing runs.
        if (error)
            *error = evaluate(scope).error;
        return false;
    }
    // The hot path of filters: comparisons and AND/OR give their truth
    // without building values.
    EvalContext ctx(scope, *program_->registry);
    if (frame)
        ctx.results = frame->resultSlots(program_->resultSlots);
    Type type;
    const int t = program_->root->truth(ctx, type);
    // Written on success too, replacing any message left from an earlier row.
    if (error)
        *error = ctx.error;
    return !ctx.failed && t == 1;
}

}  // namespace tav
