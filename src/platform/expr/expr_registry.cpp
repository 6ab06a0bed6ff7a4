/*
 * Keeps callable functions in a hash keyed by folded name, and builds the shared registry from the
 * standard library on first use.
 */
#include "platform/expr/expr_registry.h"

namespace tav {

FunctionRegistry &FunctionRegistry::global()
{
    static FunctionRegistry registry = standard();
    return registry;
}

FunctionRegistry FunctionRegistry::standard()
{
    FunctionRegistry registry;
    addStandardFunctions(registry);
    return registry;
}

void FunctionRegistry::add(const QString &name, int minArgs, int maxArgs, ExprFunction function, ExprFunctionInto into)
{
    auto entry = std::make_shared<FunctionEntry>();
    entry->name = name.toUpper();
    entry->minArgs = minArgs;
    entry->maxArgs = maxArgs;
    entry->function = std::move(function);
    entry->into = into;
    // A fresh entry replaces the old pointer, so holders of the earlier shared entry keep it
    // unchanged.
    entries_.insert(foldName(name), std::move(entry));
}

std::shared_ptr<const FunctionEntry> FunctionRegistry::find(const QString &name) const
{
    return entries_.value(foldName(name));
}

}  // namespace tav
