/*
 * Tests navigation routines that take table and field names as text and look rows up by key, step
 * through them, select them or copy them. Each works in a data scope: it finds a table by the
 * alias taken from the file name, uses the tag named by the caller, and opens its result as
 * another table in the same scope. Failure is reported as false, in xskip also through a message
 * box. The last test calls the same routines by name from expressions, which must reach the same
 * scope.
 */
#include "foundation/legacy_navigation.h"

#include "foundation/routine_registry.h"
#include "platform/expr/expr_expression.h"
#include "platform/table/local_table.h"
#include "working_folder_test.h"

using namespace tav;

namespace {

// A working folder of its own holding the customers `vevo` (open as a
// cursor with the tags `kod` and `nev`) for the old navigation routines.
class LegacyNavigation : public tav::test::WorkingFolderTest {
protected:
    // The rows are in kod order, A01, B01, B02, C01, and the expected neighbours in the tests
    // below depend on it.
    void SetUp() override
    {
        WorkingFolderTest::SetUp();
        vevo_ = scope_.create(QStringLiteral("vevo"), customerFields());
        const char *rows[][3] = {{"A01", "Alfa", "Pécs"}, {"B01", "Béta", "Győr"}, {"B02", "Bolt", "Pécs"}, {"C01", "Cékla", "Eger"}};
        for (const auto &row : rows)
            vevo_->append({text(row[0]), text(row[1]), text(row[2])});
        vevo_->index(IndexTagDefinition::on(QStringLiteral("kod"), upperFieldKey(QStringLiteral("kod"))));
        vevo_->index(IndexTagDefinition::on(QStringLiteral("nev"), upperFieldKey(QStringLiteral("nev"))));
        // Neither tag is left in force, so a test that needs an order has to set it or have the
        // routine choose it.
        vevo_->setOrder(0);
    }
    static FieldList customerFields()
    {
        return {Field{"kod", Type::Character, 5}, Field{"nev", Type::Character, 20}, Field{"varos", Type::Character, 15}};
    }
    // UTF-8 because the names and towns contain accented letters.
    static Value text(const char *s) { return Value::character(QString::fromUtf8(s)); }
    // The values of one field of every row of the set open as `alias`, trimmed.
    QStringList column(const QString &alias, const QString &field) const
    {
        QStringList out;
        const std::shared_ptr<ResultSet> set = scope_.set(alias);
        // A text no row contains, so a set that was never opened cannot pass for an empty one.
        if (!set)
            return {QStringLiteral("(nincs nyitva)")};
        // Follows the order in force and moves the record pointer of the set it reads.
        for (bool on = set->goTop(); on; on = set->skip())
            out << set->value(field)->text().trimmed();
        return out;
    }
    // Reads the row vevo stands on without moving it; at end of file this is an empty text.
    QString current(const char *field = "kod") const { return vevo_->value(QString::fromLatin1(field))->text().trimmed(); }

