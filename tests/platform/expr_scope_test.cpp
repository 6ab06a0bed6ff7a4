// Name resolution, statements, objects and registered routines.

#include "expr_test_support.h"

#include <QHash>

namespace tav {
namespace {

using test::evalText;
using test::typed;
using test::ValueRow;

// An object with properties by name, member objects and one method that adds its arguments.
class TestObject : public PropertyObject {
public:
    // Lookup is an exact, case-sensitive match on the key, so the keys in props must be lower
    // case. ThisForm.Caption finds "caption" because the name arrives already folded. An unknown
    // name gives nullopt, which is different from a property that holds an empty value.
    std::optional<Value> property(const QString &name) const override
    {
        if (!props.contains(name))
            return std::nullopt;
        return props.value(name);
    }
    // There are three outcomes. False means the property does not exist, true with error filled
    // means it exists but refuses the value, and true with error untouched means the value was
    // stored. StatementErrorsSayWhere relies on the first two giving different messages.
    bool setProperty(const QString &name, const Value &value, QString &error) override
    {
        if (!props.contains(name))
            return false;
        // The type check comes before the store, so a refused value leaves the old one in place.
        if (name == u"readonly" && value.type() != Type::Logical) {
            error = QStringLiteral("logikai érték kell");
            return true;
        }
        props[name] = value;
        return true;
    }
    // For an unknown name QHash::value returns a default-constructed pointer, which is null, and
    // that becomes the "ismeretlen objektum" error.
    PropertyObject *member(const QString &name) override { return members.value(name); }
    // Nullopt means there is no such method, while an engaged result means the method ran. The sum
    // of no arguments is the default Decimal.
    std::optional<EvalResult> call(const QString &name, std::span<const Value> args) override
    {
        if (name != u"osszead")
            return std::nullopt;
        // Counted after the name check, so calls to unknown methods do not show up in the counter.
        ++calls;
        Decimal sum;
        for (const Value &v : args)
            sum = sum + v.toDecimal();
        return EvalResult{Value::number(sum), {}};
    }

    // Keys are in lower case, because property() and setProperty() compare them as they are.
    QHash<QString, Value> props;
    // Plain pointers that this object does not own. In the fixture they point at sibling members
    // and even form a cycle: the form holds txtnev, and txtnev holds parent.
    QHash<QString, PropertyObject *> members;
    int calls = 0;
};

// The names overlap on purpose, so that each step of the lookup order has a loser to beat: nev is
// both a field and a local, x a local and a form variable, y a form variable and a public one, and
// z is public alone. The stored texts name their source, so a wrong winner is readable in the
// failure message.
class ExprScopeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        locals.set("nev", Value::character("local nev"));
        locals.set("x", Value::character("local x"));
        form.set("x", Value::character("form x"));
        form.set("y", Value::character("form y"));
        publics.set("y", Value::character("public y"));
        publics.set("z", Value::character("public z"));
        // The scope is handed addresses of fixture members, so a statement run through it changes
        // row, buffer, the stores and the objects directly, and the tests can check them there.
        scope.setCurrent(&row);
        scope.setAlias("t", &buffer);
        scope.setLocals(&locals);
        scope.setFormVariables(&form);
        scope.setPublics(&publics);
        scope.setThisForm(&thisForm);
        scope.setThis(&input);
        // The property and member keys must be lower case here, although the expressions spell
        // them Caption, txtNev and ReadOnly.
        thisForm.props.insert("caption", Value::character("Partnerek"));
        thisForm.members.insert("txtnev", &input);
        input.props.insert("value", Value::character(""));
        input.props.insert("readonly", Value::logical(false));
        input.members.insert("parent", &thisForm);
    }

    // For texts that must compile: evalText records a test failure on a syntax error. Runtime
    // errors come back as text starting with "ERROR:".
    QString run(const char *text) { return typed(evalText(QString::fromUtf8(text), scope)); }
    // Unlike run(), a syntax error is an expected outcome here and comes back with the prefix
    // "SYNTAX:", so a table can tell it from a runtime error.
    QString exec(const char *text)
    {
        const Expression s = Expression::compileStatement(QString::fromUtf8(text));
        if (!s.isValid())
            return QStringLiteral("SYNTAX:") + s.error().message();
        return typed(s.evaluate(scope));
    }

