#pragma once
// The compiled form of an expression: a tree of nodes, built once by the
// parser and evaluated many times. Internal to the expression language.

#include "platform/expr/expr_ops.h"
#include "platform/expr/expr_registry.h"
#include "platform/expr/expr_scope.h"

#include <QStringList>
#include <memory>
#include <span>
#include <vector>

namespace tav {

// State of one evaluation: the scope and the first failure.
struct EvalContext {
    EvalContext(ExprScope &s, const FunctionRegistry &r) : scope(s), registry(r) {}
    ExprScope &scope;
    const FunctionRegistry &registry;
    bool failed = false;
    QString error;
    int evaluateDepth = 0;  //!< nesting of EVALUATE()
    std::span<Value> results;  //!< function results kept from one evaluation to the next; may be empty

    //! Records the first failure: "Futási hiba a(z) N. pozíción: reason".
    void fail(int pos, const QString &reason);
};

namespace expr {

class Node {
public:
    explicit Node(int pos) : pos_(pos) {}
    virtual ~Node() = default;
    Node(const Node &) = delete;
    Node &operator=(const Node &) = delete;

    virtual Value eval(EvalContext &ctx) const = 0;
    //! The value without a copy where the node holds it (a literal, a field);
    //! otherwise evaluated into `scratch`.
    virtual const Value &ref(EvalContext &ctx, Value &scratch) const
    {
        scratch = eval(ctx);
        return scratch;
    }
    //! Stores `value` where the node names (a variable, a field, a property);
    //! returns an error text, empty on success. Failures of the node's own
    //! lookup are reported to ctx instead.
    virtual QString assign(EvalContext &ctx, const Value &value) const;
    //! The three-valued truth of the node's value (filters and AND/OR ask
    //! for nothing more): 1 true, 0 false, -1 null, kNotLogical for a value
    //! of another type (whose type is left in `type`). Nodes that decide it
    //! without building a value override it.
    virtual int truth(EvalContext &ctx, Type &type) const;
    static constexpr int kNotLogical = 2;
    //! True for a call of a function or method: a statement by itself.
    virtual bool isCall() const { return false; }
    int pos() const { return pos_; }
    int depth() const { return depth_; }

protected:
    void below(const Node &child) { depth_ = std::max(depth_, child.depth_ + 1); }

private:
    int pos_;
    int depth_ = 1;
};

using NodePtr = std::unique_ptr<Node>;

class LiteralNode : public Node {
public:
    LiteralNode(int pos, Value v) : Node(pos), value_(std::move(v)) {}
    Value eval(EvalContext &) const override { return value_; }
    const Value &ref(EvalContext &, Value &) const override { return value_; }

private:
    Value value_;
};

enum class UnaryOp { Negate, Plus, Not };

class UnaryNode : public Node {
public:
    UnaryNode(int pos, UnaryOp op, NodePtr operand);
    Value eval(EvalContext &ctx) const override;
    int truth(EvalContext &ctx, Type &type) const override;

private:
    UnaryOp op_;
    NodePtr operand_;
};

class BinaryNode : public Node {
public:
    BinaryNode(int pos, BinaryOp op, NodePtr left, NodePtr right);
    Value eval(EvalContext &ctx) const override;
    int truth(EvalContext &ctx, Type &type) const override;

private:
    BinaryOp op_;
    NodePtr left_, right_;
};

// AND / OR with three-valued logic and short circuit.
class LogicalNode : public Node {
public:
    LogicalNode(int pos, bool isAnd, NodePtr left, NodePtr right);
    Value eval(EvalContext &ctx) const override;
    int truth(EvalContext &ctx, Type &type) const override;

private:
    bool isAnd_;
    NodePtr left_, right_;
};

// IIF(cond, a, b): only the chosen branch is evaluated.
class IifNode : public Node {
public:
    IifNode(int pos, NodePtr cond, NodePtr yes, NodePtr no);
    Value eval(EvalContext &ctx) const override;

private:
    NodePtr cond_, yes_, no_;
};

class CallNode : public Node {
public:
    //! `slot`: where the result is kept between evaluations (EvalContext::results).
    CallNode(int pos, int slot, std::shared_ptr<const FunctionEntry> function, std::vector<NodePtr> args);
    Value eval(EvalContext &ctx) const override;
    const Value &ref(EvalContext &ctx, Value &scratch) const override;
    bool isCall() const override { return true; }

private:
    void call(EvalContext &ctx, Value &result) const;
    void invoke(FunctionContext &fc, std::span<const Value> args, Value &result) const;

    int slot_;
    std::shared_ptr<const FunctionEntry> function_;
    std::vector<NodePtr> args_;
};

// Where a field name points in one scope; rebound when the scope changes.
struct FieldBinding {
    std::uint64_t generation = 0;
    std::uint64_t layout = 0;
    ExprRowSource *source = nullptr;
    int index = -1;
};

// A bare name: a field of the current row, else a variable.
class NameNode : public Node {
public:
    NameNode(int pos, QString name) : Node(pos), name_(std::move(name)) {}
    Value eval(EvalContext &ctx) const override;
    const Value &ref(EvalContext &ctx, Value &scratch) const override;
    QString assign(EvalContext &ctx, const Value &value) const override;
    //! The binding to the current row; index -1 when the name is a variable.
    const FieldBinding &bind(ExprScope &scope) const;

private:
    QString name_;  // folded
    mutable FieldBinding binding_;
};

// m.name: a variable only.
class VariableNode : public Node {
public:
    VariableNode(int pos, QString name) : Node(pos), name_(std::move(name)) {}
    Value eval(EvalContext &ctx) const override;
    QString assign(EvalContext &ctx, const Value &value) const override;

private:
    QString name_;
};

// alias.field
class FieldNode : public Node {
public:
    FieldNode(int pos, QString alias, QString name) : Node(pos), alias_(std::move(alias)), name_(std::move(name)) {}
    Value eval(EvalContext &ctx) const override;
    const Value &ref(EvalContext &ctx, Value &scratch) const override;
    QString assign(EvalContext &ctx, const Value &value) const override;
    //! Binds to the scope; on failure reports to ctx and returns nullptr.
    const FieldBinding *bind(EvalContext &ctx) const;

private:
    QString alias_, name_;
    mutable FieldBinding binding_;
};

enum class ObjectRoot { ThisForm, This };

// ThisForm.a.b, This.Parent.Caption, ThisForm.m(1): a property read or a method call.
class ObjectNode : public Node {
public:
    ObjectNode(int pos, ObjectRoot root, QStringList path, bool call, std::vector<NodePtr> args);
    Value eval(EvalContext &ctx) const override;
    bool isCall() const override { return call_; }
    QString assign(EvalContext &ctx, const Value &value) const override;

private:
    //! The object that holds the last name of the path; reports to ctx when missing.
    PropertyObject *owner(EvalContext &ctx) const;

    ObjectRoot root_;
    QStringList path_;  // folded
    bool call_;
    std::vector<NodePtr> args_;
};

// Statements -----------------------------------------------------------------

// x = expr, t.field = expr, ThisForm.x.Value = expr, STORE expr TO a, b
class AssignNode : public Node {
public:
    AssignNode(int pos, std::vector<NodePtr> targets, NodePtr value);
    Value eval(EvalContext &ctx) const override;

private:
    std::vector<NodePtr> targets_;  // NameNode, VariableNode, FieldNode or ObjectNode
    NodePtr value_;
};

}  // namespace expr
}  // namespace tav
