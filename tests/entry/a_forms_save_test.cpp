/*
 * Fills the edit buffer of a form on the table aru, calls save_sql, and checks the WriteResult it
 * returns against the rows the server then holds and the form's own list and buffer. A test opens
 * the form, chooses new-row mode with startNewRow or modification with set_editmode("M"), changes
 * fields with set, and saves. The expected counts build on three starting rows, A1 to A3, so the
 * first row inserted gets identity 4. The scripted host collects notices and messages, which is
 * how a refusal is told from a quiet save.
 */
#include "aru_fixture.h"

#include "platform/state/public_variables.h"

namespace tav {
namespace {

using test::aru_form;
using Kind = ScriptedUiHost::Kind;
using Written = a_forms::WriteResult;

using Writing = test::AruFormTest;

// The parse result is dereferenced unchecked, so text has to be a valid decimal number. Going
// through text keeps 1234567.89 exact, which a double would not promise.
Value number(const char *text)
{
    return Value::number(*Decimal::parse(QString::fromLatin1(text)));
}

TEST_F(Writing, ANewRowLeavesOutEmptyAndUnwrittenFieldsAndIsShown)
{
    const auto form = open();
    ASSERT_TRUE(form);
    startNewRow(*form);
    set(*form, "kod", Value::character(QStringLiteral("A9")));
    set(*form, "nev", Value::character(QStringLiteral("Új áru")));
    set(*form, "ar", number("1234567.89"));
    set(*form, "darab", Value::integer(0));
    set(*form, "aktiv", Value::logical(false));
    set(*form, "sorazon", Value::integer(5));
    set(*form, "brutto", number("99"));
    set(*form, "kep", Value::binary(QByteArrayLiteral("kép")));

    EXPECT_EQ(form->save_sql(), Written::Written);
    // Stops the test if no notice came, because first() needs a list that is not empty.
    ASSERT_FALSE(ui_.calls(Kind::Notice).isEmpty());
    EXPECT_EQ(ui_.calls(Kind::Notice).first().text, QStringLiteral("Rögzítés folyamatban ..."));
    EXPECT_TRUE(ui_.messages().isEmpty()) << ui_.messages().join(u'|').toStdString();
    // The .T. read back for aktiv, set to false above, proves that the column was missing from the
    // insert: a written false would have come back as such. In the same way darab reads back NULL
    // and not 0.
    EXPECT_EQ(rows(QStringLiteral("select aruid, nev, ar, darab, aktiv, sorazon, brutto, kep from aru where kod = 'A9'")),
              (QList<QStringList>{{"4", "Új áru", "1234567.89", ".NULL.", ".T.", ".NULL.", ".NULL.", ".NULL."}}))
        << "0 and false left to the server; the row number, the computed field and the picture never written";
    EXPECT_EQ(buffer(*form, "aruid").toInt(), 4) << "the new row is shown";
    EXPECT_EQ(buffer(*form, "kod").text().trimmed(), QStringLiteral("A9"));
    EXPECT_EQ(form->list()->recCount(), 4);
    EXPECT_EQ(form->list()->value(QStringLiteral("aruid"))->toInt(), 4);
    EXPECT_EQ(form->insertedCodes, QStringList{"A9"});
}

TEST_F(Writing, TheNewRowShownIsTheOwnOneWhenOthersInsertToo)
{
    // M1 gets a lower identity than A9 in the first case and a higher one in the second. So
    // neither "the one after the last listed" nor "the highest in the table" would find the own
    // row in both.
    struct Case {
        const char *when;
        const char *setUp;
    };
    const Case cases[] = {
        {"another user inserted after the list was read",
         "insert into aru (kod, nev) values ('M1', 'másik')"},
        {"another user inserted right after the own insert",
         "create trigger masik after insert on aru when new.kod = 'A9' begin "
         "insert into aru (kod, nev) values ('M1', 'másik'); end"},
    };
    for (const Case &c : cases) {
        // Takes away what the round before left, so that this one starts from three rows again.
        // The first case makes no trigger, hence "if exists".
        sql(QStringLiteral("delete from aru where kod in ('A9', 'M1'); drop trigger if exists masik"));
        const auto form = open();
        ASSERT_TRUE(form);
        // Has to follow open: the list is already read by then and does not know M1.
        sql(QString::fromLatin1(c.setUp));
        startNewRow(*form);
        set(*form, "kod", Value::character(QStringLiteral("A9")));
        EXPECT_EQ(form->save_sql(), Written::Written) << c.when;
        EXPECT_EQ(buffer(*form, "kod").text().trimmed(), QStringLiteral("A9")) << c.when;
        EXPECT_EQ(form->insertedCodes, QStringList{"A9"}) << c.when << ": after_insert acts on the own row";
        // Three starting rows, A9 and M1 make five.
        EXPECT_EQ(form->list()->recCount(), 5) << c.when << ": the other row is listed too";
    }
}

// A form that reads its list with a statement of its own: its argument is the
// lowest identity listed, and the shown row is read from its own identity on.
class aru_own_select : public aru_form {
public:
    aru_own_select(const FormArguments &arguments, QWidget *parent) : aru_form(arguments, parent)
    {
        // The statement stops at its operator and the form supplies the operand. With 1 the list
        // takes in the three starting rows.
        select_mod = QStringLiteral("select * from aru where aruid >=");
        select_par = Value::number(1);
    }
};

TEST_F(Writing, AListOfItsOwnStatementIsReadAgainNotDoubled)
{
    const auto form = open<aru_own_select>();
    ASSERT_TRUE(form);
    ASSERT_EQ(form->list()->recCount(), 3);
    startNewRow(*form);
    set(*form, "kod", Value::character(QStringLiteral("A9")));
    EXPECT_EQ(form->save_sql(), Written::Written);
    // The statement, run from identity 1, now returns four rows. Appending them to the three
    // already listed would give seven.
    EXPECT_EQ(form->list()->recCount(), 4);
    EXPECT_EQ(buffer(*form, "kod").text().trimmed(), QStringLiteral("A9"));
}

TEST_F(Writing, ARefusedOrUnfitRowIsNotWritten)
{
    struct Case {
        const char *what;
        const char *mode;
        const char *field;
        Value value;
        const char *message;
    };
    // With two decimals, 12345678.90 and -9999999.99 both take eleven places, counting the point
    // and the sign. That is one more than 1234567.89, which the first test stores.
    const Case cases[] = {
        {"a code the unique index refuses", "U", "kod", Value::character(QStringLiteral("A2")),
         "Nem sikerült az új rekord beszúrása"},
        {"a number wider than the dictionary says", "U", "ar", number("12345678.9"), "Nem sikerült az új rekord beszúrása"},
        {"a changed code the unique index refuses", "M", "kod", Value::character(QStringLiteral("A2")),
         "Nem sikerült a rekord módosítása"},
        {"a changed number too wide", "M", "ar", number("-9999999.99"), "Nem sikerült a rekord módosítása"},
    };
    for (const Case &c : cases) {
        const auto form = open();
        ASSERT_TRUE(form);
        if (QString::fromLatin1(c.mode) == u"U") {
            // A9 is a free code, so in the number case the width is the sole reason to refuse. The
            // index case overwrites it with A2 below.
            startNewRow(*form);
            set(*form, "kod", Value::character(QStringLiteral("A9")));
        } else {
            form->set_editmode(QStringLiteral("M"));
        }
        set(*form, c.field, c.value);
        // Drops earlier messages, so that what is checked below comes from the save.
        ui_.clear();
        EXPECT_EQ(form->save_sql(), Written::Failed) << c.what;
        // Looks at the last message, as others may come before it. With no message at all, value()
        // gives an empty string and the check fails without an index error.
        EXPECT_EQ(ui_.messages().value(ui_.messages().size() - 1), QString::fromUtf8(c.message)) << c.what;
        // After a refusal the server's rows, the list and the history must be as they were, so a
        // failed save leaves no half-done work.
        EXPECT_EQ(rows(QStringLiteral("select kod, ar from aru order by aruid")),
                  (QList<QStringList>{{"A1", "120.50"}, {"A2", "99.00"}, {"A3", "10.00"}}))
            << c.what;
        EXPECT_EQ(form->list()->recCount(), 3) << c.what;
        EXPECT_TRUE(history().isEmpty()) << c.what;
    }
}

TEST_F(Writing, AModificationWritesTheChangedFieldsOnly)
{
    const auto form = open();
    ASSERT_TRUE(form);
    form->set_editmode(QStringLiteral("M"));
    set(*form, "nev", Value::character(QString()));
    set(*form, "ar", Value::number(0));
    set(*form, "kelt", Value::date(Date()));
    set(*form, "ido", Value::dateTime(DateTime()));
    set(*form, "brutto", number("1"));
    // Meanwhile another user changes a field this one left alone.
    sql(QStringLiteral("update aru set darab = 42 where aruid = 1"));

    // darab was changed on the server after this form had read the row. It keeps 42 because the
    // update names just the changed columns; writing the whole buffer would bring the old value
    // back.
    EXPECT_EQ(form->save_sql(), Written::Written);
    EXPECT_EQ(rows(QStringLiteral("select nev, ar, kelt, ido, darab, brutto from aru where aruid = 1")),
              (QList<QStringList>{{"", "0.00", ".NULL.", ".NULL.", "42", ".NULL."}}))
        << "a cleared text blank, a number 0, dates NULL; other fields as they were";
    EXPECT_EQ(form->modified, 1);
    // The set "changed" holds one row per changed field: here nev, ar, kelt and ido.
    const ResultSet &changed = *form->dataScope().set(QStringLiteral("changed"));
    EXPECT_EQ(changed.recCount(), 4) << "the computed field is not a change";
}

TEST_F(Writing, NothingChangedWritesNothing)
{
    const auto form = open();
    ASSERT_TRUE(form);
    form->set_editmode(QStringLiteral("M"));
    set(*form, "nev", Value::character(QStringLiteral("Alma")));  // the same text again
    // Any update of a row of aru now fails, so a needless statement would show up as an error
    // message. Assigning a field is thus not enough to count as a change: its value has to differ.
    sql(QStringLiteral("create trigger nem_irhato before update on aru begin select raise(abort, 'tilos'); end"));
    EXPECT_EQ(form->save_sql(), Written::NothingChanged);
    EXPECT_TRUE(ui_.messages().isEmpty()) << "no statement was sent: " << ui_.messages().join(u'|').toStdString();
    EXPECT_EQ(form->modified, 0);
}

}  // namespace
}  // namespace tav
