#include "foundation/routine_registry.h"

#include "foundation/common_routines.h"
#include "foundation/table_lookups.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/data_scope.h"
#include "platform/expr_builtins.h"

namespace tav {

namespace {

using expr::Args;

// The data session the routines of the language see.
DataScope &dataScopeOf(FunctionContext &)
{
    return *DataScope::global();
}

// Bytes of another code page as the language carries them: read as if they
// were code page 1250, which gives every byte back unchanged when written.
Value byteText(const QByteArray &bytes)
{
    return Value::character(fromCodePage(bytes, CodePage::Cp1250));
}

Value character(FunctionContext &fc, Args a, QString (*routine)(const QString &))
{
    if (expr::anyNull(a))
        return Value();
    const QString *s = expr::textArg(fc, a, 0);
    return s ? Value::character(routine(*s)) : Value();
}

Value date(FunctionContext &fc, Args a, Date (*routine)(const QString &))
{
    if (expr::anyNull(a))
        return Value();
    const QString *s = expr::textArg(fc, a, 0);
    return s ? Value::date(routine(*s)) : Value();
}

Value bytes(FunctionContext &fc, Args a, QByteArray (*routine)(const QString &))
{
    if (expr::anyNull(a))
        return Value();
    const QString *s = expr::textArg(fc, a, 0);
    return s ? byteText(routine(*s)) : Value();
}

// The first day or the last of the month of the argument, of today without one.
Value monthEdge(FunctionContext &fc, Args a, Date (*routine)(Date))
{
    if (a.empty())
        return Value::date(routine(Clock::todayValue()));
    if (expr::anyNull(a))
        return Value();
    const std::optional<Date> d = expr::dateArg(fc, a, 0);
    return d ? Value::date(routine(*d)) : Value();
}

std::optional<int> optionalInt(FunctionContext &fc, Args a, std::size_t i, int fallback)
{
    if (a.size() <= i)
        return fallback;
    const std::optional<std::int64_t> n = expr::intArg(fc, a, i);
    return n ? std::optional<int>(int(std::clamp<std::int64_t>(*n, -1000, 1000))) : std::nullopt;
}

Value fnBetuszam(FunctionContext &fc, Args a)
{
    if (expr::anyNull(a) || !expr::numberArg(fc, a, 0))
        return Value();
    return Value::character(betuszam(a[0].toDecimal()));
}

Value fnPus(FunctionContext &fc, Args a)
{
    if (expr::anyNull(a) || !expr::numberArg(fc, a, 0))
        return Value();
    const std::optional<int> width = optionalInt(fc, a, 1, 11);
    const std::optional<int> decimals = width ? optionalInt(fc, a, 2, 0) : std::nullopt;
    if (!decimals)
        return Value();
    return Value::character(pus(a[0].toDecimal(), *width, std::clamp(*decimals, 0, Decimal::kMaxScale)));
}

Value fnNapos(FunctionContext &fc, Args a)
{
    if (expr::anyNull(a))
        return Value();
    QList<Decimal> bounds;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!expr::numberArg(fc, a, i))
            return Value();
        if (i > 0)
            bounds.append(a[i].toDecimal());
    }
    return Value::character(napos(a[0].toDecimal(), bounds));
}

Value fnUd(FunctionContext &fc, Args a)
{
    if (expr::anyNull(a))
        return Value();
    const std::optional<Date> d = expr::dateArg(fc, a, 0);
    return d ? Value::character(ud(*d)) : Value();
}

Value fnCpconvert2(FunctionContext &fc, Args a)
{
    if (expr::anyNull(a))
        return Value();
    const std::optional<std::int64_t> from = expr::intArg(fc, a, 0);
    const std::optional<std::int64_t> to = from ? expr::intArg(fc, a, 1) : std::nullopt;
    const QString *text = to ? expr::textArg(fc, a, 2) : nullptr;
    if (!text)
        return Value();
    const std::optional<QByteArray> converted = cpconvert2(int(*from), int(*to), toCodePage(*text, CodePage::Cp1250));
    if (!converted) {
        fc.fail(QStringLiteral("ismeretlen kódlap: %1 vagy %2").arg(*from).arg(*to));
        return Value();
    }
    return byteText(*converted);
}

