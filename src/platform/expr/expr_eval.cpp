// Evaluation of the node tree. Per row, a filter touches only the nodes it
// needs (AND/OR and IIF short-circuit), field names are bound to indexes once
// per scope, and function arguments live on the stack.

#include "platform/expr/expr_node.h"

#include "platform/expr/expr_expression.h"

#include <QHash>

#include <new>
#include <vector>

namespace tav {

// The first failure wins. Callers up the tree may report again while the evaluation unwinds, and
// the text and position of the original cause must survive that.
void EvalContext::fail(int pos, const QString &reason)
{
    if (failed)
        return;
    failed = true;
    // The reason goes in last, so a '%1' inside it is not taken for a placeholder.
    error = QStringLiteral("Futási hiba a(z) %1. pozíción: %2").arg(pos).arg(reason);
}

ExprScope &FunctionContext::scope() const
{
    return ctx_.scope;
}

void FunctionContext::fail(const QString &reason)
{
    ctx_.fail(pos_, reason);
}

// Too deep nesting and compile errors are handed back in the result and not reported to the
// context here; that is left to the calling function.
EvalResult FunctionContext::evaluate(const QString &text)
{
    constexpr int kMaxEvaluateDepth = 8;
    if (ctx_.evaluateDepth >= kMaxEvaluateDepth)
        return {Value(), QStringLiteral("túl mély EVALUATE-beágyazás")};
    // A filter may EVALUATE the same text on every row: keep the last few
    // compiled with the global registry (which lives as long as the program).
    Expression e;
    // The cache is keyed by the text alone, so expressions compiled with another registry must
    // stay out of it: the same text could mean other functions there.
    if (&ctx_.registry == &FunctionRegistry::global()) {
        // One cache per thread, so no lock is needed.
        thread_local QHash<QString, Expression> cache;
        auto it = cache.find(text);
        if (it == cache.end()) {
            // At 64 entries the whole cache is emptied, and this happens before the insert so that
            // the new iterator stays valid. Texts that do not compile are kept too and are not
            // compiled again on each row.
            if (cache.size() >= 64)
                cache.clear();
            it = cache.insert(text, Expression::compile(text, ctx_.registry));
        }
        // A copy, because a nested EVALUATE may clear or grow the cache while this expression is
        // still running.
        e = *it;
    } else {
        e = Expression::compile(text, ctx_.registry);
    }
    if (!e.isValid())
        return {Value(), e.error().message()};
    ++ctx_.evaluateDepth;
    EvalResult r = e.evaluate(ctx_);
    --ctx_.evaluateDepth;
    return r;
}

namespace expr {

namespace {

QString typeLetter(const Value &v)
{
    // The numeric value of a Type is the character code of its letter.
    return QString(QChar::fromLatin1(char(v.type())));
}

// Three-valued truth of an operand of AND, OR, NOT, IIF: 1 true, 0 false,
// -1 null; a value of another type fails.
int operandTruth(EvalContext &ctx, const Node &node)
{
    Type type = Type::Logical;
    const int t = node.truth(ctx, type);
    if (t != Node::kNotLogical)
        return t;
    ctx.fail(node.pos(), QStringLiteral("logikai érték kell (%1)").arg(QChar::fromLatin1(char(type))));
    // The 0 is only a filler after a failure; callers look at ctx.failed before they use the
    // result.
    return 0;
}

Value logicalValue(EvalContext &ctx, int truth)
{
    return ctx.failed || truth < 0 ? Value() : Value::logical(truth == 1);
}

bool stale(const FieldBinding &b, std::uint64_t generation)
{
    // The generation is compared first, so a source pointer kept from an earlier state of the
    // scope is not followed.
    return b.generation != generation || (b.source && b.layout != b.source->layoutVersion());
}

}  // namespace

UnaryNode::UnaryNode(int pos, UnaryOp op, NodePtr operand) : Node(pos), op_(op), operand_(std::move(operand))
{
    below(*operand_);
}

Value UnaryNode::eval(EvalContext &ctx) const
{
    if (op_ == UnaryOp::Not) {
        Type type;
        return logicalValue(ctx, truth(ctx, type));
    }
    Value scratch;
    // ref may return a value stored elsewhere instead of copying it, or may fill scratch; scratch
    // therefore has to live as long as v is used.
    const Value &v = operand_->ref(ctx, scratch);
    if (ctx.failed)
        return Value();
    QString error;
    Value r;
    switch (op_) {
    case UnaryOp::Negate: r = negate(v, error); break;
    case UnaryOp::Plus:
        // A plus sign changes nothing, but it still refuses a value that is neither null nor
        // numeric.
        if (!v.isNull() && !v.isNumeric())
            error = QStringLiteral("típushiba az előjelnél (%1)").arg(typeLetter(v));
        r = v;
        break;
    case UnaryOp::Not: break;  // by truth(): the operand is evaluated once
    }
    if (!error.isEmpty())
        ctx.fail(pos(), error);
    return r;
}

int UnaryNode::truth(EvalContext &ctx, Type &type) const
{
    if (op_ != UnaryOp::Not)
        return Node::truth(ctx, type);
    type = Type::Logical;
    const int t = operandTruth(ctx, *operand_);
    // 1 - t swaps true and false; null stays null.
    return ctx.failed || t < 0 ? -1 : 1 - t;
}

BinaryNode::BinaryNode(int pos, BinaryOp op, NodePtr left, NodePtr right)
    : Node(pos), op_(op), left_(std::move(left)), right_(std::move(right))
{
    below(*left_);
    below(*right_);
}

Value BinaryNode::eval(EvalContext &ctx) const
{
    Value scratchA, scratchB;
    // The left operand is evaluated first, and when it fails the right one is not touched. Each
    // side has its own scratch because both references are needed together below.
    const Value &a = left_->ref(ctx, scratchA);
    if (ctx.failed)
        return Value();
    const Value &b = right_->ref(ctx, scratchB);
    if (ctx.failed)
        return Value();
    QString error;
    Value r = binary(op_, a, b, error);
    if (!error.isEmpty())
        ctx.fail(pos(), error);
    return r;
}

int BinaryNode::truth(EvalContext &ctx, Type &type) const
{
    // A comparison gives its truth directly without building a Value for it; other operators take
    // the general way through Node::truth.
    if (!isComparison(op_))
        return Node::truth(ctx, type);
    type = Type::Logical;
    Value scratchA, scratchB;
    const Value &a = left_->ref(ctx, scratchA);
    if (ctx.failed)
        return -1;
    const Value &b = right_->ref(ctx, scratchB);
    if (ctx.failed)
        return -1;
    QString error;
    const int t = comparisonTruth(op_, a, b, error);
    if (error.isEmpty())
        return t;
    ctx.fail(pos(), error);
    return -1;
}

LogicalNode::LogicalNode(int pos, bool isAnd, NodePtr left, NodePtr right)
    : Node(pos), isAnd_(isAnd), left_(std::move(left)), right_(std::move(right))
{
    below(*left_);
    below(*right_);
}

Value LogicalNode::eval(EvalContext &ctx) const
{
    Type type;
    return logicalValue(ctx, truth(ctx, type));
}

int LogicalNode::truth(EvalContext &ctx, Type &type) const
{
    // .F. AND x is .F. and .T. OR x is .T. whatever x is, null included.
    type = Type::Logical;
    // The operand value that settles the result alone: false for AND, true for OR.
    const int decisive = isAnd_ ? 0 : 1;
    const int a = operandTruth(ctx, *left_);
    if (ctx.failed)
        return -1;
    // The right operand is not evaluated here, so an error in it, such as an unknown name, does
    // not show on this row.
    if (a == decisive)
        return a;
    const int b = operandTruth(ctx, *right_);
    if (ctx.failed)
        return -1;
    if (b == decisive)
        return b;
    // Neither side was decisive, so both are null or the neutral value. .T. AND null gives -1, .T.
    // AND .T. gives 1 and .F. OR .F. gives 0.
    return a < 0 || b < 0 ? -1 : b;
}

IifNode::IifNode(int pos, NodePtr cond, NodePtr yes, NodePtr no)
    : Node(pos), cond_(std::move(cond)), yes_(std::move(yes)), no_(std::move(no))
{
    below(*cond_);
    below(*yes_);
    below(*no_);
}

Value IifNode::eval(EvalContext &ctx) const
{
    // A null condition takes the second branch, as a false one does.
    const int t = operandTruth(ctx, *cond_);
    if (ctx.failed)
        return Value();
    // Only the chosen branch is evaluated; the other may hold a name or call that would fail on
    // this row.
    return t == 1 ? yes_->eval(ctx) : no_->eval(ctx);
}

CallNode::CallNode(int pos, int slot, std::shared_ptr<const FunctionEntry> function, std::vector<NodePtr> args)
    : Node(pos), slot_(slot), function_(std::move(function)), args_(std::move(args))
{
    for (const NodePtr &a : args_)
        below(*a);
}

namespace {

// Argument values of one call: on the stack for the usual few, constructed
// only as many as there are.
class ArgumentBuffer {
public:
    // Up to six values are built in place in the raw bytes of inline_; from seven on the vector
    // holds them all. count_ alone tells which store is in use.
    explicit ArgumentBuffer(std::size_t count) : count_(count)
    {
        if (count_ > kInline)
            heap_.resize(count_);
        else
            for (std::size_t i = 0; i < count_; ++i)
                new (&inline_[i * sizeof(Value)]) Value();
    }
    ~ArgumentBuffer()
    {
        // Values made by placement new are not destroyed by the compiler, so it is done here;
        // those in the vector are destroyed with it.
        if (count_ <= kInline)
            for (std::size_t i = 0; i < count_; ++i)
                data()[i].~Value();
    }
    // A copy would duplicate the raw bytes of live values, and both buffers would then destroy
    // them.
    ArgumentBuffer(const ArgumentBuffer &) = delete;
    ArgumentBuffer &operator=(const ArgumentBuffer &) = delete;
    Value *data() { return count_ > kInline ? heap_.data() : std::launder(reinterpret_cast<Value *>(inline_)); }

private:
    static constexpr std::size_t kInline = 6;
    std::size_t count_;
    alignas(Value) unsigned char inline_[kInline * sizeof(Value)];
    std::vector<Value> heap_;
};

}  // namespace

Value CallNode::eval(EvalContext &ctx) const
{
    Value result;
    call(ctx, result);
    return result;
}

const Value &CallNode::ref(EvalContext &ctx, Value &scratch) const
{
    // The result goes into this call's own slot of the context, where an 'into' function can work
    // on the value left by the previous row. A slot outside the list, a negative one included,
    // falls back to scratch. The reference holds only until this node is called again with the
    // same context.
    Value &result = std::size_t(slot_) < ctx.results.size() ? ctx.results[std::size_t(slot_)] : scratch;
    call(ctx, result);
    return result;
}

void CallNode::invoke(FunctionContext &fc, std::span<const Value> args, Value &result) const
{
    if (function_->into)
        function_->into(fc, args, result);
    else
        result = function_->function(fc, args);
}

void CallNode::call(EvalContext &ctx, Value &result) const
{
    ArgumentBuffer buffer(args_.size());
    Value *args = buffer.data();
    // Arguments are evaluated from left to right and stop at the first failure; the function is
    // then not called.
    for (std::size_t i = 0; i < args_.size() && !ctx.failed; ++i) {
        const Value &v = args_[i]->ref(ctx, args[i]);
        // The function gets one contiguous span, so a value that ref returned from elsewhere, such
        // as a field, is copied into its place. When ref used the given scratch it is already
        // there.
        if (&v != &args[i])
            args[i] = v;
    }
    FunctionContext fc(ctx, pos());
    if (!ctx.failed)
        invoke(fc, std::span<const Value>(args, args_.size()), result);
    // Clears what the slot still holds from an earlier row, or a half-made result.
    if (ctx.failed)
        result = Value();
}

const FieldBinding &NameNode::bind(ExprScope &scope) const
{
    // The lookup by name runs only when the scope's generation or the source's layout has changed.
    // An index of -1 is remembered as well, so a name that is a variable does not search the
    // fields on each row. This relies on the scope changing its generation whenever the current
    // source changes.
    if (stale(binding_, scope.generation())) {
        binding_.generation = scope.generation();
        binding_.source = scope.current();
        binding_.index = binding_.source ? binding_.source->fieldIndex(name_) : -1;
        binding_.layout = binding_.source ? binding_.source->layoutVersion() : 0;
    }
    return binding_;
}

Value NameNode::eval(EvalContext &ctx) const
{
    Value scratch;
    // The return type is a value, so the result is copied out before scratch goes away.
    return ref(ctx, scratch);
}

const Value &NameNode::ref(EvalContext &ctx, Value &scratch) const
{
    const FieldBinding &b = bind(ctx.scope);
    // A field of the current source hides a variable of the same name.
    if (b.index >= 0)
        return b.source->fieldValue(b.index);
    if (auto v = ctx.scope.variable(name_))
        scratch = std::move(*v);
    else
        ctx.fail(pos(), QStringLiteral("ismeretlen név: %1").arg(name_));
    return scratch;
}

Value VariableNode::eval(EvalContext &ctx) const
{
    if (auto v = ctx.scope.variable(name_))
        return *v;
    ctx.fail(pos(), QStringLiteral("ismeretlen változó: m.%1").arg(name_));
    return Value();
}

// Gives a null pointer only after it has reported the failure, so callers need not add an error of
// their own. A missing alias or field stays cached but is reported on each evaluation.
const FieldBinding *FieldNode::bind(EvalContext &ctx) const
{
    if (stale(binding_, ctx.scope.generation())) {
        binding_.generation = ctx.scope.generation();
        binding_.source = ctx.scope.alias(alias_);
        binding_.index = binding_.source ? binding_.source->fieldIndex(name_) : -1;
        binding_.layout = binding_.source ? binding_.source->layoutVersion() : 0;
    }
    if (!binding_.source) {
        ctx.fail(pos(), QStringLiteral("ismeretlen alias: %1").arg(alias_));
        return nullptr;
    }
    if (binding_.index < 0) {
        ctx.fail(pos(), QStringLiteral("ismeretlen mező: %1.%2").arg(alias_, name_));
        return nullptr;
    }
    return &binding_;
}

Value FieldNode::eval(EvalContext &ctx) const
{
    Value scratch;
    return ref(ctx, scratch);
}

const Value &FieldNode::ref(EvalContext &ctx, Value &scratch) const
{
    const FieldBinding *b = bind(ctx);
    return b ? b->source->fieldValue(b->index) : scratch;
}

ObjectNode::ObjectNode(int pos, ObjectRoot root, QStringList path, bool call, std::vector<NodePtr> args)
    : Node(pos), root_(root), path_(std::move(path)), call_(call), args_(std::move(args))
{
    for (const NodePtr &a : args_)
        below(*a);
}

PropertyObject *ObjectNode::owner(EvalContext &ctx) const
{
    PropertyObject *object = root_ == ObjectRoot::This ? ctx.scope.thisObject() : ctx.scope.thisForm();
    if (!object) {
        ctx.fail(pos(), root_ == ObjectRoot::This ? QStringLiteral("nincs This objektum") : QStringLiteral("nincs ThisForm objektum"));
        return nullptr;
    }
    // Stops before the last part, which names the property or method itself: for the path a, b, c
    // it steps through a and b and leaves c to the caller.
    for (qsizetype i = 0; i + 1 < path_.size(); ++i) {
        object = object->member(path_[i]);
        if (!object) {
            ctx.fail(pos(), QStringLiteral("ismeretlen objektum: %1").arg(path_[i]));
            return nullptr;
        }
    }
    return object;
}

Value ObjectNode::eval(EvalContext &ctx) const
{
    PropertyObject *object = owner(ctx);
    if (!object)
        return Value();
    if (!call_) {
        if (auto v = object->property(path_.last()))
            return *v;
        ctx.fail(pos(), QStringLiteral("ismeretlen tulajdonság: %1").arg(path_.last()));
        return Value();
    }
    std::vector<Value> args;
    args.reserve(args_.size());
    for (const NodePtr &a : args_) {
        args.push_back(a->eval(ctx));
        if (ctx.failed)
            return Value();
    }
    // No result means that the object has no such method; a result with an error means that the
    // method ran and failed.
    const auto r = object->call(path_.last(), args);
    if (!r) {
        ctx.fail(pos(), QStringLiteral("ismeretlen metódus: %1").arg(path_.last()));
        return Value();
    }
    if (!r->ok())
        ctx.fail(pos(), r->error);
    return r->value;
}

AssignNode::AssignNode(int pos, std::vector<NodePtr> targets, NodePtr value)
    : Node(pos), targets_(std::move(targets)), value_(std::move(value))
{
    below(*value_);
}

int Node::truth(EvalContext &ctx, Type &type) const
{
    Value scratch;
    const Value &v = ref(ctx, scratch);
    type = v.type();
    // Null of any type counts as unknown and not as a type error, so it is tested before the type.
    if (v.isNull())
        return -1;
    return v.type() == Type::Logical ? int(v.toBool()) : kNotLogical;
}

// The default for nodes that cannot be a target. An assign reports by returned text, empty for
// success, and AssignNode adds the target's position.
QString Node::assign(EvalContext &, const Value &) const
{
    return QStringLiteral("ennek nem adható érték");
}

QString FieldNode::assign(EvalContext &ctx, const Value &value) const
{
    const FieldBinding *b = bind(ctx);
    // The empty text is no success when bind failed: the context already holds the error, and
    // AssignNode looks at it afterwards.
    return b ? b->source->setFieldValue(b->index, value) : QString();
}

QString ObjectNode::assign(EvalContext &ctx, const Value &value) const
{
    PropertyObject *object = owner(ctx);
    QString error;
    // The object's own message is kept when it gives one; a refusal without text is taken as an
    // unknown property.
    if (object && !object->setProperty(path_.last(), value, error) && error.isEmpty())
        error = QStringLiteral("ismeretlen tulajdonság: %1").arg(path_.last());
    return error;
}

QString NameNode::assign(EvalContext &ctx, const Value &value) const
{
    // Assigning to a bare name goes to a variable without looking at the fields, although reading
    // the same name tries the field first.
    return ctx.scope.assignVariable(name_, value);
}

QString VariableNode::assign(EvalContext &ctx, const Value &value) const
{
    return ctx.scope.assignVariable(name_, value);
}

Value AssignNode::eval(EvalContext &ctx) const
{
    // Evaluated once and held as a copy, so every target gets the same value even if an earlier
    // assignment changes something the expression reads.
    const Value v = value_->eval(ctx);
    for (const NodePtr &t : targets_) {
        // Covers a failed value as well as a failed target. The remaining targets are skipped, but
        // those already assigned keep their new value.
        if (ctx.failed)
            return Value();
        const QString error = t->assign(ctx, v);
        if (!error.isEmpty())
            ctx.fail(t->pos(), error);
    }
    return ctx.failed ? Value() : v;
}

}  // namespace expr
}  // namespace tav