    // Both rows have a field nev with different texts, which shows whether a bare name or the
    // alias t was used.
    ValueRow row{{{"nev", Value::character("Kovács")}, {"kód", Value::number(7)}}};
    ValueRow buffer{{{"nev", Value::character("Kiss")}, {"osszeg", Value::number(100)}}};
    VariableStore locals, form, publics;
    TestObject thisForm, input;
    // Declared last, so it is destroyed first, before the rows, stores and objects it points to.
    ExprScope scope;
};

TEST_F(ExprScopeTest, NamesResolveFieldThenLocalFormPublic)
{
    // Positions in the messages count characters from 1: in "1 + q.nev" the name starts at the
    // fifth. For a dotted name the position is that of its first part, even when a later part is
    // the one not found.
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"nev", "C:Kovács"},          // a field of the current row first
        {"NEV", "C:Kovács"},
        {"KÓD", "N:7"},               // accented letters fold too
        {"m.nev", "C:local nev"},     // m. is always a variable
        {"x", "C:local x"},
        {"y", "C:form y"},
        {"z", "C:public z"},
        {"t.nev", "C:Kiss"},
        {"T.Osszeg + 1", "N:101"},
        {"nincs", "ERROR:Futási hiba a(z) 1. pozíción: ismeretlen név: nincs"},
        {"m.nincs", "ERROR:Futási hiba a(z) 1. pozíción: ismeretlen változó: m.nincs"},
        {"1 + q.nev", "ERROR:Futási hiba a(z) 5. pozíción: ismeretlen alias: q"},
        {"t.nincs", "ERROR:Futási hiba a(z) 1. pozíción: ismeretlen mező: t.nincs"},
        {"ThisForm.Caption", "C:Partnerek"},
        {"This.Parent.Caption", "C:Partnerek"},
        {"ThisForm.txtNev.ReadOnly", "L:.F."},
        {"ThisForm.osszead(1, 2, 3)", "N:6"},
        {"ThisForm.nincs", "ERROR:Futási hiba a(z) 1. pozíción: ismeretlen tulajdonság: nincs"},
        {"ThisForm.nincs.Value", "ERROR:Futási hiba a(z) 1. pozíción: ismeretlen objektum: nincs"},
        {"This.nincs()", "ERROR:Futási hiba a(z) 1. pozíción: ismeretlen metódus: nincs"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(run(c.text).toStdString(), c.expected) << c.text;
}

TEST_F(ExprScopeTest, BareNameFallsBackToVariableWithoutCurrentRow)
{
    // Compiled once and then evaluated against three states of the scope, so the name may not be
    // tied to a source at compile time.
    const Expression e = Expression::compile("nev");
    EXPECT_EQ(e.evaluate(scope).value, Value::character("Kovács"));
    scope.setCurrent(nullptr);
    EXPECT_EQ(e.evaluate(scope).value, Value::character("local nev"));
    // Another row with the field elsewhere: the binding follows the scope.
    ValueRow other{{{"a", Value::number(1)}, {"nev", Value::character("Nagy")}}};
    // In row the field nev has index 0, in this one index 1. An index remembered from the first
    // evaluation would read field a and give 1 instead of "Nagy".
    scope.setCurrent(&other);
    EXPECT_EQ(e.evaluate(scope).value, Value::character("Nagy"));
}

