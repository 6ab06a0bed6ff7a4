/*
 * Exercises a set of program-wide variables that can be reached both as typed C++ members and by
 * name. The tests write through one way and read through the other, so a mismatch between the two
 * shows up. They also cover the difference between unset and set, refused values, variables
 * declared at run time and the masking of passwords in the dump. Most tests use an object of their
 * own; the last one changes the shared object and resets it.
 */
#include "platform/state/public_variables.h"

#include <gtest/gtest.h>

namespace tav {
namespace {

TEST(PublicVariables, FirstValuesOfTheStartUp)
{
    const PublicVariables p;
    struct Case {
        const char *name;
        Value value;
    };
    // has() is checked besides get(), because a starting value such as 0 or "" must count as set.
    const Case cases[] = {
        {"handle", Value::number(-1)},
        {"useridm", Value::number(0)},
        {"prgid", Value::number(0)},
        {"rec_ker", Value::number(0)},
        {"tpath", Value::character("Common\\")},
        {"_debug", Value::logical(false)},
        {"connection_name", Value::character("")},
        {"cegevm", Value::number(0)},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(p.has(c.name)) << c.name;
        EXPECT_EQ(p.get(c.name), c.value) << c.name;
    }
    // Unset until something gives them a value; nstationid is no variable of the system.
    for (const char *name : {"datapath", "torzspath", "riportpath", "fkodm", "color_read_b", "color_fontname",
                             "tc_condensed", "_tools_type", "nstationid"}) {
        EXPECT_FALSE(p.has(name)) << name;
        // get() on an unset name gives a null value and no error, so has() is the way to ask
        // beforehand.
        EXPECT_TRUE(p.get(name).isNull()) << name;
    }
}

TEST(PublicVariables, ByNameWithoutRegardToLetterCaseReachTheTypedMembers)
{
    PublicVariables p;
    // set() converts to the type of the member: number and integer values both fit an int.
    EXPECT_TRUE(p.set("HANDLE", Value::number(3)));
    EXPECT_EQ(p.handle, 3);
    EXPECT_TRUE(p.set("Connection_Name", Value::character("tavirka")));
    EXPECT_EQ(p.connection_name, "tavirka");
    EXPECT_TRUE(p.set("useridM", Value::integer(12)));
    EXPECT_EQ(p.useridm, 12);
    EXPECT_TRUE(p.set("_DEBUG", Value::logical(true)));
    EXPECT_TRUE(p._debug);
    // rec_ker starts as the number 0 and takes a text here, so unlike handle it is not bound to
    // one type.
    EXPECT_TRUE(p.set("rec_ker", Value::character("vevo = 'A'")));
    EXPECT_EQ(p.rec_ker, Value::character("vevo = 'A'"));
    // This member has no value at the start; setting it by name gives it one, and has() then
    // reports it.
    EXPECT_TRUE(p.set("color_read_b", Value::number(65535)));
    EXPECT_EQ(p.color_read_b, 65535);
    EXPECT_TRUE(p.has("COLOR_READ_B"));
    EXPECT_TRUE(p.set("fkodm", Value::character("BG")));
    EXPECT_EQ(p.get("FKODM"), Value::character("BG"));

    // The other direction: a member assigned directly is seen at once through get(), in any letter
    // case.
    p.cegevmc = "2026";
    p.fkodjog = "1101";
    EXPECT_EQ(p.get("CEGEVMC"), Value::character("2026"));
    EXPECT_EQ(p.get("fkodjog"), Value::character("1101"));
}

TEST(PublicVariables, AValueThatDoesNotFitChangesNothing)
{
    PublicVariables p;
    struct Case {
        const char *name;
        Value value;
    };
    // Types are not converted on the way in: the text "3" is no number and the number 1 is no
    // logical. 1 << 40 is 1099511627776, while an int ends at 2147483647.
    const Case cases[] = {
        {"handle", Value::character("3")},
        {"handle", Value::number(Decimal::fromUnits(25, 1))},  // 2.5: ids take no fraction
        {"handle", Value::floating(1.5)},
        {"handle", Value::number(std::int64_t(1) << 40)},  // beyond an int
        {"handle", Value()},
        {"connection_name", Value::number(1)},
        {"_debug", Value::number(1)},
        {"color_fontsize", Value::character("10")},
        {"nincs_ilyen", Value::number(1)},  // never declared
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(p.set(c.name, c.value)) << c.name << " " << c.value.toDisplayString().toStdString();
    }
    // Checked after the whole table, so a refused value that had still been stored would show
    // here.
    EXPECT_EQ(p.handle, -1);
    EXPECT_EQ(p.connection_name, "");
    EXPECT_FALSE(p._debug);
    EXPECT_FALSE(p.color_fontsize.has_value());
    EXPECT_FALSE(p.has("nincs_ilyen"));
    EXPECT_TRUE(p.set("handle", Value::floating(2.0)));  // a whole float is fine
    EXPECT_EQ(p.handle, 2);
}

TEST(PublicVariables, DeclaredVariablesJoinTheNamedView)
{
    PublicVariables p;
    EXPECT_TRUE(p.declare("melyseg"));
    // Declared without a value, the variable starts as false and not as null.
    EXPECT_EQ(p.get("MELYSEG"), Value::logical(false));  // PUBLIC gives .F.
    EXPECT_TRUE(p.set("Melyseg", Value::number(8)));
    EXPECT_EQ(p.get("melyseg"), Value::number(8));
    // Declaring again succeeds but does not assign, so code may declare a name without knowing
    // whether it exists.
    EXPECT_TRUE(p.declare("MELYSEG", Value::number(1)));  // already there: keeps its value
    EXPECT_EQ(p.get("melyseg"), Value::number(8));
    EXPECT_TRUE(p.declare("handle", Value::number(5)));  // a member keeps its value too
    EXPECT_EQ(p.handle, -1);
    EXPECT_TRUE(p.declare("ujkód", Value::character("x")));
    EXPECT_EQ(p.get("UJKÓD"), Value::character("x"));
    // Not names: empty, a digit first, a blank, a dot, an arrow.
    for (const char *bad : {"", "1abc", "a b", "a.b", "m->x"})
        EXPECT_FALSE(p.declare(bad)) << bad;

    const QStringList names = p.names();
    // Declared names come after the members, spelled as first declared. The repeated declarations
    // of MELYSEG and handle added no entry.
    EXPECT_EQ(names.mid(names.size() - 2), (QStringList{"melyseg", "ujkód"}));
    EXPECT_TRUE(names.contains("handle"));
    EXPECT_FALSE(names.contains("datapath"));
}

TEST(PublicVariables, DumpNeverShowsSecrets)
{
    PublicVariables p;
    p.user_password = "Titok123";
    p.serverconpass = "szerverjelszo";
    p.passwordm = "javasolt";
    p.fkodnev = "Gazda Béla";
    // Masking also covers variables declared at run time, so it cannot depend on a member being
    // known beforehand.
    p.declare("admin_pass", Value::character("rejtett"));
    p.declare("kedv_szin", Value::character("kék"));
    const QString dump = p.dump();
    // The values themselves must be absent, while the names stay visible with *** in the place of
    // the value.
    for (const char *secret : {"Titok123", "szerverjelszo", "javasolt", "rejtett"})
        EXPECT_FALSE(dump.contains(secret)) << secret;
    for (const char *line : {"user_password = ***", "serverconpass = ***", "passwordm = ***", "admin_pass = ***",
                             "fkodnev = Gazda Béla", "kedv_szin = kék", "handle = -1"})
        EXPECT_TRUE(dump.contains(line)) << line;
    EXPECT_TRUE(PublicVariables::isSecret("USER_PASSWORD"));
    EXPECT_FALSE(PublicVariables::isSecret("fkodnev"));
    EXPECT_EQ(p.get("user_password"), Value::character("Titok123"));  // code still reads it
}

TEST(PublicVariables, OneObjectForTheProgram)
{
    publicVariables().useridm = 7;
    EXPECT_EQ(publicVariables().get("useridm"), Value::number(7));
    // Puts the start values back, because the object outlives this test and others in the same
    // process would see the 7.
    publicVariables() = PublicVariables();
    EXPECT_EQ(publicVariables().useridm, 0);
}

}  // namespace
}  // namespace tav
