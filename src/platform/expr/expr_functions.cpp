// The standard library table, the argument helpers, and the functions of
// logic, comparison, numbers and record state.

#include "platform/expr/expr_builtins.h"

#include "platform/expr/expr_ops.h"

#include <cmath>

namespace tav {

namespace {

// One row of the table below. The functions read their required arguments without looking at
// a.size(), so minArgs must cover each index that the function does not guard itself.
struct Builtin {
    const char *name;
    int minArgs;
    int maxArgs;
    Value (*function)(FunctionContext &, expr::Args);
    // Optional second form of the function; only UPPER and LOWER supply one, the other rows
    // register null.
    ExprFunctionInto into = nullptr;
};

constexpr int kAny = FunctionEntry::kAnyArgs;

// IIF is not here: the parser makes it a node of its own, so that only the
// chosen branch runs.
const Builtin kBuiltins[] = {
    {"EMPTY", 1, 1, expr::fnEmpty},
    {"ISNULL", 1, 1, expr::fnIsNull},
    {"NVL", 2, 2, expr::fnNvl},
    {"VARTYPE", 1, 2, expr::fnVarType},
    {"TYPE", 1, 1, expr::fnType},
    {"BETWEEN", 3, 3, expr::fnBetween},
    {"INLIST", 2, kAny, expr::fnInList},
    {"MAX", 2, kAny, expr::fnMax},
    {"MIN", 2, kAny, expr::fnMin},
    {"ROUND", 2, 2, expr::fnRound},
    {"INT", 1, 1, expr::fnInt},
    {"ABS", 1, 1, expr::fnAbs},
    {"MOD", 2, 2, expr::fnMod},
    {"CEILING", 1, 1, expr::fnCeiling},
    {"FLOOR", 1, 1, expr::fnFloor},
    {"RECNO", 0, 1, expr::fnRecno},
    {"RECCOUNT", 0, 1, expr::fnRecCount},
    {"EOF", 0, 1, expr::fnEof},
    {"BOF", 0, 1, expr::fnBof},
    {"DELETED", 0, 1, expr::fnDeleted},
    {"FOUND", 0, 1, expr::fnFound},
    {"EVALUATE", 1, 1, expr::fnEvaluate},
    {"ALLTRIM", 1, 1, expr::fnAllTrim},
    {"LTRIM", 1, 1, expr::fnLTrim},
    {"RTRIM", 1, 1, expr::fnRTrim},
    {"TRIM", 1, 1, expr::fnRTrim},
    {"UPPER", 1, 1, expr::fnUpper, expr::fnUpperInto},
    {"LOWER", 1, 1, expr::fnLower, expr::fnLowerInto},
    {"LEFT", 2, 2, expr::fnLeft},
    {"RIGHT", 2, 2, expr::fnRight},
    {"SUBSTR", 2, 3, expr::fnSubstr},
    {"LEN", 1, 1, expr::fnLen},
    {"AT", 2, 3, expr::fnAt},
    {"ATC", 2, 3, expr::fnAtc},
    {"OCCURS", 2, 2, expr::fnOccurs},
    {"STRTRAN", 2, 6, expr::fnStrTran},
    {"CHRTRAN", 3, 3, expr::fnChrTran},
    {"PADL", 2, 3, expr::fnPadL},
    {"PADR", 2, 3, expr::fnPadR},
    {"PADC", 2, 3, expr::fnPadC},
    {"SPACE", 1, 1, expr::fnSpace},
    {"REPLICATE", 2, 2, expr::fnReplicate},
    {"CHR", 1, 1, expr::fnChr},
    {"ASC", 1, 1, expr::fnAsc},
    {"STR", 1, 3, expr::fnStr},
    {"VAL", 1, 1, expr::fnVal},
    {"TRANSFORM", 1, 2, expr::fnTransform},
    {"DATE", 0, 3, expr::fnDate},
    {"DATETIME", 0, 6, expr::fnDateTime},
    {"TIME", 0, 1, expr::fnTime},
    {"CTOD", 1, 1, expr::fnCtod},
    {"DTOC", 1, 2, expr::fnDtoc},
    {"DTOS", 1, 1, expr::fnDtos},
    {"CTOT", 1, 1, expr::fnCtot},
    {"TTOC", 1, 2, expr::fnTtoc},
    {"TTOD", 1, 1, expr::fnTtod},
    {"DTOT", 1, 1, expr::fnDtot},
    {"YEAR", 1, 1, expr::fnYear},
    {"MONTH", 1, 1, expr::fnMonth},
    {"DAY", 1, 1, expr::fnDay},
    {"DOW", 1, 2, expr::fnDow},
    {"GOMONTH", 2, 2, expr::fnGoMonth},
};

}  // namespace

void addStandardFunctions(FunctionRegistry &registry)
{
    for (const Builtin &b : kBuiltins)
        registry.add(QString::fromLatin1(b.name), b.minArgs, b.maxArgs, b.function, b.into);
}

namespace expr {

namespace {

// `i` counts from 0, the message from 1. The letter shown is the Type's own character, without the
// merging that typeCode() does.
QString argTypeError(std::size_t i, const QString &wanted, const Value &got)
{
    return QStringLiteral("a(z) %1. argumentum típusa hibás: %2 kell (%3)")
        .arg(i + 1)
        .arg(wanted)
        .arg(QChar::fromLatin1(char(got.type())));
}

// Type letter as VARTYPE() and TYPE() give it.
QChar typeCode(const Value &v, bool memoApart)
{
    // Float and Integer share the letter N with other numbers. Memo is M for TYPE() but C for
    // VARTYPE(), which passes memoApart as false. Types without a case of their own show their
    // enum character.
    switch (v.type()) {
    case Type::Null: return u'X';
    case Type::Memo: return memoApart ? u'M' : u'C';
    case Type::Float:
    case Type::Integer: return u'N';
    case Type::Blob: return u'Q';
    default: return QChar::fromLatin1(char(v.type()));
    }
}

// Shared by MAX and MIN: `keep` is the ordering that lets a later argument replace the best so
// far. Equal values do not replace it, so the first of them is returned, with its own type. One
// null anywhere makes the result null.
Value foldValues(FunctionContext &fc, Args a, Ordering keep)
{
    if (anyNull(a))
        return Value();
    std::size_t best = 0;
    for (std::size_t i = 1; i < a.size(); ++i) {
        QString error;
        if (order(a[i], a[best], error) == keep)
            best = i;
        // Checked after each comparison, so the first pair that cannot be ordered ends the search
        // with that error.
        if (!error.isEmpty()) {
            fc.fail(error);
            return Value();
        }
    }
    return a[best];
}

bool numeric(FunctionContext &fc, Args a)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!numberArg(fc, a, i))
            return false;
    return true;
}

// INT, CEILING, FLOOR: `mode` -1 floor, 0 toward zero, 1 ceiling.
Value wholePart(FunctionContext &fc, Args a, int mode)
{
    if (anyNull(a))
        return Value();
    if (!numeric(fc, a))
        return Value();
    if (a[0].type() == Type::Float) {
        const double d = a[0].toDouble();
        QString error;
        const Value r = checkedFloat(mode < 0 ? std::floor(d) : mode > 0 ? std::ceil(d) : std::trunc(d), error);
        if (!error.isEmpty())
            fc.fail(error);
        return r;
    }
    const Decimal d = decimalOf(a[0]);
    Decimal t = d.truncated(0);
    // truncated() cuts toward zero, so a step is needed only when something was cut off and the
    // direction points away from zero. FLOOR(-2.5) cuts to -2 and adds -1, giving -3;
    // CEILING(-2.5) stays at -2; CEILING(2.5) cuts to 2 and becomes 3.
    if (t != d && mode != 0 && (mode > 0) != d.isNegative())
        t = t + Decimal::fromInt(mode);
    return Value::number(t);
}

// Without an argument this is the current source, which may be null while `ok` stays true. Callers
// must therefore test `ok`, not the pointer: a null with `ok` false means that the error has
// already been set.
ExprRowSource *sourceArg(FunctionContext &fc, Args a, bool &ok)
{
    ok = true;
    if (a.empty())
        return fc.scope().current();
    const auto alias = textArg(fc, a, 0);
    if (!alias) {
        ok = false;
        return nullptr;
    }
    // Trimmed and folded before the lookup; the error message keeps the spelling the caller used.
    ExprRowSource *source = fc.scope().alias(foldName(alias->trimmed()));
    if (!source) {
        fc.fail(QStringLiteral("ismeretlen alias: %1").arg(alias->trimmed()));
        ok = false;
    }
    return source;
}

// Runs `read` on the chosen source. `read` must accept a null pointer, because having no current
// source is not an error: RECNO() and RECCOUNT() then give 0 and the logical functions .F.
template <class Read>
Value recordState(FunctionContext &fc, Args a, Read read)
{
    bool ok = false;
    ExprRowSource *source = sourceArg(fc, a, ok);
    return ok ? read(source) : Value();
}

}  // namespace

