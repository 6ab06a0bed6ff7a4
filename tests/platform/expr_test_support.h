#pragma once
// Small fixtures for the expression tests: a row of named values and a
// one-call evaluation.

#include "platform/expr/expr_expression.h"

#include <gtest/gtest.h>

#include <QList>
#include <utility>

namespace tav::test {

// One row of named fields, with settable record state.
class ValueRow : public ExprRowSource {
public:
    explicit ValueRow(QList<std::pair<QString, Value>> fields) : fields_(std::move(fields)) {}
    int fieldIndex(const QString &foldedName) const override
    {
        for (int i = 0; i < fields_.size(); ++i)
            if (foldName(fields_[i].first) == foldedName)
                return i;
        return -1;
    }
    const Value &fieldValue(int index) const override { return fields_[index].second; }
    QString setFieldValue(int index, const Value &value) override
    {
        fields_[index].second = value;
        return {};
    }
    std::int64_t recno() const override { return recno_; }
    std::int64_t reccount() const override { return 10; }
    bool eof() const override { return eof_; }
    bool deleted() const override { return true; }

    Value field(const QString &name) const { return fields_[fieldIndex(foldName(name))].second; }
    std::int64_t recno_ = 3;
    bool eof_ = false;

private:
    QList<std::pair<QString, Value>> fields_;
};

// Compiles (as an expression) and evaluates; a syntax error fails the test.
inline EvalResult evalText(const QString &text, ExprScope &scope)
{
    const Expression e = Expression::compile(text);
    EXPECT_TRUE(e.isValid()) << text.toStdString() << ": " << e.error().message().toStdString();
    return e.evaluate(scope);
}

inline EvalResult evalText(const QString &text)
{
    ExprScope scope;
    return evalText(text, scope);
}

// "C:abc", "N:12.5", "L:.T.", "D:2026.01.31", "X:.NULL." : type letter and display text.
inline QString typed(const EvalResult &r)
{
    if (!r.ok())
        return QStringLiteral("ERROR:") + r.error;
    return QString(QChar::fromLatin1(char(r.value.type() == Type::Null ? 'X' : char(r.value.type())))) + u':'
        + r.value.toDisplayString();
}

struct Case {
    const char *text;
    const char *expected;  //!< typed() of the result, or "ERROR:" + the start of the message
};

inline void runCases(std::initializer_list<Case> cases)
{
    for (const Case &c : cases) {
        const QString got = typed(evalText(QString::fromUtf8(c.text)));
        const QString want = QString::fromUtf8(c.expected);
        if (want.startsWith(u"ERROR:"))
            EXPECT_TRUE(got.startsWith(want)) << c.text << " gave " << got.toStdString();
        else
            EXPECT_EQ(got.toStdString(), want.toStdString()) << c.text;
    }
}

}  // namespace tav::test
