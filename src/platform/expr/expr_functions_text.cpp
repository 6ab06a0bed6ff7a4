// Text functions. Positions are 1-based as the language counts them; a
// position or length out of range gives the empty text rather than an error.

#include "platform/expr/expr_builtins.h"

#include "platform/core/codepage.h"
#include "platform/expr/expr_ops.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace tav::expr {

namespace {

// Runs `body` with the first argument as text; null in, null out.
template <class Body>
Value withText(FunctionContext &fc, Args a, Body body)
{
    if (anyNull(a))
        return Value();
    const auto s = textArg(fc, a, 0);
    return s ? body(*s) : Value();
}

// The case of every character below U+0180 (ASCII, Latin-1 and the
// Hungarian long umlauts), looked up instead of asked of Unicode's tables.
constexpr char16_t kCaseTableSize = 0x180;

template <bool Upper>
const std::array<char16_t, kCaseTableSize> &caseTable()
{
    static const std::array<char16_t, kCaseTableSize> table = [] {
        std::array<char16_t, kCaseTableSize> t{};
        for (char16_t c = 0; c < kCaseTableSize; ++c)
            t[c] = char16_t(Upper ? QChar::toUpper(char32_t(c)) : QChar::toLower(char32_t(c)));
        return t;
    }();
    return table;
}

// Letter case of ASCII in one branch-free pass the compiler vectorizes (the
// pointers do not overlap); other characters are left as they are.
template <bool Upper>
void changeAsciiCase(const char16_t *__restrict in, qsizetype n, char16_t *__restrict out)
{
    constexpr char16_t from = Upper ? u'a' : u'A';
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i];
        out[i] = char16_t(c - from) < 26 ? char16_t(Upper ? c - 32 : c + 32) : c;
    }
}

// Letter case one character at a time (the simple case mapping: 'ß' stays
// 'ß', as the code-page runtime kept it); also fast, filters call it per row:
// ASCII first, then the runs of eight characters that hold any other
// character again through the table (the last run may overlap the one before).
// False for a text with surrogate pairs, which only Unicode's own mapping handles.
template <bool Upper>
bool changeCase(const char16_t *in, qsizetype n, char16_t *out)
{
    constexpr qsizetype kRun = 8;
    const std::array<char16_t, kCaseTableSize> &table = caseTable<Upper>();
    changeAsciiCase<Upper>(in, n, out);
    for (qsizetype i = 0; i < n; i += kRun) {
        const qsizetype at = n < kRun ? i : std::min(i, n - kRun);
        const qsizetype end = std::min(at + kRun, n);
        std::uint64_t words[2] = {0, 0};
        std::memcpy(words, in + at, std::size_t(end - at) * sizeof(char16_t));
        if (((words[0] | words[1]) & 0xFF80FF80FF80FF80u) == 0)
            continue;
        for (qsizetype k = at; k < end; ++k) {
            const char16_t c = in[k];
            if (c < 0x80)
                continue;
            if (c < kCaseTableSize)
                out[k] = table[c];
            else if (QChar::isSurrogate(c))
                return false;
            else
                out[k] = char16_t(Upper ? QChar::toUpper(char32_t(c)) : QChar::toLower(char32_t(c)));
        }
    }
    return true;
}

template <bool Upper>
void changeCaseInto(FunctionContext &fc, Args a, Value &result)
{
    const QString *s = anyNull(a) ? nullptr : textArg(fc, a, 0);
    if (!s) {
        result = Value();
        return;
    }
    char16_t *out = result.rewriteText(Type::Character, s->size());
    if (!changeCase<Upper>(reinterpret_cast<const char16_t *>(s->constData()), s->size(), out))
        result = Value::character(Upper ? s->toUpper() : s->toLower());
}

QString trimLeft(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    return s.mid(i);
}

// Position (1-based) of the n-th occurrence of `needle`, 0 when none.
// Occurrences do not overlap (as STRTRAN finds them), which also keeps the
// search linear on repetitive text.
qsizetype nthOccurrence(const QString &needle, const QString &hay, std::int64_t n, Qt::CaseSensitivity cs)
{
    if (needle.isEmpty() || n < 1)
        return 0;
    qsizetype from = 0;
    for (std::int64_t k = 1;; ++k) {
        const qsizetype at = hay.indexOf(needle, from, cs);
        if (at < 0)
            return 0;
        if (k == n)
            return at + 1;
        from = at + needle.size();
    }
}