TEST_F(ExprScopeTest, StatementsAssignVariablesFieldsAndProperties)
{
    // x exists both as a local and as a form variable, and the assignment follows the same order
    // as reading, so the local changes.
    EXPECT_EQ(exec("x = 5").toStdString(), "N:5");
    EXPECT_EQ(locals.get("x"), Value::number(5));
    EXPECT_EQ(exec("y = 'új'").toStdString(), "C:új");  // assigned where it lives
    EXPECT_EQ(form.get("y"), Value::character("új"));
    EXPECT_EQ(exec("m.uj = 1").toStdString(), "N:1");  // unknown names become locals
    // The name was assigned as uj and is looked up as UJ, so the store folds names as well.
    EXPECT_TRUE(locals.contains("UJ"));
    // Assignment differs from reading here: reading nev gives the field of the current row, but
    // writing it goes to the local, so the row must still hold "Kovács" afterwards.
    EXPECT_EQ(exec("nev = 'valtozo'").toStdString(), "C:valtozo");  // a bare name is a variable, not the field
    EXPECT_EQ(row.field("nev"), Value::character("Kovács"));
    // One value goes to a list of targets, with and without the m. prefix, and the statement's own
    // result is that value.
    EXPECT_EQ(exec("STORE 3 TO a, m.b").toStdString(), "N:3");
    EXPECT_EQ(locals.get("a"), Value::number(3));
    EXPECT_EQ(locals.get("b"), Value::number(3));

    // The right side reads the field before the same field is overwritten. Through an alias the
    // field itself is the target, unlike the bare nev above.
    EXPECT_EQ(exec("t.nev = UPPER(t.nev)").toStdString(), "C:KISS");
    EXPECT_EQ(buffer.field("nev"), Value::character("KISS"));
    // Builds on the step before: t.nev is "KISS" by now, so the order of these statements matters.
    EXPECT_EQ(exec("ThisForm.txtNev.Value = t.nev + '!'").toStdString(), "C:KISS!");
    EXPECT_EQ(input.props.value("value"), Value::character("KISS!"));
    // This is the input, and its member parent leads back to the form, so the caption checked
    // below is the form's.
    EXPECT_EQ(exec("This.Parent.Caption = 'Új cím'").toStdString(), "C:Új cím");
    EXPECT_EQ(thisForm.props.value("caption"), Value::character("Új cím"));
    EXPECT_EQ(exec("ThisForm.osszead(1)").toStdString(), "N:1");
    // Exactly one call: running a statement must not evaluate the method twice, for example once
    // to check it and once for its value.
    EXPECT_EQ(thisForm.calls, 1);
    EXPECT_EQ(exec("EMPTY(1)").toStdString(), "L:.F.");  // a call is a statement
}

TEST_F(ExprScopeTest, StatementErrorsSayWhere)
{
    // When something is missing at the end, the position is one past the text: "x = " has 4
    // characters and reports 5. In "STORE 1 a" the 9 is where a stands, the place where TO was
    // expected.
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"x == 5", "SYNTAX:Szintaktikai hiba a(z) 1. pozíción: nem utasítás: értékadás vagy hívás kell"},
        {"1 + 2", "SYNTAX:Szintaktikai hiba a(z) 1. pozíción: nem utasítás: értékadás vagy hívás kell"},
        {"x = ", "SYNTAX:Szintaktikai hiba a(z) 5. pozíción: váratlan vége a kifejezésnek"},
        {"STORE 1 a", "SYNTAX:Szintaktikai hiba a(z) 9. pozíción: hiányzó TO"},
        {"t.nincs = 1", "ERROR:Futási hiba a(z) 1. pozíción: ismeretlen mező: t.nincs"},
        {"ThisForm.nincs = 1", "ERROR:Futási hiba a(z) 1. pozíción: ismeretlen tulajdonság: nincs"},
        {"ThisForm.txtNev.ReadOnly = 1", "ERROR:Futási hiba a(z) 1. pozíción: logikai érték kell"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(exec(c.text).toStdString(), c.expected) << c.text;
    // The last case above was refused with an error, and the property must have kept its former
    // value.
    EXPECT_EQ(input.props.value("readonly"), Value::logical(false));
}

