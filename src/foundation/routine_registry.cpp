/*
 * Makes the library's routines callable by name from expressions. A table in addRoutines() pairs
 * names and argument limits with small wrappers, which read the arguments, call the typed routine
 * and wrap its result in a Value. Where a routine can come back without a result, its wrapper
 * reports an error through the FunctionContext. Wrappers that need tables take their session from
 * dataScopeOf(). The same table serves the common registry and the one for typed expressions, for
 * which addRoutines() leaves out the routines that write tables or open windows.
 */
#include "foundation/routine_registry.h"

#include "foundation/common_routines.h"
#include "foundation/legacy_navigation.h"
#include "foundation/table_lookups.h"
#include "foundation/talloz.h"
#include "foundation/ujkod.h"
#include "platform/state/clock.h"
#include "platform/core/codepage.h"
#include "platform/rows/data_scope.h"
#include "platform/expr/expr_builtins.h"

#include <climits>

namespace tav {

namespace {

using expr::Args;

// The data session the routines work in: the one the expression's names
// come from, else the program's. The expression scope keeps it for reading
// names; the routines called by name act on that same session, as the
// runtime's procedures did.
DataScope &dataScopeOf(FunctionContext &fc)
{
    const DataScope *scope = fc.scope().dataScope();
    return scope ? const_cast<DataScope &>(*scope) : *DataScope::global();
}

// Arguments of the navigation routines: texts, numbers and switches by position.
class NavigationArgs {
public:
    // The first argument that cannot be read clears ok_, and later reads then do nothing, so a
    // wrapper can read its arguments in a row and test ok() once at the end.
    NavigationArgs(FunctionContext &fc, Args a) : fc_(fc), a_(a) {}
    bool ok() const { return ok_; }
    QString text(std::size_t i)
    {
        const QString *s = ok_ ? expr::textArg(fc_, a_, i) : nullptr;
        ok_ = s != nullptr;
        return s ? *s : QString();
    }
    // An argument that may be left out.
    QString text(std::size_t i, const QString &fallback) { return i < a_.size() ? text(i) : fallback; }
    int number(std::size_t i, int fallback = 0)
    {
        // A missing argument gives the fallback and leaves ok_ as it is; a present one that is not
        // an integer clears it.
        if (i >= a_.size() || !ok_)
            return fallback;
        const std::optional<std::int64_t> n = expr::intArg(fc_, a_, i);
        ok_ = n.has_value();
        // 3000000000 becomes INT_MAX, 2147483647, instead of wrapping round.
        return n ? int(std::clamp<std::int64_t>(*n, INT_MIN, INT_MAX)) : fallback;
    }
    bool logical(std::size_t i)
    {
        // There is no check for a missing argument here, so `i` must lie within the routine's
        // minimum count. The message counts from 1: index 6 is reported as argument 7.
        if (ok_ && a_[i].type() != Type::Logical) {
            fc_.fail(QStringLiteral("a(z) %1. argumentum logikai kell legyen").arg(i + 1));
            ok_ = false;
        }
        return ok_ && a_[i].toBool();
    }
    Value result(bool r) const { return ok_ ? Value::logical(r) : Value(); }

private:
    FunctionContext &fc_;
    Args a_;
    bool ok_ = true;
};

Value fnKitette(FunctionContext &fc, Args a)
{
    // A null code gives an empty text without a lookup, while a code that is not text gives an
    // empty Value.
    const QString *code = a[0].isNull() ? nullptr : expr::textArg(fc, a, 0);
    if (!code)
        return a[0].isNull() ? Value::character(QString()) : Value();
    const std::optional<QString> user = kitette(dataScopeOf(fc), *code);
    if (!user) {
        fc.fail(QStringLiteral("a login tábla nem nyitható meg"));
        return Value();
    }
    return Value::character(*user);
}

Value fnSoftseek(FunctionContext &fc, Args a)
{
    // The key goes on as it came, of whatever type, null included.
    return Value::logical(softseek(dataScopeOf(fc), a[0]));
}

Value fnXseek(FunctionContext &fc, Args a)
{
    NavigationArgs n(fc, a);
    const QString dbf = n.text(0), order = n.text(1), result = n.text(3);
    const int remote = n.number(4);
    // ok() is tested before the call because result() would check it only after xseek() had
    // already run. The key a[2] is passed on unconverted.
    return n.ok() ? n.result(xseek(dataScopeOf(fc), dbf, order, a[2], result, remote)) : Value();
}

Value fnXskip(FunctionContext &fc, Args a)
{
    NavigationArgs n(fc, a);
    const QString dbf = n.text(0), order = n.text(1), findOrder = n.text(2);
    // The key at index 3 is not read here but handed over below as a raw Value; the last argument,
    // `remote`, may be left out and is then 0.
    const int skip = n.number(4, 1);
    const QString result = n.text(5);
    const bool message = n.logical(6);
    const int remote = n.number(7);
    return n.ok() ? n.result(xskip(dataScopeOf(fc), dbf, order, findOrder, a[3], skip, result, message, remote)) : Value();
}

Value fnXseekSelect(FunctionContext &fc, Args a)
{
    NavigationArgs n(fc, a);
    const QString dbf = n.text(0), order = n.text(1), find = n.text(2), result = n.text(3);
    // Without a fifth argument the condition is one that holds for every row.
    const QString condition = n.text(4, QStringLiteral("1=1"));
    const int remote = n.number(5);
    return n.ok() ? n.result(xseek_select(dataScopeOf(fc), dbf, order, find, result, condition, remote)) : Value();
}

Value fnSeekFill(FunctionContext &fc, Args a)
{
    NavigationArgs n(fc, a);
    const QString dbf = n.text(0), order = n.text(1), give = n.text(2), result = n.text(3), find = n.text(4),
                  field = n.text(5);
    return n.ok() ? n.result(seek_fill(dataScopeOf(fc), dbf, order, give, result, find, field)) : Value();
}

Value fnDbfTodbf(FunctionContext &fc, Args a)
{
    NavigationArgs n(fc, a);
    const QString search = n.text(0), result = n.text(1);
    const bool recreate = n.logical(2);
    const QString map = n.text(3);
    return n.ok() ? n.result(dbf_todbf(dataScopeOf(fc), search, result, recreate, map)) : Value();
}

// Bytes of another code page as the language carries them: read as if they
// were code page 1250, which gives every byte back unchanged when written.
Value byteText(const QByteArray &bytes)
{
    return Value::character(fromCodePage(bytes, CodePage::Cp1250));
}

Value character(FunctionContext &fc, Args a, QString (*routine)(const QString &))
{
    // Null is sorted out before the text check, so a null argument gives an empty Value and the
    // routine is not called.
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
    // An absent argument gives the fallback, an unreadable one no value. The clamp keeps the
    // number within int: 5000 becomes 1000, -5000 becomes -1000.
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
    // A failed width leaves `decimals` empty as well, so the one test below covers both and *width
    // can be read.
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
        // Argument 0 is the number itself; the others, six at the most by the registered limit,
        // become the bounds in the order given.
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
    // Each argument is read only if the one before it was good, so the test of `text` stands for
    // all three.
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
    // A missing result becomes an error, so that it cannot be taken for a gross of 0.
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
    // The name is folded before the lookup, and the variable has to hold text; anything else is an
    // error instead of a default.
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
    // A null or non-text tag answers false rather than giving an empty Value, so the result can be
    // used directly in a condition.
    if (!tag)
        return Value::logical(false);
    const QString *alias = a.size() > 1 && !a[1].isNull() ? expr::textArg(fc, a, 1) : nullptr;
    return Value::logical(IsTag(dataScopeOf(fc), *tag, alias ? *alias : QString()));
}

// One row of the table in addRoutines(). The wrappers index their required arguments without
// looking at the count, so lowering minArgs calls for a check in the wrapper.
struct Routine {
    const char *name;
    int minArgs;
    int maxArgs;
    ExprFunction function;
};

// Routines that write tables or open a window: never reached from a text a user typed.
bool touchesTablesOrWindows(const char *name)
{
    // The comparison is case-sensitive and works on the spelling in the routines table; a new
    // routine that writes tables has to be named here too, or addRoutines() offers it to typed
    // expressions.
    for (const char *own : {"xseek_select", "seek_fill", "dbf_todbf", "talloz"})
        if (qstrcmp(name, own) == 0)
            return true;
    return false;
}

void addRoutines(FunctionRegistry &registry, bool userTyped)
{
    // The lambdas tie a plain routine to a shared adapter such as character(), date() or bytes(),
    // which does the null and type checks for it.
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
        {"kitette", 1, 1, fnKitette},
        {"softseek", 1, 1, fnSoftseek},
        {"xseek", 4, 5, fnXseek},
        {"xskip", 7, 8, fnXskip},
        {"xseek_select", 4, 6, fnXseekSelect},
        {"seek_fill", 6, 6, fnSeekFill},
        {"dbf_todbf", 4, 4, fnDbfTodbf},
        {"talloz", 0, 0, [](FunctionContext &fc, Args) { return Value::logical(talloz(dataScopeOf(fc))); }},
    };
    for (const Routine &r : routines)
        if (!userTyped || !touchesTablesOrWindows(r.name))
            registry.add(QString::fromUtf8(r.name), r.minArgs, r.maxArgs, r.function);
    // Added to both registries, whatever `userTyped` says.
    registerUjkod(registry);
}

}  // namespace

void registerCommonRoutines(FunctionRegistry &registry)
{
    addRoutines(registry, false);
}

const FunctionRegistry &userExpressionRegistry()
{
    // Built at the first call and kept to the end of the program, so the returned reference stays
    // valid and later calls get the same registry.
    static const FunctionRegistry registry = [] {
        FunctionRegistry r = FunctionRegistry::standard();
        addRoutines(r, true);
        return r;
    }();
    return registry;
}

}  // namespace tav