// Functions that let null through ask this before the type helpers, which would set an error for a
// value of the wrong type. An empty list gives false.
bool anyNull(Args a)
{
    return std::any_of(a.begin(), a.end(), [](const Value &v) { return v.isNull(); });
}

// The pointer refers to the text inside the argument, so it is valid only as long as the argument
// list. On null the error is already set and the caller just returns; nothing is converted to
// text.
const QString *textArg(FunctionContext &fc, Args a, std::size_t i)
{
    if (!a[i].isText()) {
        fc.fail(argTypeError(i, QStringLiteral("szöveg"), a[i]));
        return nullptr;
    }
    return &a[i].text();
}

bool numberArg(FunctionContext &fc, Args a, std::size_t i)
{
    if (!a[i].isNumeric()) {
        fc.fail(argTypeError(i, QStringLiteral("szám"), a[i]));
        return false;
    }
    return true;
}

// Drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2. Results lie within plus or minus
// 1e12, which is more than an int holds, so callers have to clamp before narrowing.
std::optional<std::int64_t> intArg(FunctionContext &fc, Args a, std::size_t i)
{
    if (!numberArg(fc, a, i))
        return std::nullopt;
    // Counts beyond any text length behave alike; keep them in a safe range.
    constexpr double kLimit = 1e12;
    const double d = a[i].type() == Type::Float ? a[i].toDouble() : decimalOf(a[i]).toDouble();
    // Converting an infinity or NaN to an integer is undefined, so both are settled here; NaN
    // fails the comparison and takes the negative limit.
    if (!std::isfinite(d))
        return d > 0 ? std::int64_t(kLimit) : -std::int64_t(kLimit);
    return std::int64_t(std::clamp(std::trunc(d), -kLimit, kLimit));
}

