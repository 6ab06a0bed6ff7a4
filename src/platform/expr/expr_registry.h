#pragma once
// The functions an expression can call, by name: the standard library and the
// system's own routines that higher layers register (isempty, lastday, ujkód...).
// Names match without regard to case, accented letters included.

#include "platform/expr/expr_scope.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <span>

namespace tav {

struct EvalContext;

// What a function sees of the evaluation that calls it.
class FunctionContext {
public:
    FunctionContext(EvalContext &ctx, int pos) : ctx_(ctx), pos_(pos) {}
    ExprScope &scope() const;
    //! Fails the evaluation with a short reason; the function then returns any value.
    void fail(const QString &reason);
    //! Compiles and evaluates `text` in the same scope and sandbox (EVALUATE).
    EvalResult evaluate(const QString &text);

private:
    EvalContext &ctx_;
    int pos_;
};

using ExprFunction = std::function<Value(FunctionContext &, std::span<const Value>)>;
//! The same function writing its result into a value the caller keeps from
//! call to call, so that a text result reuses the buffer of the last one.
//! `result` is never one of the arguments.
using ExprFunctionInto = void (*)(FunctionContext &, std::span<const Value>, Value &result);

struct FunctionEntry {
    QString name;
    int minArgs = 0;
    int maxArgs = 0;  //!< kAnyArgs: no upper limit
    ExprFunction function;
    ExprFunctionInto into = nullptr;  //!< set for the text functions filters call once a row
    static constexpr int kAnyArgs = -1;
};

class FunctionRegistry {
public:
    //! The registry the compiler uses by default: the standard library plus
    //! whatever was registered. Register before compiling expressions that use it.
    static FunctionRegistry &global();
    //! An empty registry with the standard library only.
    static FunctionRegistry standard();

    //! Adds a function, or replaces one of the same name. Expressions compiled
    //! before keep the function they were compiled with.
    void add(const QString &name, int minArgs, int maxArgs, ExprFunction function, ExprFunctionInto into = nullptr);
    std::shared_ptr<const FunctionEntry> find(const QString &name) const;

private:
    QHash<QString, std::shared_ptr<const FunctionEntry>> entries_;
};

// Fills `registry` with the standard library (expr_functions.cpp).
void addStandardFunctions(FunctionRegistry &registry);

}  // namespace tav
