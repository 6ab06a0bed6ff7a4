/*
 * Lets compiled expressions read table rows, and write them through a result set, and turns
 * expressions into index keys and filters. The row adapters first answer a field name with an
 * index, then copy the value at that index into a slot, so that the caller gets a reference. A key
 * or filter owns a scope with one such adapter; for each row it swaps the row in and evaluates
 * with the same scope and frame.
 */
#include "platform/expr/expr_result_set.h"

#include "platform/rows/data_scope.h"
#include "platform/rows/key_expression.h"
#include "platform/rows/row_store.h"

namespace tav {

namespace {

// The store's address serves as its layout version: moving to another store changes the number,
// and 0 means no store.
std::uint64_t storeIdentity(const RowStore *store)
{
    return std::uint64_t(reinterpret_cast<std::uintptr_t>(store));
}

// What a column that a stale binding points past reads: a store at the
// address of a freed one may have fewer fields.
const Value &missingField()
{
    static const Value null;
    return null;
}

// The scope one filter or key evaluates in: its own row, the row's data
// scope, and the context's variables and objects.
class RowEvaluator {
public:
    // Copies the context's pointers, not its variables: later value changes are seen, but a later
    // setLocals() on the context is not, and what they point to must outlive this evaluator. The
    // context's own row, aliases and data scope are left out.
    RowEvaluator(const Expression &expression, const ExprScope *context) : expression_(expression)
    {
        // Set once, since each setCurrent() draws a new generation and would discard bindings
        // cached under the old one; later rows only change what row_ holds.
        scope_.setCurrent(&row_);
        if (context) {
            scope_.setLocals(context->locals());
            scope_.setFormVariables(context->formVariables());
            scope_.setPublics(context->publics());
            scope_.setThisForm(context->thisForm());
            scope_.setThis(context->thisObject());
        }
    }

    EvalResult evaluate(const RowView &row) const
    {
        prepare(row);
        return expression_.evaluate(scope_, frame_);
    }

    bool test(const RowView &row) const
    {
        prepare(row);
        return expression_.test(scope_, frame_);
    }

    const QString &text() const { return expression_.text(); }

private:
    void prepare(const RowView &row) const
    {
        row_.setRow(row);
        // setDataScope() renews the generation even for the same scope, so it is called only when
        // the row's scope differs.
        if (scope_.dataScope() != row.scope())
            scope_.setDataScope(row.scope());
    }