TEST_F(ExprScopeTest, ProgramPublicVariablesByDefault)
{
    // No setPublics() call on this scope, so public names have to come from publicVariables().
    ExprScope plain;
    VariableStore mine;
    plain.setLocals(&mine);
    publicVariables().declare("tesztvaltozo", Value::number(5));
    EXPECT_EQ(typed(evalText("TesztValtozo + 1", plain)).toStdString(), "N:6");
    // handle was not declared by this test, yet it reads as -1: it is one of the built-in members
    // of the public variables.
    EXPECT_EQ(typed(evalText("handle", plain)).toStdString(), "N:-1");
    const Expression refused = Expression::compileStatement("handle = 'szöveg'");
    EXPECT_FALSE(refused.evaluate(plain).ok());  // a typed member keeps its type
    // A declared variable, in contrast, may change type: it was declared with the number 5 and
    // takes a text here.
    EXPECT_TRUE(Expression::compileStatement("tesztvaltozo = 'x'").evaluate(plain).ok());
    EXPECT_EQ(publicVariables().get("tesztvaltozo"), Value::character("x"));
}

TEST_F(ExprScopeTest, RecordStateOfTheCurrentRowOrAnAlias)
{
    // Set on buffer alone. row keeps its defaults, record 3 and not at the end, so the answers for
    // the alias and the current row differ.
    buffer.recno_ = 1;
    buffer.eof_ = true;
    // BOF() and FOUND() are answered by the defaults of ExprRowSource, since ValueRow does not
    // override them. The alias argument is matched without regard to case, as 'T' shows.
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"RECNO()", "N:3"},
        {"RECNO('t')", "N:1"},
        {"RECCOUNT()", "N:10"},
        {"EOF('T')", "L:.T."},
        {"EOF()", "L:.F."},
        {"BOF()", "L:.F."},
        {"DELETED()", "L:.T."},
        {"FOUND()", "L:.F."},
        {"RECNO('nincs')", "ERROR:Futási hiba a(z) 1. pozíción: ismeretlen alias: nincs"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(run(c.text).toStdString(), c.expected) << c.text;
    // Without a current row the record functions give neutral values instead of an error: 0 + 0
    // for the numbers and .F. for EOF().
    ExprScope empty;
    EXPECT_EQ(typed(evalText("RECNO() + RECCOUNT()", empty)).toStdString(), "N:0");
    EXPECT_EQ(typed(evalText("EOF()", empty)).toStdString(), "L:.F.");
}

TEST(ExprRegistry, RoutinesRegisterByNameWithoutRegardToCase)
{
    // A registry of its own, so the routines added below do not reach the global one that
    // compile() uses by default.
    FunctionRegistry registry = FunctionRegistry::standard();
    // The two numbers are the fewest and the most arguments accepted. They are checked at compile
    // time, so the lambda may read args[0] without testing the size.
    registry.add("ujkód", 1, 1, [](FunctionContext &, std::span<const Value> args) {
        return Value::number(args[0].toDecimal() + Decimal::fromInt(1));
    });
    // A null argument is passed on to the routine instead of making the result null by itself, so
    // isempty can answer .T. for it.
    registry.add("isempty", 1, 1, [](FunctionContext &, std::span<const Value> args) {
        return Value::logical(args[0].isNull() || args[0].isEmpty());
    });
    ExprScope scope;
    for (const char *text : {"ujkód(1)", "UJKÓD(1)", "UjKóD(1)"})
        EXPECT_EQ(Expression::compile(QString::fromUtf8(text), registry).evaluate(scope).value, Value::number(2)) << text;
    EXPECT_TRUE(Expression::compile("isempty(.NULL.) AND isempty('  ')", registry).test(scope));
    // The message shows the name in upper case, whatever spelling was used in the call or in
    // add().
    EXPECT_EQ(Expression::compile("ujkód()", registry).error().reason, QStringLiteral("hibás argumentumszám: UJKÓD"));
    EXPECT_FALSE(Expression::compile("ujkód(1)").isValid());  // the global registry does not have it
    // A routine that fails reports through the evaluation.
    registry.add("hibas", 0, 0, [](FunctionContext &fc, std::span<const Value>) {
        // fail() gives the reason alone. The position is added by the evaluation from the place of
        // the call, here the fifth character, and the empty Value returned after it does not count
        // as a result.
        fc.fail("nem sikerült");
        return Value();
    });
    EXPECT_EQ(Expression::compile("1 + hibas()", registry).evaluate(scope).error,
              QStringLiteral("Futási hiba a(z) 5. pozíción: nem sikerült"));
}

}  // namespace
}  // namespace tav
