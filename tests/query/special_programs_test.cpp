/*
 * Runs registered programs by name through `run` and through the registry itself. A text is split
 * into name and parameter, the source goes to `_lek.tfile`, and the program gets the scope and the
 * parameter. The registry is one for the whole test program, so the tests register through
 * `ScopedSpecialProgram`, which takes its entry out again at the end of its block.
 */
#include "query/special_programs.h"

#include "platform/rows/data_scope.h"
#include "platform/ui/scripted_ui_host.h"

#include <gtest/gtest.h>
#include <ostream>

// Stands outside the namespaces because googletest finds it by argument-dependent lookup, and
// QString is a global type.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace tav {
namespace {

class SpecialProgramsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // `run` writes into the current row of `_lek`, so there has to be one.
        const auto lek = scope_.create(QStringLiteral("_lek"), {Field{QStringLiteral("tfile"), Type::Character, 15}});
        lek->appendBlank();
    }
    // Trimmed because a character field of width 15 may come back padded.
    QString tfile() const { return scope_.set(QStringLiteral("_lek"))->value(QStringLiteral("tfile"))->text().trimmed(); }

    ScriptedUiHost host_;
    ScopedUiHost scopedHost_{host_};
    DataScope scope_;
};

TEST_F(SpecialProgramsTest, RunSplitsNameAndParameterAtTheFirstBlankAndWritesTheSource)
{
    struct Case {
        const char *text;
        const char *parameter;
    };
    // Letter case and leading blanks of the name do not matter, and one blank ends it. In the
    // third text the second blank therefore stays in the parameter: " x".
    const Case cases[] = {{"Prog_A", ""}, {"prog_a 2024 12", "2024 12"}, {"  PROG_A  x", " x"}};
    for (const Case &c : cases) {
        // A start value no case expects, so a program that never ran cannot pass for one with an
        // empty parameter.
        QString seen = QStringLiteral("(not run)");
        DataScope *seenScope = nullptr;
        // Registered anew in each round; `added()` holds the second time only because the round
        // before removed its entry.
        ScopedSpecialProgram program(QStringLiteral("prog_a"), [&](DataScope &scope, const QString &parameter) {
            seen = parameter;
            seenScope = &scope;
            return true;
        });
        ASSERT_TRUE(program.added());
        EXPECT_TRUE(run(scope_, QString::fromUtf8(c.text), QStringLiteral("vw_szamla2024"))) << c.text;
        EXPECT_EQ(seen, QString::fromUtf8(c.parameter)) << c.text;
        EXPECT_EQ(seenScope, &scope_);
        EXPECT_EQ(tfile(), QStringLiteral("vw_szamla2024"));
    }
    EXPECT_FALSE(SpecialPrograms::instance().contains(QStringLiteral("prog_a")));
}

TEST_F(SpecialProgramsTest, AnUnknownNameIsReportedAndNothingRuns)
{
    EXPECT_FALSE(run(scope_, QStringLiteral("nincs_ilyen 1"), QStringLiteral("szamla")));
    EXPECT_EQ(host_.messages(), QStringList{QStringLiteral("A(z) nincs_ilyen program nem található!")});
}

TEST_F(SpecialProgramsTest, TheFirstRegistrationOfANameStays)
{
    int ran = 0;
    ScopedSpecialProgram first(QStringLiteral("proba_gen"), [&](DataScope &, const QString &) { return ++ran, true; });
    // The same name once case and outer blanks are ignored. Its program returns false, so the true
    // result below shows that the first one ran.
    ScopedSpecialProgram second(QStringLiteral(" PROBA_GEN "), [&](DataScope &, const QString &) { return false; });
    EXPECT_TRUE(first.added());
    EXPECT_FALSE(second.added());
    EXPECT_TRUE(SpecialPrograms::instance().run(QStringLiteral("Proba_Gen"), scope_));
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(SpecialPrograms::instance().add(QString(), [](DataScope &, const QString &) { return true; }));
}

}  // namespace
}  // namespace tav