Value fnBruttof(FunctionContext &fc, Args)
{
    const std::optional<Decimal> gross = bruttof(dataScopeOf(fc));
    if (!gross) {
        fc.fail(QStringLiteral("nincs nyitva a szamla tábla (osszeg, szafa)"));
        return Value();
    }
    return Value::number(*gross);
}

Value fnFokNeve(FunctionContext &fc, Args a)
{
    const std::optional<QString> name = fok_neve(dataScopeOf(fc), a[0]);
    if (!name) {
        fc.fail(QStringLiteral("nincs nyitva a sztukor tábla szsz indexszel"));
        return Value();
    }
    return Value::character(*name);
}

// vag() reads the variable `xm` of the code that calls it.
Value fnVag(FunctionContext &fc, Args a)
{
    if (expr::anyNull(a))
        return Value();
    const QString *kodx = expr::textArg(fc, a, 0);
    const std::optional<std::int64_t> h = kodx ? expr::intArg(fc, a, 1) : std::nullopt;
    if (!h)
        return Value();
    const std::optional<Value> xm = fc.scope().variable(foldName(QStringLiteral("xm")));
    if (!xm || !xm->isText()) {
        fc.fail(QStringLiteral("a vag() az xm szöveges változót olvassa, ilyen nincs"));
        return Value();
    }
    return Value::character(vag(xm->text(), *kodx, int(std::clamp<std::int64_t>(*h, 0, 1 << 20))));
}

Value fnIsTag(FunctionContext &fc, Args a)
{
    const QString *tag = a[0].isNull() ? nullptr : expr::textArg(fc, a, 0);
    if (!tag)
        return Value::logical(false);
    const QString *alias = a.size() > 1 && !a[1].isNull() ? expr::textArg(fc, a, 1) : nullptr;
    return Value::logical(IsTag(dataScopeOf(fc), *tag, alias ? *alias : QString()));
}

struct Routine {
    const char *name;
    int minArgs;
    int maxArgs;
    ExprFunction function;
};

}  // namespace

void registerCommonRoutines(FunctionRegistry &registry)
{
    const Routine routines[] = {
        {"betuszam", 1, 1, fnBetuszam},
        {"szback", 1, 1, [](FunctionContext &fc, Args a) { return character(fc, a, szback); }},
        {"szamatal", 1, 1, [](FunctionContext &fc, Args a) { return character(fc, a, szamatal); }},
        {"pus", 1, 3, fnPus},
        {"bruttof", 0, 0, fnBruttof},
        {"cstod", 1, 1, [](FunctionContext &fc, Args a) { return date(fc, a, cstod); }},
        {"ctodd", 1, 1, [](FunctionContext &fc, Args a) { return date(fc, a, ctodd); }},
        {"ctocd", 1, 1, [](FunctionContext &fc, Args a) { return character(fc, a, ctocd); }},
        {"lastday", 0, 1, [](FunctionContext &fc, Args a) { return monthEdge(fc, a, lastday); }},
        {"firstday", 0, 1, [](FunctionContext &fc, Args a) { return monthEdge(fc, a, firstday); }},
        {"ud", 1, 1, fnUd},
        {"napos", 1, 7, fnNapos},
        {"isempty", 1, 1, [](FunctionContext &, Args a) { return Value::logical(isempty(a[0])); }},
        {"wctopc", 1, 1, [](FunctionContext &fc, Args a) { return bytes(fc, a, wctopc); }},
        {"wctopc852", 1, 1, [](FunctionContext &fc, Args a) { return bytes(fc, a, wctopc852); }},
        {"cpconvert2", 3, 3, fnCpconvert2},
        {"UTF8", 1, 1, [](FunctionContext &fc, Args a) { return bytes(fc, a, UTF8); }},
        {"fok_neve", 1, 1, fnFokNeve},
        {"vag", 2, 2, fnVag},
        {"IsTag", 1, 2, fnIsTag},
    };
    for (const Routine &r : routines)
        registry.add(QString::fromUtf8(r.name), r.minArgs, r.maxArgs, r.function);
}

}  // namespace tav
