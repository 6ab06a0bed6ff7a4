/*
 * Turns the text of a tag's key or FOR expression into a function that can run on rows.
 * makeKeyFunction() and makeTagCondition() copy the installed compiler and hand it the text, or
 * use the built-in side when the matching member is empty. The built-in key parser resolves its
 * terms to columns and returns either a ready single-field key or a lambda that joins texts; the
 * built-in condition side only reports failure. The installed compiler is program-wide state
 * behind one mutex.
 */
#include "platform/rows/key_expression.h"

#include "platform/rows/row_view.h"

#include <QList>
#include <QRegularExpression>
#include <mutex>

namespace tav {
namespace {

using KeyResult = IoResult<std::shared_ptr<const RowKeyFunction>>;
using ConditionResult = IoResult<std::shared_ptr<const RowPredicate>>;

struct Term {
    int column = -1;
    bool upper = false;
};

KeyResult builtinKey(const QString &expression, const FieldList &fields)
{
    // Group 2 is the name inside UPPER( ), group 3 a bare name. The R is optional, so UPPE(nev) is
    // accepted too.
    static const QRegularExpression termPattern(
        QStringLiteral(R"(^\s*(?:(UPPER?)\s*\(\s*(\w+)\s*\)|(\w+))\s*$)"), QRegularExpression::CaseInsensitiveOption);
    const QStringList parts = expression.split(u'+');
    QList<Term> terms;
    for (const QString &part : parts) {
        const auto m = termPattern.match(part);
        const QString name = m.hasMatch() ? (m.captured(2).isEmpty() ? m.captured(3) : m.captured(2)) : QString();
        const int column = fieldIndex(fields, name);
        if (column < 0)
            return KeyResult::failure(QStringLiteral("a kulcskifejezés nem értelmezhető: %1").arg(expression));
        terms.append(Term{column, !m.captured(1).isEmpty()});
    }
    if (terms.size() == 1) {
        const QString &name = fields[terms[0].column].name;
        return terms[0].upper ? upperFieldKey(name) : fieldKey(name);
    }
    // Joining works on texts, so every term's type is checked here, before any row is read. A
    // single term has already returned above and may be of any type.
    for (const Term &t : terms) {
        const Type type = fields[t.column].type;
        if (type != Type::Character && type != Type::Memo)
            return KeyResult::failure(
                QStringLiteral("a kulcskifejezésben csak karakteres mezők fűzhetők össze: %1").arg(expression));
    }
    // Terms are captured by copy with their column numbers, so the key fits only rows with this
    // field order. For UPPER(a)+b, the values "Kis" and "x1" give "KISx1".
    auto concatenated = [terms](const RowView &row) {
        QString key;
        for (const Term &t : terms) {
            const QString text = row.value(t.column).text();
            key += t.upper ? text.toUpper() : text;
        }
        return Value::character(key);
    };
    return KeyResult(keyFunction(concatenated, expression.trimmed()));
}

ConditionResult builtinCondition(const QString &expression, const FieldList &)
{
    return ConditionResult::failure(
        QStringLiteral("a FOR feltétel kiértékeléséhez nincs kifejezés-kiértékelő: %1").arg(expression));
}

std::mutex compilerMutex;
TagExpressionCompiler installed;

// Returns a copy so that the lock is free again before the compiler runs; a compile may then call
// setTagExpressionCompiler() without deadlock.
TagExpressionCompiler current()
{
    std::lock_guard lock(compilerMutex);
    return installed;
}

}  // namespace

void setTagExpressionCompiler(TagExpressionCompiler compiler)
{
    std::lock_guard lock(compilerMutex);
    installed = std::move(compiler);
}

KeyResult makeKeyFunction(const QString &expression, const FieldList &fields)
{
    const TagExpressionCompiler compiler = current();
    return compiler.key ? compiler.key(expression, fields) : builtinKey(expression, fields);
}

ConditionResult makeTagCondition(const QString &expression, const FieldList &fields)
{
    const TagExpressionCompiler compiler = current();
    return compiler.condition ? compiler.condition(expression, fields) : builtinCondition(expression, fields);
}

}  // namespace tav
