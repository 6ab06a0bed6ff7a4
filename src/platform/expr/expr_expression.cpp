#include "platform/expr/expr_expression.h"

#include "platform/expr/expr_node.h"

namespace tav {

struct Expression::Program {
    expr::NodePtr root;
    const FunctionRegistry *registry = nullptr;
};

Expression Expression::make(const QString &text, expr::ParseResult parsed, const FunctionRegistry &registry)
{
    Expression e;
    e.text_ = text;
    e.error_ = parsed.error;
    if (parsed.root) {
        auto program = std::make_shared<Program>();
        program->root = std::move(parsed.root);
        program->registry = &registry;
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
        return {Value(), error_.position ? error_.message() : QStringLiteral("Üres kifejezés")};
    EvalContext ctx(outer.scope, *program_->registry);
    ctx.evaluateDepth = outer.evaluateDepth;
    Value v = program_->root->eval(ctx);
    if (ctx.failed)
        return {Value(), ctx.error};
    return {std::move(v), QString()};
}

EvalResult Expression::evaluate(ExprScope &scope) const
{
    EvalContext ctx(scope, program_ ? *program_->registry : FunctionRegistry::global());
    return evaluate(ctx);
}

bool Expression::test(ExprScope &scope, QString *error) const
{
    if (!program_) {
        if (error)
            *error = evaluate(scope).error;
        return false;
    }
    // The hot path of filters: no result object, the value read in place.
    EvalContext ctx(scope, *program_->registry);
    Value scratch;
    const Value &v = program_->root->ref(ctx, scratch);
    if (error)
        *error = ctx.error;
    return !ctx.failed && v.type() == Type::Logical && v.toBool();
}

}  // namespace tav
