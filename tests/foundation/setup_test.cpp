/*
 * Calls tav::Setup, which finds a row by its setupid and turns the text in ertek into a value of
 * the type that the letter in setuptip names. Most tests put the rows into a set already open in
 * the scope; the last one has no such set and relies on a DBF file in the current folder. Besides
 * the value, they check that the caller's selected set stays selected and what reaches the
 * scripted UI host.
 */
#include "foundation/setup.h"

#include "platform/table/local_table.h"
#include "platform/ui/scripted_ui_host.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tav;

namespace {

// Creates the settings set and then selects another one, so that a Setup that leaves its own set
// selected is noticed.
class SetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scope_.create(QStringLiteral("other"), {Field{QStringLiteral("x")}});
        settings_ = scope_.create(QStringLiteral("usetup"), {
                                                                Field{QStringLiteral("setupid"), Type::Numeric, 5},
                                                                Field{QStringLiteral("setuptip"), Type::Character, 1},
                                                                Field{QStringLiteral("ertek"), Type::Character, 40},
                                                            });
        scope_.select(QStringLiteral("other"));
    }
    void row(int id, const char *type, const char *ertek)
    {
        // The values follow the order of the fields in SetUp: setupid, setuptip, ertek.
        ASSERT_TRUE(settings_->append({Value::number(id), Value::character(QString::fromLatin1(type)),
                                       Value::character(QString::fromUtf8(ertek))}));
    }

    DataScope scope_;
    std::shared_ptr<ResultSet> settings_;
    // Declared before scoped_, which refers to it: members are destroyed in reverse order, so the
    // host outlives its registration.
    ScriptedUiHost host_;
    ScopedUiHost scoped_{host_};
};

// Values are trimmed, and "2025" of type C stays a text. C and D work in either letter case, A and
// N only in upper case; an unknown letter gives null. Content that does not fit its type still
// gives a value of that type: an empty date for D and 0 for N. N reads the number at the start, so
// " 42.5 Ft" gives 42.5.
TEST_F(SetupTest, TypeLetterGivesTheValue)
{
    struct Case {
        const char *type;
        const char *ertek;
        Value expected;
    };
    const Case cases[] = {
        {"C", "  2025  ", Value::character(QStringLiteral("2025"))},
        {"c", " kis c ", Value::character(QStringLiteral("kis c"))},
        {"A", " \\\\szerver\\mentes\\ ", Value::character(QStringLiteral("\\\\szerver\\mentes\\"))},
        {"D", " 2025.03.15 ", Value::date(Date::fromYmd(2025, 3, 15))},
        {"d", "2024.12.31", Value::date(Date::fromYmd(2024, 12, 31))},
        {"D", "nem dátum", Value::date(Date())},
        {"N", " 42.5 Ft", Value::number(*Decimal::parse(QStringLiteral("42.5")))},
        {"N", "semmi", Value::number(0)},
        {"n", "42", Value::null()},  // upper case only
        {"a", "szöveg", Value::null()},
        {"X", "szöveg", Value::null()},
        {" ", "szöveg", Value::null()},
    };
    int id = 0;
    // Ids count up from 1 in the order of appending, so an id equals its record number; the recno
    // check below relies on this.
    for (const Case &c : cases)
        row(++id, c.type, c.ertek);
    id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.ertek);
        const Value v = tav::Setup(QStringLiteral("usetup"), ++id, scope_);
        EXPECT_EQ(v, c.expected) << v.toDisplayString().toStdString();
        EXPECT_EQ(settings_->recno(), id);  // the pointer stays on the row found
    }
    EXPECT_EQ(scope_.currentAlias(), QStringLiteral("other"));
    EXPECT_TRUE(host_.calls().isEmpty());
}

TEST_F(SetupTest, FirstRowOfTheIdCountsAndAMissingIdGivesNull)
{
    row(9, "C", "első");
    row(9, "C", "második");
    EXPECT_EQ(tav::Setup(QStringLiteral("usetup"), 9, scope_), Value::character(QStringLiteral("első")));
    EXPECT_TRUE(tav::Setup(QStringLiteral("usetup"), 82, scope_).isNull());
    // The failed search leaves the record pointer past the last row.
    EXPECT_TRUE(settings_->eof());
}

TEST_F(SetupTest, OneArgumentIsReported)
{
    // With the table name alone there is no id to look for: the user gets a message box and the
    // caller gets null.
    EXPECT_TRUE(tav::Setup(QStringLiteral("usetup")).isNull());
    ASSERT_EQ(host_.calls().size(), 1);
    EXPECT_EQ(host_.calls()[0].text, QStringLiteral("Hiányos paréterrel setup hívás!"));
    EXPECT_EQ(host_.calls()[0].style, 0);
}

}  // namespace

namespace {

TEST(SetupLocalTable, ReadsTheLocalFileWhenNoSetIsOpen)
{
    QTemporaryDir dir;
    // The table is looked up in the current folder, which belongs to the whole process, so the old
    // one is kept and set again at the end, before the temporary folder is removed.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    {
        // The block ends the life of the writing set and of its store before Setup opens the same
        // file.
        const TableOpenResult made = LocalTable::create(dir.filePath(QStringLiteral("usetup.dbf")),
                                                        {Field{QStringLiteral("setupid"), Type::Numeric, 5},
                                                         Field{QStringLiteral("setuptip"), Type::Character, 1},
                                                         Field{QStringLiteral("ertek"), Type::Character, 20}});
        ASSERT_TRUE(made.ok()) << made.error.message.toStdString();
        ResultSet rows(QStringLiteral("u"), made.store);
        ASSERT_TRUE(rows.append({Value::number(9), Value::character(QStringLiteral("C")), Value::character(QStringLiteral(" 2026"))}));
    }
    DataScope scope;
    scope.create(QStringLiteral("other"), {Field{QStringLiteral("x")}});
    // The stored " 2026" loses its leading blank, as it does when the set is already open.
    EXPECT_EQ(tav::Setup(QStringLiteral("usetup"), 9, scope), Value::character(QStringLiteral("2026")));
    // Setup opened the table itself and leaves it open in the scope, yet the caller's set is still
    // the selected one.
    EXPECT_TRUE(scope.used(QStringLiteral("usetup")));
    EXPECT_EQ(scope.currentAlias(), QStringLiteral("other"));
    // 'setup' reads setup.dbf, which is missing: the table opener tells the user.
    ScriptedUiHost host;
    ScopedUiHost scoped(host);
    EXPECT_TRUE(tav::Setup(QStringLiteral("setup"), 82, scope).isNull());
    EXPECT_FALSE(host.calls(ScriptedUiHost::Kind::MessageBox).isEmpty());
    EXPECT_FALSE(scope.used(QStringLiteral("setup")));
    QDir::setCurrent(previous);
}

}  // namespace
