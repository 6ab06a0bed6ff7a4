/*
 * Resolves the names an expression uses to rows, aliases and variables, and assigns variables.
 * Changing the current row, an alias or the data scope gives the scope a new generation number, so
 * that bindings cached under the old one no longer match. Variables are searched in the locals,
 * the form's and the publics, in that order, for reading and assigning alike.
 */
#include "platform/expr/expr_scope.h"

#include "platform/rows/data_scope.h"
#include "platform/expr/expr_result_set.h"

#include <atomic>

namespace tav {

namespace {
// Generations are unique across scopes, so a binding cached for one scope is
// never taken for another that happens to live at the same address.
std::uint64_t nextGeneration()
{
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}
}  // namespace

QString ExprRowSource::setFieldValue(int, const Value &)
{
    return QStringLiteral("A mező nem írható.");
}

std::optional<Value> VariableStore::get(const QString &foldedName) const
{
    const auto it = values_.constFind(foldedName);
    if (it == values_.constEnd())
        return std::nullopt;
    return *it;
}

// A false return creates nothing, which lets assignVariable() go on to the next set.
bool VariableStore::assign(const QString &foldedName, const Value &value, QString &)
{
    const auto it = values_.find(foldedName);
    if (it == values_.end())
        return false;
    *it = value;
    return true;
}

void VariableStore::set(const QString &name, const Value &value)
{
    values_.insert(foldName(name), value);
}

bool VariableStore::contains(const QString &name) const
{
    return values_.contains(foldName(name));
}

ExprScope::ExprScope() : generation_(nextGeneration())
{
    // One view shared by all scopes, made with the first; a scope uses it until setPublics()
    // replaces it.
    static PublicVariableView programPublics(publicVariables());
    publics_ = &programPublics;
}

ExprScope::~ExprScope() = default;

void ExprScope::setDataScope(const DataScope *scope)
{
    dataScope_ = scope;
    // These rows refer to the old data scope, so they are destroyed, and pointers to them from
    // earlier alias() calls end here.
    scopeAliases_.clear();
    touch();
}

ExprRowSource *ExprScope::alias(const QString &foldedAlias) const
{
    if (ExprRowSource *row = aliases_.value(foldedAlias))
        return row;
    // Asked on each call, so a closed alias gives null though its row stays cached for a
    // reopening.
    if (!dataScope_ || !dataScope_->used(foldedAlias))
        return nullptr;
    std::unique_ptr<ExprRowSource> &row = scopeAliases_[foldedAlias];
    if (!row)
        row = std::make_unique<DataScopeAliasRow>(*dataScope_, foldedAlias);
    return row.get();
}

void ExprScope::touch()
{
    generation_ = nextGeneration();
}

void ExprScope::setCurrent(ExprRowSource *row)
{
    current_ = row;
    touch();
}

void ExprScope::setAlias(const QString &alias, ExprRowSource *row)
{
    if (row)
        aliases_.insert(foldName(alias), row);
    else
        aliases_.remove(foldName(alias));
    touch();
}

void ExprScope::setLocals(VariableStore *vars) { locals_ = vars; }
void ExprScope::setFormVariables(ExprVariables *vars) { form_ = vars; }
void ExprScope::setPublics(ExprVariables *vars) { publics_ = vars; }
void ExprScope::setThisForm(PropertyObject *form) { thisForm_ = form; }
void ExprScope::setThis(PropertyObject *object) { this_ = object; }

std::optional<Value> PublicVariableView::get(const QString &foldedName) const
{
    if (!vars_.has(foldedName))
        return std::nullopt;
    return vars_.get(foldedName);
}

bool PublicVariableView::assign(const QString &foldedName, const Value &value, QString &error)
{
    if (!vars_.has(foldedName))
        return false;
    if (!vars_.set(foldedName, value))
        error = QStringLiteral("a(z) %1 változó nem kaphat ilyen értéket").arg(foldedName);
    // True even when the value was refused: the variable lives here, so the search must stop and
    // report the error.
    return true;
}

std::optional<Value> ExprScope::variable(const QString &foldedName) const
{
    for (const ExprVariables *vars : {static_cast<const ExprVariables *>(locals_), static_cast<const ExprVariables *>(form_), static_cast<const ExprVariables *>(publics_)}) {
        if (!vars)
            continue;
        if (auto v = vars->get(foldedName))
            return v;
    }
    return std::nullopt;
}

QString ExprScope::assignVariable(const QString &foldedName, const Value &value)
{
    QString error;
    // The first set holding the name ends the loop: with x in both form and publics, only the
    // form's x changes, and a refusal there does not fall through.
    for (ExprVariables *vars : {static_cast<ExprVariables *>(locals_), form_, publics_}) {
        if (vars && vars->assign(foldedName, value, error))
            return error;
    }
    if (!locals_)
        return QStringLiteral("Nem létező változó: %1").arg(foldedName);
    // Reached only when no set holds the name, so this creates it.
    locals_->set(foldedName, value);
    return QString();
}

}  // namespace tav
