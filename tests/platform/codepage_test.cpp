#include "platform/core/codepage.h"

#include <gtest/gtest.h>

namespace tav {
namespace {

const QString kHungarian = QStringLiteral("áéíóöőúüűÁÉÍÓÖŐÚÜŰ");

struct PageCase {
    const char *name;
    CodePage page;
    QByteArray bytes;  // kHungarian in that page
    qsizetype replaced;
};

const PageCase kPages[] = {
    {"1250", CodePage::Cp1250, QByteArray::fromHex("e1e9edf3f6f5fafcfbc1c9cdd3d6d5dadcdb"), 0},
    {"852", CodePage::Cp852, QByteArray::fromHex("a082a1a2948ba381fbb590d6e0998ae99aeb"), 0},
    // 437 lacks ő ű and the capital accented letters but É Ö Ü: base letters stand in.
    {"437", CodePage::Cp437, QByteArray::fromHex("a082a1a2946fa381754190494f994f559a55"), 8},
};

TEST(CodePage, HungarianLettersEncodeByteForByte)
{
    for (const auto &c : kPages) {
        qsizetype replaced = -1;
        EXPECT_EQ(toCodePage(kHungarian, c.page, &replaced).toHex(), c.bytes.toHex()) << c.name;
        EXPECT_EQ(replaced, c.replaced) << c.name;
        EXPECT_EQ(fitsCodePage(kHungarian, c.page), c.replaced == 0) << c.name;
    }
}

TEST(CodePage, HungarianLettersDecodeByteForByte)
{
    for (const auto &c : kPages) {
        if (c.replaced == 0) {
            EXPECT_EQ(fromCodePage(c.bytes, c.page), kHungarian) << c.name;
        }
    }
}

TEST(CodePage, EveryByteSurvivesDecodeAndEncode)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    for (const auto &c : kPages) {
        qsizetype replaced = -1;
        EXPECT_EQ(toCodePage(fromCodePage(all, c.page), c.page, &replaced), all) << c.name;
        EXPECT_EQ(replaced, 0) << c.name;
    }
}

// Text is decoded several bytes at a time while they are ASCII: every length
// around those runs, with a byte of the page's upper half at every place,
// decodes as its bytes one by one do.
TEST(CodePage, DecodesLikeByteByByteAtEveryLengthAndPlace)
{
    for (const auto &c : kPages) {
        for (qsizetype length = 0; length <= 26; ++length) {
            for (qsizetype place = -1; place < length; ++place) {
                QByteArray bytes(length, 'a');
                for (qsizetype i = 0; i < length; ++i)
                    bytes[i] = char('a' + i % 26);
                if (place >= 0)
                    bytes[place] = char(0x80 + (place * 7) % 128);
                QString expected;
                for (const char b : bytes)
                    expected += fromCodePage(QByteArray(1, b), c.page);
                EXPECT_EQ(fromCodePage(bytes, c.page), expected) << c.name << " length " << length << " place " << place;
            }
        }
    }
}

// Encoding takes the same shorter way: a letter of the page, or one it lacks,
// at every place of every length around those runs.
TEST(CodePage, EncodesExactlyAtEveryLengthAndPlace)
{
    struct Odd {
        QChar character;
        bool fits;
    };
    for (const auto &c : kPages) {
        for (const Odd odd : {Odd{kHungarian[0], true}, Odd{QChar(0x4E00), false}}) {
            for (qsizetype length = 1; length <= 26; ++length) {
                for (qsizetype place = 0; place < length; ++place) {
                    QString text;
                    for (qsizetype i = 0; i < length; ++i)
                        text += QChar(char16_t(u'a' + i % 26));
                    text[place] = odd.character;
                    QByteArray out(length, '\0');
                    EXPECT_EQ(encodeExactly(text, c.page, out.data()), odd.fits)
                        << c.name << " length " << length << " place " << place;
                    if (odd.fits) {
                        EXPECT_EQ(out, toCodePage(text, c.page)) << c.name << " length " << length << " place " << place;
                    }
                }
            }
        }
    }
}

TEST(CodePage, UndefinedBytesDecodeToTheirControlCharacter)
{
    // 0x81 has no letter in 1250; 0x8A is Š.
    EXPECT_EQ(fromCodePage(QByteArray("\x81\x8a", 2), CodePage::Cp1250), QStringLiteral("\u0081Š"));
}

TEST(CodePage, UnmappableCharactersBecomeBaseLetterOrQuestionMark)
{
    struct Case {
        QString text;
        QByteArray expected;
        qsizetype replaced;
    };
    const Case cases[] = {
        {QStringLiteral("a€b"), QByteArray("a\x80" "b"), 0},    // the euro sign is in 1250
        {QStringLiteral("x\u4e2dy"), QByteArray("x?y"), 1},      // CJK: no base letter
        {QString::fromUtf8("\xf0\x9f\x98\x80z"), QByteArray("?z"), 1},  // a surrogate pair is one character
        {QStringLiteral("\xd800"), QByteArray("?"), 1},            // a lone surrogate
        {QStringLiteral("ñ"), QByteArray("n"), 1},                 // not in 1250: base letter
        {QString(), QByteArray(), 0},
    };
    for (const auto &c : cases) {
        qsizetype replaced = -1;
        EXPECT_EQ(toCodePage(c.text, CodePage::Cp1250, &replaced), c.expected) << c.text.toStdString();
        EXPECT_EQ(replaced, c.replaced) << c.text.toStdString();
    }
}

TEST(CodePage, ConvertsPrintBytesBetweenPages)
{
    EXPECT_EQ(convertCodePage(QByteArray::fromHex("8bfb"), CodePage::Cp852, CodePage::Cp1250).toHex(), "f5fb");
    EXPECT_EQ(convertCodePage(QByteArray::fromHex("f5fb"), CodePage::Cp1250, CodePage::Cp852).toHex(), "8bfb");
}

}  // namespace
}  // namespace tav