// A DateTime gives its date part and loses the time. Text is not parsed as a date but reported as
// a type error.
std::optional<Date> dateArg(FunctionContext &fc, Args a, std::size_t i)
{
    if (a[i].type() == Type::Date)
        return a[i].toDate();
    if (a[i].type() == Type::DateTime)
        return a[i].toDateTime().date();
    fc.fail(argTypeError(i, QStringLiteral("dátum"), a[i]));
    return std::nullopt;
}

// The caller works out the length beforehand, and `make` runs only if it is within kMaxText, so an
// oversized text is refused before it is built. The length must match what `make` returns, as the
// result is not measured again.
Value textResult(FunctionContext &fc, qsizetype length, const std::function<QString()> &make)
{
    if (length > kMaxText) {
        fc.fail(QStringLiteral("túl hosszú szöveg"));
        return Value();
    }
    return Value::character(make());
}

Value fnEmpty(FunctionContext &, Args a) { return Value::logical(a[0].isEmpty()); }
Value fnIsNull(FunctionContext &, Args a) { return Value::logical(a[0].isNull()); }
// Both arguments are already evaluated at this point, unlike the branches of IIF.
Value fnNvl(FunctionContext &, Args a) { return a[0].isNull() ? a[1] : a[0]; }

Value fnVarType(FunctionContext &, Args a)
{
    return Value::character(QString(typeCode(a[0], false)));
}

// The argument is the text of an expression, which is really evaluated, including any calls in it.
// A failure inside is not passed on with fc.fail() but answered with "U", so TYPE() can probe
// names that may not exist.
Value fnType(FunctionContext &fc, Args a)
{
    const auto text = textArg(fc, a, 0);
    if (!text)
        return Value();
    const EvalResult r = fc.evaluate(*text);
    return Value::character(r.ok() ? QString(typeCode(r.value, true)) : QStringLiteral("U"));
}

Value fnBetween(FunctionContext &fc, Args a)
{
    if (anyNull(a))
        return Value();
    QString error;
    const bool low = comparisonTruth(BinaryOp::GreaterEqual, a[0], a[1], error) == 1;
    // The upper bound is compared even when the lower one already failed, so an upper bound of an
    // unsuitable type is reported whatever the value. Both bounds are inclusive: BETWEEN(5, 1, 5)
    // is true.
    const bool high = error.isEmpty() && comparisonTruth(BinaryOp::LessEqual, a[0], a[2], error) == 1;
    if (!error.isEmpty()) {
        fc.fail(error);
        return Value();
    }
    return Value::logical(low && high);
}