    Expression expression_;
    mutable RowViewRow row_;
    mutable ExprScope scope_;
    mutable EvalFrame frame_;
};

class ExprKey : public RowKeyFunction {
public:
    ExprKey(const Expression &e, const ExprScope *context) : eval_(e, context) {}
    Value evaluate(const RowView &row) const override { return eval_.evaluate(row).value; }
    QString expression() const override { return eval_.text(); }

private:
    RowEvaluator eval_;
};

class ExprFilter : public RowPredicate {
public:
    ExprFilter(const Expression &e, const ExprScope *context) : eval_(e, context) {}
    bool test(const RowView &row) const override { return eval_.test(row); }
    QString expression() const override { return eval_.text(); }

private:
    RowEvaluator eval_;
};

// A tag expression for rows of `fields`: compiled, and tried once on a blank
// row so that a misspelt field is refused when the tag is opened.
IoResult<Expression> tagExpression(const QString &text, const FieldList &fields)
{
    const Expression e = Expression::compile(text);
    if (!e.isValid())
        return IoResult<Expression>::failure(QStringLiteral("Hibás indexkifejezés: %1 (%2)").arg(text, e.error().message()));
    RowStore blank(fields);
    RowViewRow row;
    // Row -1 is the blank row, so the trial needs no data and works for an empty table.
    row.setRow(RowView(&blank, -1));
    ExprScope scope;
    scope.setCurrent(&row);
    const EvalResult r = e.evaluate(scope);
    if (!r.ok())
        return IoResult<Expression>::failure(QStringLiteral("Hibás indexkifejezés: %1 (%2)").arg(text, r.error));
    return e;
}

}  // namespace

void installTagExpressionCompiler()
{
    TagExpressionCompiler compiler;
    compiler.key = [](const QString &text, const FieldList &fields) -> IoResult<std::shared_ptr<const RowKeyFunction>> {
        auto e = tagExpression(text, fields);
        if (!e)
            return IoResult<std::shared_ptr<const RowKeyFunction>>::failure(e.error());
        // No context is passed, so a stored key sees fields, the row's data scope and public
        // variables, but no locals or form objects.
        return exprKey(e.value());
    };
    compiler.condition = [](const QString &text, const FieldList &fields) -> IoResult<std::shared_ptr<const RowPredicate>> {
        auto e = tagExpression(text, fields);
        if (!e)
            return IoResult<std::shared_ptr<const RowPredicate>>::failure(e.error());
        return exprFilter(e.value());
    };
    setTagExpressionCompiler(std::move(compiler));
}

const Value &FieldSlots::keep(int index, Value value) const
{
    // Slots grow on demand: index 3 on an empty vector makes four, the lower ones holding default
    // values until read.
    if (std::size_t(index) >= slots_.size())
        slots_.resize(std::size_t(index) + 1);
    Value &slot = slots_[std::size_t(index)];
    slot = std::move(value);
    return slot;
}

const Value &FieldSlots::read(int index, const RowView &row) const
{
    if (std::size_t(index) >= slots_.size())
        slots_.resize(std::size_t(index) + 1);
    Value &slot = slots_[std::size_t(index)];
    row.read(index, slot);
    return slot;
}

int ResultSetRow::fieldIndex(const QString &foldedName) const
{
    return set_ ? set_->fieldIndex(foldedName) : -1;
}

const Value &ResultSetRow::fieldValue(int index) const
{
    // An index bound against an earlier store may lie past this one's fields: with 5 fields, index
    // 5 gives the shared null.
    return set_ && index < set_->fieldCount() ? slots_.keep(index, set_->value(index)) : missingField();
}

QString ResultSetRow::setFieldValue(int index, const Value &value)
{
    if (!set_)
        return QStringLiteral("nincs nyitott tábla");
    // An empty string reports success; otherwise the set's own last error is passed on.
    return set_->replace(index, value) ? QString() : set_->lastError();
}

std::uint64_t ResultSetRow::layoutVersion() const
{
    return set_ ? storeIdentity(set_->store().get()) : 0;
}

std::int64_t ResultSetRow::recno() const { return set_ ? set_->recno() : 0; }
std::int64_t ResultSetRow::reccount() const { return set_ ? set_->recCount() : 0; }
bool ResultSetRow::eof() const { return set_ && set_->eof(); }
bool ResultSetRow::bof() const { return set_ && set_->bof(); }
bool ResultSetRow::deleted() const { return set_ && set_->isDeleted(); }
bool ResultSetRow::found() const { return set_ && set_->found(); }

// Wraps whatever set holds the alias now. The wrapper is built anew for each call and must not be
// stored, as it holds a plain pointer.
ResultSetRow DataScopeAliasRow::current() const
{
    return ResultSetRow(scope_.set(alias_).get());
}

int DataScopeAliasRow::fieldIndex(const QString &foldedName) const { return current().fieldIndex(foldedName); }
// Not forwarded to current(), whose row is a temporary: a reference into its slots would dangle on
// return. The value is kept in this object's slots instead.
const Value &DataScopeAliasRow::fieldValue(int index) const
{
    const std::shared_ptr<ResultSet> set = scope_.set(alias_);
    return set && index < set->fieldCount() ? slots_.keep(index, set->value(index)) : missingField();
}
QString DataScopeAliasRow::setFieldValue(int index, const Value &value) { return current().setFieldValue(index, value); }
std::uint64_t DataScopeAliasRow::layoutVersion() const { return current().layoutVersion(); }
std::int64_t DataScopeAliasRow::recno() const { return current().recno(); }
std::int64_t DataScopeAliasRow::reccount() const { return current().reccount(); }
bool DataScopeAliasRow::eof() const { return current().eof(); }
bool DataScopeAliasRow::bof() const { return current().bof(); }
bool DataScopeAliasRow::deleted() const { return current().deleted(); }
bool DataScopeAliasRow::found() const { return current().found(); }

const Value &RowViewRow::fieldValue(int index) const
{
    return index < row_.fields().size() ? slots_.read(index, row_) : missingField();
}

int RowViewRow::fieldIndex(const QString &foldedName) const
{
    // A view without a store has no fields, so every name is unknown.
    return row_.store() ? row_.fieldIndex(foldedName) : -1;
}

std::uint64_t RowViewRow::layoutVersion() const
{
    return storeIdentity(row_.store());
}

std::int64_t RowViewRow::reccount() const
{
    return row_.store() ? row_.store()->rowCount() : 0;
}

std::shared_ptr<const RowKeyFunction> exprKey(const Expression &expression, const ExprScope *context)
{
    return std::make_shared<ExprKey>(expression, context);
}

std::shared_ptr<const RowPredicate> exprFilter(const Expression &expression, const ExprScope *context)
{
    return std::make_shared<ExprFilter>(expression, context);
}

}  // namespace tav
