#include "platform/core/codepage.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>

namespace tav {
namespace {

// Both directions of a single-byte page, built once from the C library's
// iconv so the mapping is the reference one, then used without iconv calls.
struct PageTable {
    std::array<char16_t, 256> toUnicode{};
    std::array<std::uint8_t, 65536> fromUnicode{};  // 0 = no byte, except for U+0000
};

PageTable buildTable(const char *iconvName)
{
    PageTable t;
    for (int b = 0; b < 256; ++b)
        t.toUnicode[b] = char16_t(b < 0x80 ? b : 0xFFFD);
    iconv_t cd = iconv_open("UTF-16LE", iconvName);
    if (cd != iconv_t(-1)) {
        for (int b = 0x80; b < 256; ++b) {
            char in = char(b);
            char out[4];
            char *inp = &in;
            char *outp = out;
            size_t inLeft = 1, outLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != size_t(-1) && outLeft == 2)
                t.toUnicode[b] = char16_t(std::uint8_t(out[0]) | std::uint8_t(out[1]) << 8);
            else
                t.toUnicode[b] = char16_t(b);  // undefined in the page: Windows' C1 control
        }
        iconv_close(cd);
    }
    for (int b = 255; b > 0; --b)
        if (t.toUnicode[b] != 0xFFFD)
            t.fromUnicode[t.toUnicode[b]] = std::uint8_t(b);
    return t;
}

const PageTable &table(CodePage page)
{
    static const PageTable cp1250 = buildTable("CP1250");
    static const PageTable cp852 = buildTable("CP852");
    static const PageTable cp437 = buildTable("CP437");
    switch (page) {
    case CodePage::Cp852: return cp852;
    case CodePage::Cp437: return cp437;
    case CodePage::Cp1250: break;
    }
    return cp1250;
}

bool hasByte(const PageTable &t, char16_t c) { return c == 0 || t.fromUnicode[c] != 0; }

// The byte for a character the page lacks: its base letter, or '?'.
char substitute(const PageTable &t, QStringView character)
{
    const QString decomposed = character.toString().normalized(QString::NormalizationForm_D);
    if (decomposed.size() > 1 && !decomposed[0].isSurrogate() && hasByte(t, decomposed[0].unicode()))
        return char(t.fromUnicode[decomposed[0].unicode()]);
    return '?';
}

// Runs of this many characters that are all ASCII, which every page maps to
// itself, skip the table.
constexpr qsizetype kRun = 8;

// Both directions of ASCII in one pass the compiler vectorizes (the pointers
// do not overlap); what is not ASCII is put right afterwards.
void widen(const std::uint8_t *__restrict in, qsizetype n, char16_t *__restrict out)
{
    for (qsizetype i = 0; i < n; ++i)
        out[i] = in[i];
}

void narrow(const char16_t *__restrict in, qsizetype n, char *__restrict out)
{
    for (qsizetype i = 0; i < n; ++i)
        out[i] = char(in[i]);
}

}  // namespace

QString fromCodePage(QByteArrayView bytes, CodePage page)
{
    QString out(bytes.size(), Qt::Uninitialized);
    fromCodePage(bytes, page, reinterpret_cast<char16_t *>(out.data()));
    return out;
}

void fromCodePage(QByteArrayView bytes, CodePage page, char16_t *out)
{
    const PageTable &t = table(page);
    const auto *in = reinterpret_cast<const std::uint8_t *>(bytes.data());
    const qsizetype n = bytes.size();
    if (n < kRun) {
        for (qsizetype i = 0; i < n; ++i)
            out[i] = t.toUnicode[in[i]];
        return;
    }
    // Then the runs of eight bytes that hold any other byte go through the
    // table; the last run may overlap the one before it.
    widen(in, n, out);
    for (qsizetype i = 0; i < n; i += kRun) {
        const qsizetype at = std::min(i, n - kRun);
        std::uint64_t word;
        std::memcpy(&word, in + at, sizeof word);
        if (word & 0x8080808080808080u)
            for (qsizetype k = at; k < at + kRun; ++k)
                out[k] = t.toUnicode[in[k]];
    }
}

QByteArray toCodePage(QStringView text, CodePage page, qsizetype *replaced)
{
    const PageTable &t = table(page);
    // Byte for character while every character has one (nearly all text);
    // from the first that has none on, bytes are appended as they come.
    QByteArray out(text.size(), Qt::Uninitialized);
    qsizetype i = 0;
    for (char *at = out.data(); i < text.size() && hasByte(t, text[i].unicode()); ++i)
        at[i] = char(t.fromUnicode[text[i].unicode()]);
    out.truncate(i);
    qsizetype lost = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (hasByte(t, c)) {
            out.append(char(t.fromUnicode[c]));
            continue;
        }
        // A pair of surrogates is one character.
        const qsizetype len = (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        out.append(substitute(t, text.mid(i, len)));
        i += len - 1;
        ++lost;
    }
    if (replaced)
        *replaced = lost;
    return out;
}

bool encodeExactly(QStringView text, CodePage page, char *out)
{
    const PageTable &t = table(page);
    const char16_t *in = text.utf16();
    const qsizetype n = text.size();
    const auto encodeRun = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            const char16_t c = in[i];
            const std::uint8_t b = t.fromUnicode[c];
            if (b == 0 && c != 0)
                return false;
            out[i] = char(b);
        }
        return true;
    };
    if (n < kRun)
        return encodeRun(0, n);
    // ASCII first, then the runs of eight that hold any other character
    // through the table, as in fromCodePage.
    narrow(in, n, out);
    for (qsizetype i = 0; i < n; i += kRun) {
        const qsizetype at = std::min(i, n - kRun);
        std::uint64_t words[2];
        std::memcpy(words, in + at, sizeof words);
        if (((words[0] | words[1]) & 0xFF80FF80FF80FF80u) != 0 && !encodeRun(at, at + kRun))
            return false;
    }
    return true;
}

bool fitsCodePage(QStringView text, CodePage page)
{
    const PageTable &t = table(page);
    for (QChar c : text)
        if (!hasByte(t, c.unicode()))
            return false;
    return true;
}

QByteArray convertCodePage(QByteArrayView bytes, CodePage from, CodePage to, qsizetype *replaced)
{
    return toCodePage(fromCodePage(bytes, from), to, replaced);
}

}  // namespace tav
