/*
 * Gives access by name to two kinds of public variables: typed members of PublicVariables, and
 * variables declared at run time and kept as plain values. A table pairs each listed member's name
 * with functions that read, write and test it, converting through Conv for the member's type.
 * get(), set() and has() look in that table first and then among the declared names, ignoring case
 * and outer blanks. dump() prints the names with their values and masks the secret ones.
 */
#include "platform/state/public_variables.h"

#include <QRegularExpression>
#include <limits>
#include <type_traits>

namespace tav {

namespace {

// Conversion between a member's type and the runtime's values; from()
// gives nullopt when the value does not fit.
template <class T>
struct Conv;

template <>
struct Conv<bool> {
    static Value to(bool v) { return Value::logical(v); }
    // The type must match exactly: a number is not taken as a logical.
    static std::optional<bool> from(const Value &v)
    {
        return v.type() == Type::Logical ? std::optional<bool>(v.toBool()) : std::nullopt;
    }
};

template <>
struct Conv<QString> {
    static Value to(const QString &v) { return Value::character(v); }
    static std::optional<QString> from(const Value &v) { return v.isText() ? std::optional<QString>(v.text()) : std::nullopt; }
};

template <>
struct Conv<Value> {
    static Value to(const Value &v) { return v; }
    static std::optional<Value> from(const Value &v) { return v; }
};

// Whole numbers only: an id or a handle never takes a fraction.
template <class Int>
struct IntConv {
    static Value to(Int v) { return Value::number(static_cast<std::int64_t>(v)); }
    static std::optional<Int> from(const Value &v)
    {
        if (!v.isNumeric())
            return std::nullopt;
        // A Float goes through Decimal so that the whole-number test below serves every numeric
        // type.
        const Decimal d = v.type() == Type::Float ? Decimal::fromDouble(v.toDouble()) : v.toDecimal();
        // A value with a fraction differs from its cut form: 2.0 passes, 2.5 is refused rather
        // than rounded.
        if (d.truncated(0) != d)
            return std::nullopt;
        // The units are held in 128 bits, so the limits can be tested before narrowing: 2147483648
        // is refused for int but accepted for qint64.
        const Int128 units = d.truncated(0).withScale(0).units();
        if (units < std::numeric_limits<Int>::min() || units > std::numeric_limits<Int>::max())
            return std::nullopt;
        return static_cast<Int>(units);
    }
};
template <>
struct Conv<int> : IntConv<int> {};
template <>
struct Conv<qint64> : IntConv<qint64> {};

template <class T>
struct Conv<std::optional<T>> {
    static Value to(const std::optional<T> &v) { return v ? Conv<T>::to(*v) : Value(); }
    // The outer optional says whether the conversion worked, the inner one is the member's new
    // content. On success the inner one is always filled, so set() cannot make such a member empty
    // again.
    static std::optional<std::optional<T>> from(const Value &v)
    {
        auto inner = Conv<T>::from(v);
        return inner ? std::optional<std::optional<T>>(std::move(inner)) : std::nullopt;
    }
};

template <class T>
constexpr bool isOptional = false;
template <class T>
constexpr bool isOptional<std::optional<T>> = true;

struct Member {
    const char *name;
    bool secret;
    Value (*get)(const PublicVariables &);
    bool (*set)(PublicVariables &, const Value &);
    bool (*has)(const PublicVariables &);
};

template <auto M>
constexpr Member member(const char *name, bool secret = false)
{
    using T = std::remove_cvref_t<decltype(std::declval<PublicVariables &>().*M)>;
    // M is a template argument, so the lambdas capture nothing and can convert to the plain
    // function pointers that Member holds.
    return Member{
        name,
        secret,
        [](const PublicVariables &p) { return Conv<T>::to(p.*M); },
        [](PublicVariables &p, const Value &v) {
            // Converted before the assignment, so a refused value leaves the member as it was.
            auto converted = Conv<T>::from(v);
            if (!converted)
                return false;
            p.*M = std::move(*converted);
            return true;
        },
        [](const PublicVariables &p) {
            // An optional member exists for has() and names() only while it holds a value; the
            // others always do.
            if constexpr (isOptional<T>)
                return (p.*M).has_value();
            else
                return true;
        },
    };
}

using P = PublicVariables;
// The order here is the order in names() and dump(). Names must be written in folded form, because
// findMember() folds the name it looks up but not these keys. A true flag makes dump() hide the
// value.
const Member kMembers[] = {
    member<&P::handle>("handle"),
    member<&P::connection_name>("connection_name"),
    member<&P::servertrusted>("servertrusted"),
    member<&P::serverconuser>("serverconuser"),
    member<&P::serverconpass>("serverconpass", true),
    member<&P::serverm>("serverm"),
    member<&P::passwordm>("passwordm", true),
    member<&P::useridm>("useridm"),
    member<&P::fkodnev>("fkodnev"),
    member<&P::fkodjog>("fkodjog"),
    member<&P::user_password>("user_password", true),
    member<&P::prgid>("prgid"),
    member<&P::tpath>("tpath"),
    member<&P::_debug>("_debug"),
    member<&P::helpfile>("helpfile"),
    member<&P::verz>("verz"),
    member<&P::bmpkep>("bmpkep"),
    member<&P::spkep>("spkep"),
    member<&P::inifh>("inifh"),
    member<&P::cegevm>("cegevm"),
    member<&P::cegevmc>("cegevmc"),
    member<&P::rec_ker>("rec_ker"),
    member<&P::_tabla>("_tabla"),
    member<&P::color_read_b>("color_read_b"),
    member<&P::color_read_f>("color_read_f"),
    member<&P::color_write_b>("color_write_b"),
    member<&P::color_write_f>("color_write_f"),
    member<&P::color_aktiv_b>("color_aktiv_b"),
    member<&P::color_aktiv_f>("color_aktiv_f"),
    member<&P::color_fontname>("color_fontname"),
    member<&P::color_fontsize>("color_fontsize"),
    member<&P::color_background>("color_background"),
    member<&P::datapath>("datapath"),
    member<&P::torzspath>("torzspath"),
    member<&P::riportpath>("riportpath"),
    member<&P::fkodm>("fkodm"),
    member<&P::_tools_type>("_tools_type"),
    member<&P::tc_condensed>("tc_condensed"),
    member<&P::tc_noncondensed>("tc_noncondensed"),
};

QString fold(const QString &name)
{
    return name.trimmed().toCaseFolded();
}

const Member *findMember(const QString &name)
{
    // Built on the first call; the stored pointers stay valid because kMembers lives as long as
    // the program.
    static const QHash<QString, const Member *> byName = [] {
        QHash<QString, const Member *> h;
        for (const Member &m : kMembers)
            h.insert(QString::fromLatin1(m.name), &m);
        return h;
    }();
    return byName.value(fold(name), nullptr);
}

bool isValidName(const QString &name)
{
    // Accented letters are allowed, but a digit cannot come first: "ár_2" passes, "2ár" does not.
    static const QRegularExpression pattern(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_]*$"));
    return pattern.match(name).hasMatch();
}

// Declared variables whose names say they hold a password or a secret.
bool looksSecret(const QString &folded)
{
    // Each word is looked for anywhere in the folded name, so "MyPwd2" matches through "pwd"; the
    // words must therefore be in lower case.
    static const char *const kWords[] = {"pass", "pwd", "jelsz", "secret", "titk"};
    for (const char *w : kWords)
        if (folded.contains(QLatin1String(w)))
            return true;
    return false;
}

}  // namespace

Value PublicVariables::get(const QString &name) const
{
    if (const Member *m = findMember(name))
        return m->get(*this);
    const auto it = declared_.constFind(fold(name));
    // An unknown name reads as a default Value, just as an empty optional member does; has()
    // returns false for both.
    return it == declared_.constEnd() ? Value() : it->value;
}

bool PublicVariables::has(const QString &name) const
{
    if (const Member *m = findMember(name))
        return m->has(*this);
    return declared_.contains(fold(name));
}

bool PublicVariables::set(const QString &name, const Value &value)
{
    if (const Member *m = findMember(name))
        return m->set(*this, value);
    const auto it = declared_.find(fold(name));
    // Assigning never creates a variable; declare() must come first. A declared variable then
    // takes a value of any type, unlike a member.
    if (it == declared_.end())
        return false;
    it->value = value;
    return true;
}

bool PublicVariables::declare(const QString &name, const Value &initial)
{
    const QString trimmed = name.trimmed();
    if (!isValidName(trimmed))
        return false;
    const QString key = fold(trimmed);
    // Declaring an existing name succeeds but changes nothing: the current value stays and
    // `initial` is ignored. This also keeps a declared variable from sharing a name with a listed
    // member.
    if (findMember(key) || declared_.contains(key))
        return true;
    // declared_ finds the variable by its folded key and keeps the spelling of the first
    // declaration; declaredOrder_ remembers the sequence. names() reads both, so they must be
    // filled together.
    declared_.insert(key, Declared{trimmed, initial});
    declaredOrder_ << key;
    return true;
}

QStringList PublicVariables::names() const
{
    QStringList out;
    for (const Member &m : kMembers)
        if (m.has(*this))
            out << QString::fromLatin1(m.name);
    for (const QString &key : declaredOrder_)
        out << declared_.value(key).name;
    return out;
}

bool PublicVariables::isSecret(const QString &name)
{
    if (const Member *m = findMember(name))
        return m->secret;
    // Judged by the name alone, so it also answers for names that were never declared.
    return looksSecret(fold(name));
}

QString PublicVariables::dump() const
{
    QString out;
    for (const QString &name : names()) {
        // The secrecy test comes first, so a secret's value is not even read here.
        const QString shown = isSecret(name) ? QStringLiteral("***") : get(name).toDisplayString();
        out += name + QStringLiteral(" = ") + shown + QLatin1Char('\n');
    }
    return out;
}

PublicVariables &publicVariables()
{
    // Built on the first call; every caller shares this one object, so a change is seen
    // everywhere.
    static PublicVariables variables;
    return variables;
}

}  // namespace tav