Value at(FunctionContext &fc, Args a, Qt::CaseSensitivity cs)
{
    if (anyNull(a))
        return Value();
    const auto needle = textArg(fc, a, 0);
    const auto hay = needle ? textArg(fc, a, 1) : nullptr;
    const auto n = a.size() > 2 && hay ? intArg(fc, a, 2) : std::optional<std::int64_t>(1);
    if (!needle || !hay || !n)
        return Value();
    return Value::number(std::int64_t(nthOccurrence(*needle, *hay, *n, cs)));
}

// Non-text values are padded as they print (numbers plain, dates 'yyyy.mm.dd').
Value pad(FunctionContext &fc, Args a, int where)  // -1 left, 0 centre, 1 right
{
    if (anyNull(a))
        return Value();
    const QString s = a[0].isText() ? a[0].text() : a[0].toDisplayString();
    const auto width = intArg(fc, a, 1);
    static const QString blank = QStringLiteral(" ");
    const QString *fill = a.size() > 2 ? textArg(fc, a, 2) : &blank;
    if (!width || !fill)
        return Value();
    const qsizetype w = qsizetype(std::max<std::int64_t>(*width, 0));
    if (s.size() >= w)
        return Value::character(s.left(w));
    const QChar f = fill->isEmpty() ? QChar(u' ') : fill->front();
    return textResult(fc, w, [&] {
        const qsizetype missing = w - s.size();
        const qsizetype before = where < 0 ? missing : where > 0 ? 0 : missing / 2;
        return QString(before, f) + s + QString(missing - before, f);
    });
}

}  // namespace

Value fnAllTrim(FunctionContext &fc, Args a)
{
    return withText(fc, a, [](const QString &s) { return Value::character(trimLeft(text::rtrim(s))); });
}

Value fnLTrim(FunctionContext &fc, Args a)
{
    return withText(fc, a, [](const QString &s) { return Value::character(trimLeft(s)); });
}

Value fnRTrim(FunctionContext &fc, Args a)
{
    return withText(fc, a, [](const QString &s) { return Value::character(text::rtrim(s)); });
}

void fnUpperInto(FunctionContext &fc, Args a, Value &result)
{
    changeCaseInto<true>(fc, a, result);
}

void fnLowerInto(FunctionContext &fc, Args a, Value &result)
{
    changeCaseInto<false>(fc, a, result);
}

Value fnUpper(FunctionContext &fc, Args a)
{
    Value result;
    fnUpperInto(fc, a, result);
    return result;
}

Value fnLower(FunctionContext &fc, Args a)
{
    Value result;
    fnLowerInto(fc, a, result);
    return result;
}

Value fnLeft(FunctionContext &fc, Args a)
{
    return withText(fc, a, [&](const QString &s) {
        const auto n = intArg(fc, a, 1);
        return n ? Value::character(s.left(qsizetype(std::max<std::int64_t>(*n, 0)))) : Value();
    });
}

Value fnRight(FunctionContext &fc, Args a)
{
    return withText(fc, a, [&](const QString &s) {
        const auto n = intArg(fc, a, 1);
        return n ? Value::character(s.right(qsizetype(std::max<std::int64_t>(*n, 0)))) : Value();
    });
}

Value fnSubstr(FunctionContext &fc, Args a)
{
    return withText(fc, a, [&](const QString &s) {
        const auto start = intArg(fc, a, 1);
        const auto length = a.size() > 2 && start ? intArg(fc, a, 2) : std::optional<std::int64_t>(s.size());
        if (!start || !length)
            return Value();
        if (*start < 1 || *start > s.size() || *length <= 0)
            return Value::character(QString());
        return Value::character(s.mid(qsizetype(*start - 1), qsizetype(std::min<std::int64_t>(*length, s.size()))));
    });
}

Value fnLen(FunctionContext &fc, Args a)
{
    return withText(fc, a, [](const QString &s) { return Value::number(std::int64_t(s.size())); });
}

Value fnAt(FunctionContext &fc, Args a) { return at(fc, a, Qt::CaseSensitive); }
Value fnAtc(FunctionContext &fc, Args a) { return at(fc, a, Qt::CaseInsensitive); }

Value fnOccurs(FunctionContext &fc, Args a)
{
    if (anyNull(a))
        return Value();
    const auto needle = textArg(fc, a, 0);
    const auto hay = needle ? textArg(fc, a, 1) : nullptr;
    if (!needle || !hay)
        return Value();
    std::int64_t count = 0;
    if (!needle->isEmpty())
        for (qsizetype at = hay->indexOf(*needle); at >= 0; at = hay->indexOf(*needle, at + needle->size()))
            ++count;
    return Value::number(count);
}

