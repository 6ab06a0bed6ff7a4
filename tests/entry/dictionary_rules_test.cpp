/*
 * Exercises the dictionary-driven entry rules, from looking up a field's dictionary row to the
 * checks made when a field is left. A typical test builds an entry_form, describes its field with
 * addField, hands a value to user_lostfocus, and then compares the returned failure with the
 * messages that reached the scripted UI. The lookups move the pointer of the form's `struk` set,
 * so some tests first park it past its end to show that the starting position has no effect. The
 * last two tests need no form: they call the value-list and date-limit functions directly.
 */
#include "controls_fixture.h"
#include "entry/dictionary_rules.h"
#include "platform/state/clock.h"

namespace tav {
namespace {

using namespace testing;
using DictionaryRules = EntryTest;

// Steps one row beyond the last and asserts eof, so that a caller does not go on from an ordinary
// position unnoticed. The ASSERT leaves just this helper; the calling test is marked failed but
// continues.
void pastTheEnd(ResultSet &set)
{
    set.goBottom();
    set.skip(1);
    ASSERT_TRUE(set.eof());
}

TEST_F(DictionaryRules, BoundFieldNameIsTheSourceAfterItsAliasAtMostTenCharacters)
{
    EXPECT_EQ(boundFieldName(QStringLiteral("t.kod")), QStringLiteral("kod"));
    // The source without its alias has 15 characters; the first ten, hosszu_mez, are kept.
    EXPECT_EQ(boundFieldName(QStringLiteral("t.hosszu_mezo_nev")), QStringLiteral("hosszu_mez"));
    EXPECT_EQ(boundFieldName(QString()), QString());
}

TEST_F(DictionaryRules, RowIsFoundByWholeNameWhereverThePointerStands)
{
    entry_form form;
    form.addField({"kod"});
    form.addField({"kodnev"});
    pastTheEnd(*form.struk);  // as a failed search leaves it
    // Row 1, "kod", is the beginning of the name sought, so a comparison by prefix could stop
    // there. The whole name in either case matches row 2.
    EXPECT_EQ(findDictionaryRow(*form.struk, QStringLiteral("KODNEV"), Qt::CaseInsensitive).recno, 2);
    EXPECT_EQ(form.struk->recno(), 2) << "struk stands on the row found";
    // The capitals differ from the stored "kod", so a case-sensitive search misses; the pointer
    // must then still be on row 2 from the search before.
    EXPECT_FALSE(findDictionaryRow(*form.struk, QStringLiteral("KOD"), Qt::CaseSensitive).found());
    EXPECT_EQ(form.struk->recno(), 2) << "a miss leaves the pointer";
    // "ko" begins both names, yet it must miss because a partial name is no match.
    EXPECT_FALSE(findDictionaryRow(*form.struk, QStringLiteral("ko"), Qt::CaseInsensitive).found());
}

// The rule check on leaving, one row per situation.
struct rule_case {
    const char *title;
    // "K" makes an empty field an error. "AU" gets a proposed code in modes U and D, but in mode M
    // an empty value ends as Required even without "K".
    const char *flags;
    const char *mode;
    const char *typed;
    // The condition comes first. In the longest case a further line, after a blank one, assigns
    // _hiba, and that text replaces the default "Hibás érték!": for 50 the message is "Legfeljebb
    // 9: 50".
    const char *validpar;
    rule_failure failure;
    const char *message;   // "" none
    const char *newValue;  // nullptr: the value is left as it is
};

TEST_F(DictionaryRules, RuleCheckOnLeaving)
{
    const rule_case cases[] = {
        {"a new code proposed while inserting", "AU", "U", "", "", rule_failure::None, "", "000007"},
        {"a new code proposed while duplicating", "AU", "D", "", "", rule_failure::None, "", "000007"},
        {"no proposal while modifying", "AU", "M", "", "", rule_failure::Required, "Kötelező kitölteni!", nullptr},
        {"a required field", "K", "U", "  ", "", rule_failure::Required, "Kötelező kitölteni!", nullptr},
        {"a filled code passes", "A", "U", "X9", "", rule_failure::None, "", nullptr},
        {"validity holds", "", "U", "5", "VAL(t.kod) < 10", rule_failure::None, "", nullptr},
        {"validity fails", "", "U", "50", "VAL(t.kod) < 10", rule_failure::Invalid, "Hibás érték!", nullptr},
        {"validity sets its own text", "", "U", "50", "VAL(t.kod) < 10\n\n_hiba = 'Legfeljebb 9: ' + ALLTRIM(t.kod)",
         rule_failure::Invalid, "Legfeljebb 9: 50", nullptr},
        {"no rule without flags", "", "U", "", "", rule_failure::None, "", nullptr},
    };
    // Each case gets a new form, so no buffer or dictionary row carries over. The UI host is
    // shared by the cases and has to be cleared before the check.
    for (const rule_case &c : cases) {
        entry_form form;
        form.mode = QString::fromLatin1(c.mode);
        form.nextCode = QStringLiteral("000007");
        form.addField({"kod", "C", 6, c.flags, c.validpar});
        // The same text goes into the buffer and into the call, so an expression on t.kod and the
        // check itself agree on the value: 5 passes VAL(t.kod) < 10 and 50 fails it.
        form.buffer->replace(QStringLiteral("kod"), chr(c.typed));
        ui_.clear();
        // The field is named in capitals though its row says "kod"; the rules must be found
        // regardless of case.
        const rule_check_result r = user_lostfocus(form, nullptr, QStringLiteral("KOD"), chr(c.typed), true);
        EXPECT_EQ(r.failure, c.failure) << c.title;
        EXPECT_EQ(messages().join(u'|'), QString::fromUtf8(c.message)) << c.title;
        if (c.message[0]) {
            EXPECT_EQ(ui_.calls().last().style, msgbox::IconStop) << c.title;
        }
        // This has to be an ASSERT, because the next step dereferences the optional when a new
        // value is expected.
        ASSERT_EQ(r.newValue.has_value(), c.newValue != nullptr) << c.title;
        if (c.newValue) {
            EXPECT_EQ(r.newValue->text(), QString::fromLatin1(c.newValue)) << c.title;
        }
    }
}

TEST_F(DictionaryRules, ChecksRunAfterAnEarlierLookupLeftTheDictionaryPastItsEnd)
{
    entry_form form;
    form.addField({"kod", "C", 6, "K"});
    EXPECT_FALSE(findDictionaryRow(form, QStringLiteral("nincs"), Qt::CaseInsensitive).found());
    pastTheEnd(*form.struk);
    // "K" with an empty value can give Required only if the row of "kod" was found from the
    // position past the end.
    EXPECT_EQ(user_lostfocus(form, nullptr, QStringLiteral("kod"), chr(""), true).failure, rule_failure::Required);
}

TEST_F(DictionaryRules, UniqueCodeAgainstTheFormsOwnList)
{
    struct unique_case {
        const char *title;
        const char *mode;
        int currentRecno;  // 0: the list stands past its end
        // Names the tag whose key the unique test uses. An empty name or the compound "kodnev"
        // switches the test off, even for C3, which is a duplicate under "kod".
        const char *order;
        const char *value;
        bool duplicate;
    };
    // The mode decides about B2 on record 2: while modifying it is the row's own code and passes,
    // while inserting it is a duplicate.
    const unique_case cases[] = {
        {"the row's own code while modifying", "M", 2, "kod", "B2", false},
        {"another row's code while modifying", "M", 2, "kod", "C3", true},
        {"any existing code while inserting", "U", 2, "kod", "B2", true},
        {"a new code", "U", 2, "kod", "Z9", false},
        {"a compound key makes no test", "M", 2, "kodnev", "C3", false},
        {"no current row makes no test", "U", 0, "kod", "A1", false},
        {"no tag named makes no test", "U", 2, "", "A1", false},
    };
    for (const unique_case &c : cases) {
        entry_form form;
        form.mode = QString::fromLatin1(c.mode);
        form.firstOrder = QString::fromLatin1(c.order);
        form.addField({"kod", "C", 6, "A"});
        // The list starts in an order other than the tested tag, so the later check on orderName
        // shows that the unique test put the order back.
        form.list->setOrder(QStringLiteral("kodnev"));
        if (c.currentRecno)
            form.list->go(c.currentRecno);
        else
            pastTheEnd(*form.list);
        ui_.clear();
        const rule_check_result r = user_lostfocus(form, nullptr, QStringLiteral("kod"), chr(c.value), true);
        EXPECT_EQ(r.failure == rule_failure::Duplicate, c.duplicate) << c.title;
        EXPECT_EQ(messages().join(u'|'), c.duplicate ? QStringLiteral("Van már ilyen azonosító") : QString()) << c.title;
        EXPECT_EQ(form.list->orderName(), QStringLiteral("kodnev")) << c.title << ": the order comes back";
        // With currentRecno 0 the list began past its end, and there is no row number to compare.
        if (c.currentRecno) {
            EXPECT_EQ(form.list->recno(), c.currentRecno) << c.title << ": the row comes back";
        }
        // The last argument alone differs from the call above. Even C3, just refused as a
        // duplicate, must now pass.
        EXPECT_EQ(user_lostfocus(form, nullptr, QStringLiteral("kod"), chr(c.value), false).failure, rule_failure::None)
            << c.title << ": edit boxes make no unique test";
    }
}

TEST_F(DictionaryRules, FaultyDictionaryLinesAreReportedAndDoNotBlockEntry)
{
    entry_form form;
    form.addField({"kod", "C", 6, "", "t.kod ==== 1"});
    const rule_check_result r = user_lostfocus(form, nullptr, QStringLiteral("kod"), chr("1"), true);
    // An expression that cannot be evaluated must not count as a failed rule, or a mistake in the
    // dictionary would keep the user from leaving the field.
    EXPECT_FALSE(r.failed());
    ASSERT_EQ(messages().size(), 1);
    // Just the beginning is compared: the field name and the faulty source line are fixed, and
    // further text may follow.
    EXPECT_TRUE(messages().first().startsWith(QStringLiteral("Hibás sor a(z) kod mező szótári kódjában:\nt.kod ==== 1")))
        << messages().first().toStdString();
}

TEST_F(DictionaryRules, ValueListCodesAreTheFirstLettersOfTheItems)
{
    const QString list = QStringLiteral("Javít,Töröl,Új tétel,Menü");
    // Items count from 1, and 0 means no match. " M " is trimmed and gives 4; "t" gives 0 because
    // case matters, and "Ja" because a code is a single letter.
    const struct {
        const char *code;
        int item;
    } cases[] = {{"J", 1}, {"T", 2}, {"Ú", 3}, {" M ", 4}, {"", 0}, {"t", 0}, {"é", 0}, {",", 0}, {"X", 0}, {"Ja", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(value_list::itemOfCode(list, QString::fromUtf8(c.code)), c.item) << c.code;
    EXPECT_EQ(value_list::codeOfItem(QStringLiteral(" Új tétel")), QStringLiteral("Ú"));
}

TEST_F(DictionaryRules, DateLimits)
{
    const Date today = Date::fromYmd(2026, 3, 1);
    const date_limits limits = date_limits::around(today);
    // Limits are compared as day numbers, which keeps month lengths and leap years out of the
    // expectation.
    EXPECT_EQ(limits.max_date.julianDay(), today.julianDay() + 730);
    EXPECT_EQ(limits.min_date.julianDay(), today.julianDay() - 36500);
    // A date given as text replaces the default lower limit of 36500 days back.
    EXPECT_EQ(date_limits::around(today, QStringLiteral("2020.01.15")).min_date, Date::fromYmd(2020, 1, 15));

    const auto day = [&](int offset) { return Date::fromJulianDay(today.julianDay() + offset); };
    // Day 731 is one beyond the upper limit: it comes back as day 730 with a message. Day 730
    // itself is accepted silently further down, so the limit is inclusive.
    const date_limits::kept late = limits.keep(day(731));
    EXPECT_EQ(late.date, limits.max_date);
    EXPECT_EQ(late.message, QStringLiteral("A dátum legfeljebb ") + limits.max_date.toString() + QStringLiteral(" lehet!"));
    const date_limits::kept early = limits.keep(day(-36501));
    EXPECT_EQ(early.date, limits.min_date);
    EXPECT_EQ(early.message, QStringLiteral("A dátum legalább ") + limits.min_date.toString() + QStringLiteral(" legyen!"));
    EXPECT_TRUE(limits.keep(day(730)).message.isEmpty());
    EXPECT_TRUE(limits.keep(Date()).date.isEmpty()) << "an empty date stays empty";

    // From 729 one step reaches the limit, 730. The next step would give 731, so the date stays at
    // 730 and a message tells why.
    EXPECT_EQ(limits.step(day(729), 1, today).date, day(730));
    const date_limits::kept stopped = limits.step(day(730), 1, today);
    EXPECT_EQ(stopped.date, day(730));
    EXPECT_FALSE(stopped.message.isEmpty());
    EXPECT_EQ(limits.step(limits.min_date, -1, today).date, limits.min_date);
    EXPECT_EQ(limits.step(Date(), -1, today).date, day(-1)) << "an empty date steps from today";
    // A default-constructed date_limits has no bounds, so day 5000 steps to 5001, far past the 730
    // that stopped the steps above.
    const date_limits none;
    EXPECT_EQ(none.step(day(5000), 1, today).date, day(5001)) << "no limit, no test";
}

}  // namespace
}  // namespace tav