    std::shared_ptr<ResultSet> vevo_;
};

TEST_F(LegacyNavigation, AliasIsTheNameUpToItsFirstPoint)
{
    // Folder and outer blanks are dropped and the rest is cut at the first point, so vevo.x.dbf
    // gives vevo. Upper and lower case stay as written.
    const std::pair<const char *, const char *> cases[] = {
        {"vevo.dbf", "vevo"}, {"vevo", "vevo"}, {"adat\\vevo.x.dbf", "vevo"}, {"adat/Vevo.DBF", "Vevo"}, {" t.dbf ", "t"}};
    for (const auto &[file, alias] : cases)
        EXPECT_EQ(legacyAlias(QString::fromUtf8(file)).toStdString(), alias) << file;
}

TEST_F(LegacyNavigation, SoftseekStopsOnTheNextKey)
{
    // softseek gets no table or tag name: it searches the current set in its current order.
    vevo_->setOrder(QStringLiteral("kod"));
    struct Case {
        const char *key;
        bool found;
        const char *pointer;  // "" at end of file
    };
    // A key matches as a prefix, so B finds B01. BZ matches nothing and the pointer rests on the
    // next higher key, C01; nothing follows Z, which leaves end of file.
    const Case cases[] = {{"B", true, "B01"}, {"B02", true, "B02"}, {"BZ", false, "C01"}, {"A", true, "A01"}, {"Z", false, ""}};
    for (const Case &c : cases) {
        EXPECT_EQ(softseek(scope_, text(c.key)), c.found) << c.key;
        EXPECT_EQ(current().toStdString(), c.pointer) << c.key;
    }
}

TEST_F(LegacyNavigation, XseekLeavesTheFoundOrLastRowInTheResultFile)
{
    struct Case {
        const char *key;
        bool found;
        const char *row;
    };
    // Unlike softseek, a miss gives the last row: Alfa would fall between A01 and B01, yet the
    // result is C01. It misses because the search runs on kod and not on the name.
    const Case cases[] = {{"B02", true, "B02"}, {"B", true, "B01"}, {"X", false, "C01"}, {"Alfa", false, "C01"}};
    for (const Case &c : cases) {
        EXPECT_EQ(xseek(scope_, QStringLiteral("vevo.dbf"), QStringLiteral("kod"), text(c.key), QStringLiteral("talalat.dbf")), c.found) << c.key;
        // Exactly one row each time, so every call replaces the result of the one before.
        EXPECT_EQ(column(QStringLiteral("talalat"), QStringLiteral("kod")), QStringList{QString::fromUtf8(c.row)}) << c.key;
    }
    EXPECT_TRUE(QFile::exists(work_.filePath("talalat.dbf")));
    // Opening the result file must not leave it selected; callers go on working in vevo.
    EXPECT_EQ(scope_.currentAlias(), QStringLiteral("vevo"));

    // The same key was found above, so it is the extra argument alone that makes this call fail,
    // and no result set is opened.
    EXPECT_FALSE(xseek(scope_, QStringLiteral("vevo.dbf"), QStringLiteral("kod"), text("B02"), QStringLiteral("masik.dbf"), 1));
    EXPECT_FALSE(scope_.used(QStringLiteral("masik")));
    // A result name that leads out of the working folder makes the call fail, and no file appears
    // there.
    EXPECT_FALSE(xseek(scope_, QStringLiteral("vevo.dbf"), QStringLiteral("kod"), text("B02"), QStringLiteral("../kint.dbf")));
    EXPECT_FALSE(QFile::exists(QDir(work_.path()).absoluteFilePath(QStringLiteral("../kint.dbf"))));
}

TEST_F(LegacyNavigation, XskipStopsAtTheEndsWithTheirMessages)
{
    struct Case {
        const char *key;
        int skip;
        bool needMessage;
        bool result;
        const char *message;  // "" for none
        const char *pointer;
    };
    // The routine first looks up the key and then steps. From C01 two rows back is B01; three back
    // from B01 runs past the start and stops on A01. The key X is not found, which leaves the last
    // row, so a step forward ends as it does from C01. A step of 5 still moves from B01 to B02
    // only.
    const Case cases[] = {
        {"A01", 1, true, true, "", "B01"},
        {"C01", -2, true, true, "", "B01"},
        {"C01", 1, true, false, "Állomány vége!", "C01"},
        {"B01", -3, true, false, "Állomány eleje!", "A01"},
        {"X", 1, true, false, "Állomány vége!", "C01"},
        {"C01", 1, false, false, "", "C01"},
        {"A01", -1, false, false, "", "A01"},
        {"B01", 5, true, true, "", "B02"},  // forward is always one row
    };
    for (const Case &c : cases) {
        // Messages collect in the host, so they are cleared to count just those of this case.
        host_.clear();
        EXPECT_EQ(xskip(scope_, QStringLiteral("vevo.dbf"), QStringLiteral("kod"), QStringLiteral("kod"), text(c.key), c.skip,
                        QStringLiteral("lepes.dbf"), c.needMessage),
                  c.result)
            << c.key << " " << c.skip;
        EXPECT_EQ(host_.messages(), *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList()) << c.key << " " << c.skip;
        EXPECT_EQ(current().toStdString(), c.pointer) << c.key << " " << c.skip;
        // Only a successful step is expected to put its row into the result file.
        if (c.result) {
            EXPECT_EQ(column(QStringLiteral("lepes"), QStringLiteral("kod")), QStringList{QString::fromUtf8(c.pointer)});
        }
        for (const ScriptedUiHost::Call &box : host_.calls(ScriptedUiHost::Kind::MessageBox))
            EXPECT_EQ(box.style, 16);
    }
}

TEST_F(LegacyNavigation, XseekSelectCopiesRowsOfTheKeyPrefixThatMeetTheCondition)
{
    struct Case {
        const char *prefix;
        const char *condition;
        bool result;
        QStringList rows;
    };
    // An empty condition lets every row pass and an empty prefix takes in all keys; blanks around
    // the prefix are ignored. Fields may be named with or without the alias. No matching row and a
    // condition that cannot be parsed both give false.
    const Case cases[] = {
        {"B", "1=1", true, {"B01", "B02"}},
        {" B ", "", true, {"B01", "B02"}},
        {"B", "varos = 'Pécs'", true, {"B02"}},
        {"B", "vevo.varos = 'Győr'", true, {"B01"}},
        {"", "varos = 'Pécs'", true, {"A01", "B02"}},
        {"B", "varos = 'Eger'", false, {}},
        {"X", "1=1", false, {}},
        {"B", "((", false, {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(xseek_select(scope_, QStringLiteral("vevo.dbf"), QStringLiteral("kod"), QString::fromUtf8(c.prefix),
                               QStringLiteral("valogat.dbf"), QString::fromUtf8(c.condition)),
                  c.result)
            << c.prefix << " " << c.condition;
        // The result set is not read after a failed call, since it could still hold the rows of an
        // earlier case.
        if (c.rows.isEmpty())
            continue;
        EXPECT_EQ(column(QStringLiteral("valogat"), QStringLiteral("kod")), c.rows) << c.prefix << " " << c.condition;
    }
}

TEST_F(LegacyNavigation, SeekFillWritesTheLookedUpValue)
{
    const auto szla = scope_.create(QStringLiteral("szla"), {Field{"vkod", Type::Character, 5}, Field{"vnev", Type::Character, 20}});
    // The two middle keys, one unknown and one empty, must leave the old text in place.
    for (const char *kod : {"B02", "ZZZ", "", "A01"})
        szla->append({text(kod), text("régi")});
    // For each row of szla the key expression is looked up in vevo and the value expression is
    // taken from the row found: B02 leads to Bolt and is written as BOLT.
    EXPECT_TRUE(seek_fill(scope_, QStringLiteral("vevo.dbf"), QStringLiteral("kod"), QStringLiteral("UPPER(nev)"),
                          QStringLiteral("szla.dbf"), QStringLiteral("ALLTRIM(vkod)"), QStringLiteral("vnev")));
    EXPECT_EQ(column(QStringLiteral("szla"), QStringLiteral("vnev")), (QStringList{"BOLT", "régi", "régi", "ALFA"}));

    // A target field that does not exist makes the call fail.
    EXPECT_FALSE(seek_fill(scope_, QStringLiteral("vevo.dbf"), QStringLiteral("kod"), QStringLiteral("nev"),
                           QStringLiteral("szla.dbf"), QStringLiteral("vkod"), QStringLiteral("nincsilyen")));
}

TEST_F(LegacyNavigation, DbfTodbfCopiesThroughTheFieldMap)
{
    // The source is a table file that nobody has open yet.
    const FieldList fields = customerFields();
    {
        // The block ends the test's own hold on the file, so the routine has to open it by itself.
        TableOpenResult made = LocalTable::create(work_.filePath("forras.dbf"), fields);
        ASSERT_TRUE(made.ok());
        ResultSet forras(QStringLiteral("forras"), made.store);
        forras.append({text("K1"), text("Kovács"), text("Pécs")});
        forras.append({text("K2"), text("Nagy"), text("")});
    }
    {
        TableOpenResult made = LocalTable::create(work_.filePath("cel.dbf"),
                                                  {Field{"nagynev", Type::Character, 20}, Field{"jel", Type::Character, 12}, Field{"varos", Type::Character, 15}});
        ASSERT_TRUE(made.ok());
        ResultSet cel(QStringLiteral("cel"), made.store);
        // This old row must vanish in the first copy, which empties the target.
        cel.append({text("régi sor"), text(""), text("")});
    }
    const auto terkep = scope_.create(QStringLiteral("terkep"), {Field{"mit", Type::Character, 40}, Field{"hova", Type::Character, 10}});
    // Each pair is an expression on the source row and the target field for its value. Field names
    // match in any case, and an entry without a target field is passed over. For the first row,
    // the second pair gives K1 + - + Pécs.
    const std::pair<const char *, const char *> map[] = {
        {"UPPER(nev)", "NAGYNEV"}, {"ALLTRIM(kod) + '-' + varos", "jel"}, {"'kimarad'", ""}, {"varos", "varos"}};
    for (const auto &[mit, hova] : map)
        terkep->append({text(mit), text(hova)});

    ASSERT_TRUE(dbf_todbf(scope_, QStringLiteral("forras.dbf"), QStringLiteral("cel.dbf"), false, QStringLiteral("terkep")));
    EXPECT_EQ(column(QStringLiteral("cel"), QStringLiteral("nagynev")), (QStringList{"KOVÁCS", "NAGY"}));
    EXPECT_EQ(column(QStringLiteral("cel"), QStringLiteral("jel")), (QStringList{"K1-Pécs", "K2-"}));
    EXPECT_EQ(column(QStringLiteral("cel"), QStringLiteral("varos")), (QStringList{"Pécs", ""}));

    // Kept open by the caller: the rows are added.
    ASSERT_TRUE(dbf_todbf(scope_, QStringLiteral("forras.dbf"), QStringLiteral("cel.dbf"), true, QStringLiteral("terkep")));
    // Two rows from the first copy and two more added.
    EXPECT_EQ(column(QStringLiteral("cel"), QStringLiteral("nagynev")).size(), 4);

    // The unknown field has to be noticed before the target is emptied, so the four rows are still
    // there although the call asks for a fresh copy.
    terkep->append({text("kod"), text("nincsilyen")});
    EXPECT_FALSE(dbf_todbf(scope_, QStringLiteral("forras.dbf"), QStringLiteral("cel.dbf"), false, QStringLiteral("terkep")));
    EXPECT_EQ(column(QStringLiteral("cel"), QStringLiteral("nagynev")).size(), 4) << "nothing emptied";
    EXPECT_FALSE(dbf_todbf(scope_, QStringLiteral("nincs.dbf"), QStringLiteral("cel.dbf"), false, QStringLiteral("terkep")));
}

}  // namespace

namespace {

// Module programs and templates call the routines by name; they act on the
// data session the expression reads its names from.
TEST_F(LegacyNavigation, CalledByNameInTheExpressionsDataSession)
{
    // The names are known to expressions only after registration, so this comes before the first
    // evaluation.
    registerCommonRoutines();
    ExprScope names;
    // Both the routines and names such as egy.nev are resolved in this scope.
    names.setDataScope(&scope_);
    struct Case {
        const char *expression;
        const char *display;
        const char *message;
    };
    // The order matters, as later cases read what earlier ones left. The first xseek opens egy on
    // B02, so egy.nev is Bolt; stepping back one row from B02 rewrites egy with B01. The final
    // softseek works on vevo in kod order, which the routines before it left selected.
    const Case cases[] = {
        {"xseek('vevo.dbf', 'kod', 'B02', 'egy.dbf')", ".T.", ""},
        {"ALLTRIM(egy.nev)", "Bolt", ""},
        {"xskip('vevo.dbf', 'kod', 'kod', 'C01', 1, '', .T.)", ".F.", "Állomány vége!"},
        {"xskip('vevo.dbf', 'kod', 'kod', 'B02', -1, 'egy.dbf', .T.)", ".T.", ""},
        {"ALLTRIM(egy.kod)", "B01", ""},
        {"xseek_select('vevo.dbf', 'kod', 'B', 'tobb.dbf', \"varos = 'Pécs'\")", ".T.", ""},
        {"xseek('vevo.dbf', 'kod', 'B02', 'egy.dbf', 7)", ".F.", ""},
        {"softseek('C')", ".T.", ""},  // in the order the routines left on vevo
    };
    for (const Case &c : cases) {
        host_.clear();
        const EvalResult r = Expression::compile(QString::fromUtf8(c.expression)).evaluate(names);
        // A routine that answers .F. has still evaluated correctly; only an error in the
        // expression stops the test.
        ASSERT_TRUE(r.ok()) << c.expression << ": " << r.error.toStdString();
        EXPECT_EQ(r.value.toDisplayString().toStdString(), c.display) << c.expression;
        EXPECT_EQ(host_.messages(), *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList()) << c.expression;
    }
    // The last argument has to be logical: a number in its place is an evaluation error and not a
    // plain .F. result.
    EXPECT_FALSE(Expression::compile(QStringLiteral("xskip('vevo.dbf', 'kod', 'kod', 'C01', 1, '', 1)")).evaluate(names).ok());
    // The result tables were opened in the test's scope and not in the global one.
    EXPECT_FALSE(DataScope::global()->used(QStringLiteral("egy")));
}

}  // namespace