// A match wins over a null in the list, but without a match a null leaves the answer unknown.
// INLIST(2, NULL, 2) is true, INLIST(3, NULL, 2) is null and INLIST(3, 1, 2) is false.
Value fnInList(FunctionContext &fc, Args a)
{
    if (a[0].isNull())
        return Value();
    bool sawNull = false;
    for (std::size_t i = 1; i < a.size(); ++i) {
        if (a[i].isNull()) {
            sawNull = true;
            continue;
        }
        QString error;
        const bool equal = looseEquals(a[0], a[i], error);
        if (!error.isEmpty()) {
            fc.fail(error);
            return Value();
        }
        // Returning here leaves the later arguments uncompared, so a type mismatch after the match
        // raises no error.
        if (equal)
            return Value::logical(true);
    }
    return sawNull ? Value() : Value::logical(false);
}

Value fnMax(FunctionContext &fc, Args a) { return foldValues(fc, a, Ordering::Greater); }
Value fnMin(FunctionContext &fc, Args a) { return foldValues(fc, a, Ordering::Less); }

Value fnRound(FunctionContext &fc, Args a)
{
    if (anyNull(a))
        return Value();
    const auto places = intArg(fc, a, 1);
    if (!places || !numberArg(fc, a, 0))
        return Value();
    // Negative places round to the left of the point: -2 turns 1234 into 1200. The clamp also
    // makes the narrowing to int lossless.
    const int d = int(std::clamp<std::int64_t>(*places, -18, Decimal::kMaxScale));
    if (a[0].type() == Type::Float) {
        // Through the decimal text, so 2.675 rounds as it reads.
        const double v = a[0].toDouble();
        // As in fixedText(), magnitudes from 1e20 up do not go through Decimal; the value comes
        // back unchanged.
        if (std::fabs(v) >= 1e20)
            return a[0];
        return Value::floating(Decimal::fromDouble(v, 15).rounded(d).toDouble());
    }
    const Decimal r = decimalOf(a[0]).rounded(d);
    // Currency stays currency; the other exact types come back as plain numbers.
    return a[0].type() == Type::Currency ? Value::currency(r) : Value::number(r);
}

Value fnInt(FunctionContext &fc, Args a) { return wholePart(fc, a, 0); }
Value fnCeiling(FunctionContext &fc, Args a) { return wholePart(fc, a, 1); }
Value fnFloor(FunctionContext &fc, Args a) { return wholePart(fc, a, -1); }

Value fnAbs(FunctionContext &fc, Args a)
{
    if (anyNull(a) || !numberArg(fc, a, 0))
        return Value();
    QString error;
    // Only negative values go through negate(); zero and positive ones are returned as they came,
    // type included.
    const Value r = (a[0].type() == Type::Float ? a[0].toDouble() < 0 : decimalOf(a[0]).isNegative()) ? negate(a[0], error) : a[0];
    return r;
}

Value fnMod(FunctionContext &fc, Args a)
{
    if (anyNull(a))
        return Value();
    // Checked before binary() so that a wrong type is reported with its argument position.
    if (!numeric(fc, a))
        return Value();
    QString error;
    // Uses the same code as the language's modulo operator, so the sign of the result and a zero
    // divisor are handled alike in both.
    const Value r = binary(BinaryOp::Modulo, a[0], a[1], error);
    if (!error.isEmpty())
        fc.fail(error);
    return r;
}

Value fnRecno(FunctionContext &fc, Args a)
{
    return recordState(fc, a, [](ExprRowSource *s) { return Value::number(s ? s->recno() : 0); });
}

Value fnRecCount(FunctionContext &fc, Args a)
{
    return recordState(fc, a, [](ExprRowSource *s) { return Value::number(s ? s->reccount() : 0); });
}

Value fnEof(FunctionContext &fc, Args a)
{
    return recordState(fc, a, [](ExprRowSource *s) { return Value::logical(s && s->eof()); });
}

Value fnBof(FunctionContext &fc, Args a)
{
    return recordState(fc, a, [](ExprRowSource *s) { return Value::logical(s && s->bof()); });
}

Value fnDeleted(FunctionContext &fc, Args a)
{
    return recordState(fc, a, [](ExprRowSource *s) { return Value::logical(s && s->deleted()); });
}

Value fnFound(FunctionContext &fc, Args a)
{
    return recordState(fc, a, [](ExprRowSource *s) { return Value::logical(s && s->found()); });
}

// The counterpart of fnType(): a failure inside the evaluated text becomes a failure of this call,
// with the inner message kept. The argument must be text; a null is reported as a type error
// rather than returned as null.
Value fnEvaluate(FunctionContext &fc, Args a)
{
    const auto text = textArg(fc, a, 0);
    if (!text)
        return Value();
    EvalResult r = fc.evaluate(*text);
    if (!r.ok())
        fc.fail(r.error);
    return r.value;
}

}  // namespace expr
}  // namespace tav
