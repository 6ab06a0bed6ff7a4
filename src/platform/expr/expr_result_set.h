#pragma once
// The expression language over result sets: a set's current record or one
// row as the names of an expression, and compiled expressions as the key
// functions of index tags and as filters (RowKeyFunction, RowPredicate).
//
//     auto filter = exprFilter(Expression::compile("osszeg > 1000 AND NOT DELETED()"));
//     set->setFilter(filter);
//     set->index({"nev", exprKey(Expression::compile("UPPER(nev)"))});
//
// Filters and keys evaluate in a scope of their own: the row's fields, the
// row's data scope for `alias.field`, and the variables and objects of the
// context scope given when they are made. Used from one thread at a time.

#include "platform/expr/expr_expression.h"
#include "platform/rows/index_tag.h"
#include "platform/rows/result_set.h"
#include "platform/rows/row_view.h"

#include <memory>
#include <vector>

namespace tav {
class DataScope;
}

namespace tav {

// The values a row source hands out by reference, since the rows of a store
// are packed and read as copies: one slot a field, kept until that field is
// read again.
class FieldSlots {
public:
    const Value &keep(int index, Value value) const;
    const Value &read(int index, const RowView &row) const;

private:
    mutable std::vector<Value> slots_;
};

// The current record of a result set (blank at BOF/EOF); assignments replace fields.
class ResultSetRow : public ExprRowSource {
public:
    explicit ResultSetRow(ResultSet *set = nullptr) : set_(set) {}
    void setSet(ResultSet *set) { set_ = set; }
    ResultSet *set() const { return set_; }

    int fieldIndex(const QString &foldedName) const override;
    const Value &fieldValue(int index) const override;
    QString setFieldValue(int index, const Value &value) override;
    std::uint64_t layoutVersion() const override;
    std::int64_t recno() const override;
    std::int64_t reccount() const override;
    bool eof() const override;
    bool bof() const override;
    bool deleted() const override;
    bool found() const override;

private:
    ResultSet *set_;
    FieldSlots slots_;
};

// The current record of whatever set is open under `alias` in a data scope,
// looked up on every read, so closing or reopening the alias is safe.
class DataScopeAliasRow : public ExprRowSource {
public:
    DataScopeAliasRow(const DataScope &scope, const QString &alias) : scope_(scope), alias_(alias) {}
    int fieldIndex(const QString &foldedName) const override;
    const Value &fieldValue(int index) const override;
    QString setFieldValue(int index, const Value &value) override;
    std::uint64_t layoutVersion() const override;
    std::int64_t recno() const override;
    std::int64_t reccount() const override;
    bool eof() const override;
    bool bof() const override;
    bool deleted() const override;
    bool found() const override;

private:
    ResultSetRow current() const;

    const DataScope &scope_;
    QString alias_;
    FieldSlots slots_;
};

// One row of a store as tags and filters are handed it; read only.
class RowViewRow : public ExprRowSource {
public:
    void setRow(const RowView &row) { row_ = row; }
    int fieldIndex(const QString &foldedName) const override;
    const Value &fieldValue(int index) const override;
    std::uint64_t layoutVersion() const override;
    std::int64_t recno() const override { return row_.recno(); }
    std::int64_t reccount() const override;
    bool eof() const override { return row_.isPhantom(); }
    bool deleted() const override { return row_.isDeleted(); }

private:
    RowView row_;
    FieldSlots slots_;
};

// A compiled expression as a tag key; a failed evaluation gives null.
std::shared_ptr<const RowKeyFunction> exprKey(const Expression &expression, const ExprScope *context = nullptr);
// A compiled expression as a filter: rows where it gives .T. pass; null, .F.
// and failures do not.
std::shared_ptr<const RowPredicate> exprFilter(const Expression &expression, const ExprScope *context = nullptr);

// Makes the stored index tags of table files (key_expression.h) compile their
// key and FOR expressions in this language. Call once at program start; an
// expression that does not compile, or fails on a blank row of the table, is
// refused with the reason.
void installTagExpressionCompiler();

}  // namespace tav
