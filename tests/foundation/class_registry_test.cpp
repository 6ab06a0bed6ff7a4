/*
 * Registers two small forms under names and then has the registry find, build and run them by
 * those names. One form records its creation steps and can refuse to load; the other takes over
 * its opener's data scope. Registration happens once for the whole program, during static
 * initialisation, so the tests share the registered names and those that try to add a name again
 * expect a refusal.
 */
#include "form_fixture.h"
#include "foundation/a_form.h"
#include "foundation/class_registry.h"
#include "foundation/form_windows.h"
#include "platform/rows/data_scope.h"

#include <gtest/gtest.h>
#include <memory>

namespace tav {
namespace {

// A form that refuses its Load when its first argument says so, and records
// the steps of its creation.
class probe_form : public a_form {
public:
    // Argument 0 decides whether Load refuses and argument 1 is the caption; several tests pass
    // the first one alone.
    probe_form(const FormArguments &arguments, QWidget *parent)
        : a_form(parent), refuse_(arguments.value(0).toBool()), caption_(arguments.value(1).toString())
    {
    }
    QString steps;
    QString caption() const { return caption_; }

protected:
    bool Load() override
    {
        // If the base class refuses, no step is recorded; if this form refuses, the L is already
        // there.
        if (!a_form::Load())
            return false;
        steps += QStringLiteral("L");
        return !refuse_;
    }
    void Init() override
    {
        a_form::Init();
        // Together with Load this gives LI, which proves both the order and that each ran once.
        steps += QStringLiteral("I");
    }

private:
    bool refuse_;
    QString caption_;
};

// The initialiser does the registering, and the kept result lets a test assert that it worked. The
// mixed case and the prefix are part of what the name tests check.
const bool probeRegistered = registerFormClass<probe_form>(QStringLiteral("umb9.Probe_Form"));

// A dialog that works on its opener's result sets.
class scoped_probe : public a_form {
public:
    // The third parameter is what lets the opener's scope in; probe_form has no such parameter,
    // and registerFormClass accepts both shapes.
    scoped_probe(const FormArguments &, QWidget *parent, std::shared_ptr<DataScope> callerScope)
        : a_form(parent, std::move(callerScope))
    {
    }
};

const bool scopedProbeRegistered = registerFormClass<scoped_probe>(QStringLiteral("scoped_probe"));

TEST(ClassRegistry, NamesCompareWithoutCaseAndWithOptionalLibraryPrefix)
{
    ASSERT_TRUE(probeRegistered);
    for (const char *name : {"probe_form", "PROBE_FORM", "umb9.probe_form", "UMB9.Probe_Form", " probe_form "})
        EXPECT_TRUE(ClassRegistry::instance().contains(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(ClassRegistry::instance().contains(QStringLiteral("probe")));
    // The prefix with nothing after it is not a name, so it is neither found here nor accepted for
    // registration below.
    EXPECT_FALSE(ClassRegistry::instance().contains(QStringLiteral("umb9.")));
}

TEST(ClassRegistry, SecondRegistrationOfANameIsRefused)
{
    // The spelling differs in case and lacks the prefix, yet it counts as the same name.
    EXPECT_FALSE(registerFormClass<probe_form>(QStringLiteral("PROBE_FORM")));
    EXPECT_FALSE(registerFormClass<probe_form>(QStringLiteral("umb9.")));
    EXPECT_FALSE(ClassRegistry::instance().add(QStringLiteral("empty_factory"), FormFactory{}));
}

using ClassRegistryForms = testing::FormTest;

TEST_F(ClassRegistryForms, CreatesByNameWithArgumentsThroughLoadAndInit)
{
    // Created without a parent, so the unique_ptr is the owner.
    std::unique_ptr<a_form> form(createForm(QStringLiteral("umb9.probe_form"), {false, QStringLiteral("Cím")}));
    auto *probe = dynamic_cast<probe_form *>(form.get());
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->steps, QStringLiteral("LI"));
    EXPECT_EQ(probe->caption(), QStringLiteral("Cím"));
    EXPECT_TRUE(probe->isCreated());
    EXPECT_FALSE(probe->isVisible());
}

TEST_F(ClassRegistryForms, FormWhoseLoadRefusesIsNotCreated)
{
    EXPECT_EQ(createForm(QStringLiteral("probe_form"), {true}), nullptr);
    // An empty optional tells a form that never ran from one that ran and handed back a value.
    EXPECT_EQ(runModalForm(QStringLiteral("probe_form"), {true}), std::nullopt);
}

TEST_F(ClassRegistryForms, ModalFormHandsItsResultBackThroughRecKer)
{
    // Starts from 0, so the 42 read later can come from nowhere but the callback.
    publicVariables().rec_ker = Value::number(0);
    // Has to be set up before runModalForm, which does not return until the window is closed.
    test::whenModalShown([](QWidget *window) {
        // The value must be stored before the close, since that ends the modal run and the result
        // is taken from rec_ker afterwards.
        publicVariables().rec_ker = Value::number(42);
        window->close();
    });
    const std::optional<Value> result = runModalForm(QStringLiteral("UMB9.PROBE_FORM"), {false});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->toInt(), 42);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ClassRegistryForms, FormWorksInTheOpenersScopeOrInOneOfItsOwn)
{
    ASSERT_TRUE(scopedProbeRegistered);
    const auto opener = std::make_shared<DataScope>();
    std::unique_ptr<a_form> shared(createForm(QStringLiteral("scoped_probe"), {}, nullptr, opener));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->sharedDataScope(), opener);

    // No opener is given, so the form must come with a scope that is its own and not null.
    std::unique_ptr<a_form> own(createForm(QStringLiteral("scoped_probe")));
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own->sharedDataScope(), nullptr);
    EXPECT_NE(own->sharedDataScope(), opener);
    // A form built without a scope argument keeps a scope of its own too.
    std::unique_ptr<a_form> probe(createForm(QStringLiteral("probe_form"), {false}, nullptr, opener));
    // The opener's scope was offered here too, but this constructor does not take it.
    ASSERT_NE(probe, nullptr);
    EXPECT_NE(probe->sharedDataScope(), opener);
}

TEST_F(ClassRegistryForms, UnknownClassGivesNull)
{
    EXPECT_EQ(createForm(QStringLiteral("umb9.nincs_ilyen")), nullptr);
}

}  // namespace
}  // namespace tav
