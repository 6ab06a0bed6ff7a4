/*
 * Tests Output and dosnyom, which create their dialogs by name through the class registry. A spy
 * dialog registered under those names records its arguments, can refuse to load, and closes itself
 * once shown, so the tests run without a user. The record is shared by all spies and is reset
 * before each case. Registrations last as long as the program, which makes the order of the tests
 * matter.
 */
#include "foundation/output_entry.h"

#include "../platform/qt_app.h"
#include "foundation/a_form.h"
#include "foundation/class_registry.h"
#include "platform/ui/scripted_ui_host.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace tav;

namespace {

// What the spy dialogs saw: their constructor arguments and whether they were shown.
struct SpyLog {
    QList<QVariantList> created;
    int shown = 0;
    int refusals = 0;  //!< how many creations are still to refuse
};
// The log is outside the dialogs because they are created, and may be gone again, inside the call
// under test.
SpyLog &spyLog()
{
    static SpyLog log;
    return log;
}

// Stands in for a dialog: refuses to load for the report file 'hianyzik.frx'
// or while refusals are due, and closes as soon as it is shown.
class SpyDialog : public a_form {
public:
    SpyDialog(const FormArguments &arguments, QWidget *parent) : a_form(parent), arguments_(arguments)
    {
        // Recorded in the constructor, before Load, so a dialog that refuses to load is counted
        // too.
        spyLog().created.append(arguments);
    }

protected:
    bool Load() override
    {
        if (!a_form::Load())
            return false;
        // Each refusal uses up one, so a count of 2 lets the third dialog load.
        if (spyLog().refusals > 0) {
            --spyLog().refusals;
            return false;
        }
        return arguments_.value(0).toString() != u"hianyzik.frx";
    }
    void showEvent(QShowEvent *event) override
    {
        a_form::showEvent(event);
        ++spyLog().shown;
        // The zero timer lets the show event finish first and closes the dialog from the event
        // loop.
        QTimer::singleShot(0, this, &QWidget::close);
    }

private:
    FormArguments arguments_;
};

class OutputEntry : public ::testing::Test {
protected:
    // Qt needs its application object before any widget is made.
    void SetUp() override { tav::test::qtApp(); }
};
using Dosnyom = OutputEntry;

// Runs first in the program: no output dialog is registered yet.
TEST_F(OutputEntry, TellsTheUserWhileNoOutputDialogIsThere)
{
    // A dialog registered earlier in the same program cannot be missing any more, so the test has
    // nothing to check.
    if (ClassRegistry::instance().contains(QStringLiteral("output")))
        GTEST_SKIP() << "an output dialog is registered in this program";
    ScriptedUiHost host;
    ScopedUiHost scoped(host);
    EXPECT_FALSE(Output({QStringLiteral("stat1")}));
    ASSERT_EQ(host.messages().size(), 1);
    EXPECT_TRUE(host.messages()[0].contains(QStringLiteral("nem érhető el"))) << host.messages()[0].toStdString();
}

TEST_F(OutputEntry, FillsMissingArgumentsAndShowsTheDialog)
{
    // Registered with a prefix, while the call is for plain output; the lookup has to find it all
    // the same.
    registerFormClass<SpyDialog>(QStringLiteral("umb9.output"));
    struct Case {
        QVariantList given;
        QVariantList expected;
    };
    // The second argument becomes 3 when nothing is given but 1 when there is a name. The third
    // becomes 1 and the fourth false; values that are given stay.
    const Case cases[] = {
        {{}, {QString(), 3, 1, false}},
        {{QStringLiteral("stat1")}, {QStringLiteral("stat1"), 1, 1, false}},
        {{QStringLiteral("stat1"), 2}, {QStringLiteral("stat1"), 2, 1, false}},
        {{QStringLiteral("stat1"), 6, 3}, {QStringLiteral("stat1"), 6, 3, false}},
    };
    for (const Case &c : cases) {
        spyLog() = {};
        EXPECT_TRUE(Output(c.given));
        ASSERT_EQ(spyLog().created.size(), 1);
        EXPECT_EQ(spyLog().created[0], c.expected) << c.given.size() << " arguments";
        EXPECT_EQ(spyLog().shown, 1);
    }
}

TEST_F(OutputEntry, ShowsNothingWhenRefusedOrStartedAtOnce)
{
    registerFormClass<SpyDialog>(QStringLiteral("output"));
    // The first is refused by the spy's Load. The second passes true as the fourth argument, so
    // its dialog is created but not shown.
    const QVariantList cases[] = {
        {QStringLiteral("hianyzik.frx")},
        {QStringLiteral("stat1"), 1, 2, true},
    };
    for (const QVariantList &given : cases) {
        spyLog() = {};
        EXPECT_FALSE(Output(given));
        // A single creation: Output does not try again after a refusal, unlike dosnyom.
        EXPECT_EQ(spyLog().created.size(), 1);
        EXPECT_EQ(spyLog().shown, 0) << given.value(0).toString().toStdString();
    }
}

TEST_F(Dosnyom, TriesThreeTimesAndAlwaysAnswersTrue)
{
    registerFormClass<SpyDialog>(QStringLiteral("outputdos"));
    struct Case {
        int refusals;
        int created;
        int shown;
    };
    // With two refusals the third dialog is shown. With three, all attempts are used up and
    // nothing appears, yet dosnyom still returns true.
    const Case cases[] = {{0, 1, 1}, {2, 3, 1}, {3, 3, 0}};
    for (const Case &c : cases) {
        spyLog() = {};
        // Has to follow the reset, which sets the count back to 0.
        spyLog().refusals = c.refusals;
        EXPECT_TRUE(dosnyom(QStringLiteral("lista.lst")));
        EXPECT_EQ(spyLog().created.size(), c.created) << c.refusals;
        EXPECT_EQ(spyLog().shown, c.shown) << c.refusals;
        EXPECT_EQ(spyLog().created.value(0), (QVariantList{QStringLiteral("lista.lst"), 2}));
    }
}

}  // namespace