// STRTRAN(text, find [, replacement [, first occurrence [, how many [, flags]]]]);
// flags 1 finds without regard to case.
Value fnStrTran(FunctionContext &fc, Args a)
{
    if (anyNull(a))
        return Value();
    const auto s = textArg(fc, a, 0);
    const auto find = s ? textArg(fc, a, 1) : nullptr;
    static const QString nothing;
    const QString *repl = a.size() > 2 && find ? textArg(fc, a, 2) : &nothing;
    const auto first = a.size() > 3 && repl ? intArg(fc, a, 3) : std::optional<std::int64_t>(1);
    const auto count = a.size() > 4 && first ? intArg(fc, a, 4) : std::optional<std::int64_t>(-1);
    const auto flags = a.size() > 5 && count ? intArg(fc, a, 5) : std::optional<std::int64_t>(0);
    if (!s || !find || !repl || !first || !count || !flags)
        return Value();
    if (find->isEmpty())
        return Value::character(*s);
    const Qt::CaseSensitivity cs = (*flags & 1) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString out;
    qsizetype from = 0;
    std::int64_t seen = 0, replaced = 0;
    for (qsizetype hit = s->indexOf(*find, 0, cs); hit >= 0; hit = s->indexOf(*find, hit + find->size(), cs)) {
        ++seen;
        if (seen < *first)
            continue;
        if (*count >= 0 && replaced >= *count)
            break;
        if (out.size() + (hit - from) + repl->size() > kMaxText) {
            fc.fail(QStringLiteral("túl hosszú szöveg"));
            return Value();
        }
        out += QStringView(*s).mid(from, hit - from);
        out += *repl;
        from = hit + find->size();
        ++replaced;
    }
    return textResult(fc, out.size() + s->size() - from, [&] { return out + s->mid(from); });
}

Value fnChrTran(FunctionContext &fc, Args a)
{
    if (anyNull(a))
        return Value();
    const auto s = textArg(fc, a, 0);
    const auto from = s ? textArg(fc, a, 1) : nullptr;
    const auto to = from ? textArg(fc, a, 2) : nullptr;
    if (!s || !from || !to)
        return Value();
    QString out;
    out.reserve(s->size());
    for (const QChar c : *s) {
        const qsizetype i = from->indexOf(c);
        if (i < 0)
            out += c;
        else if (i < to->size())
            out += (*to)[i];
    }
    return Value::character(out);
}

Value fnPadL(FunctionContext &fc, Args a) { return pad(fc, a, -1); }
Value fnPadR(FunctionContext &fc, Args a) { return pad(fc, a, 1); }
Value fnPadC(FunctionContext &fc, Args a) { return pad(fc, a, 0); }

Value fnSpace(FunctionContext &fc, Args a)
{
    if (anyNull(a))
        return Value();
    const auto n = intArg(fc, a, 0);
    if (!n)
        return Value();
    const qsizetype w = qsizetype(std::max<std::int64_t>(*n, 0));
    return textResult(fc, w, [&] { return QString(w, u' '); });
}

Value fnReplicate(FunctionContext &fc, Args a)
{
    return withText(fc, a, [&](const QString &s) {
        const auto n = intArg(fc, a, 1);
        if (!n)
            return Value();
        const std::int64_t times = std::max<std::int64_t>(*n, 0);
        if (s.isEmpty())
            return Value::character(QString());
        return textResult(fc, times > kMaxText ? kMaxText + 1 : qsizetype(times) * s.size(),
                          [&] { return s.repeated(qsizetype(times)); });
    });
}

// CHR and ASC count in the system's own code page, 1250, as its stored texts do.
Value fnChr(FunctionContext &fc, Args a)
{
    if (anyNull(a))
        return Value();
    const auto n = intArg(fc, a, 0);
    if (!n)
        return Value();
    if (*n < 0 || *n > 255) {
        fc.fail(QStringLiteral("a karakterkód 0 és 255 között lehet"));
        return Value();
    }
    const char byte = char(*n);
    return Value::character(fromCodePage(QByteArrayView(&byte, 1), CodePage::Cp1250));
}

Value fnAsc(FunctionContext &fc, Args a)
{
    return withText(fc, a, [](const QString &s) {
        if (s.isEmpty())
            return Value::number(0);
        const QByteArray bytes = toCodePage(QStringView(s).left(1), CodePage::Cp1250);
        return Value::number(std::int64_t(bytes.isEmpty() ? 0 : quint8(bytes[0])));
    });
}

}  // namespace tav::expr
