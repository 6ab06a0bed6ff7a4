// The file chooser panel over real files: the masks, the sizes, the choices
// and their counters, the incremental search, clicked and typed on the shown
// panel.

#include "../foundation/form_fixture.h"
#include "entry/a_kgrid.h"
#include "platform/rows/data_scope.h"
#include "platform/test_files.h"
#include "query/file_val.h"
#include "query/row_access.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace tav {
namespace {

// Gives each test a folder with adat as the data folder and ev beside it. The panel lives in host_
// and keeps its list in the set filek of scope_, which the tests read next to the controls.
class FileChooser : public testing::FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        const QDir here(folder());
        ASSERT_TRUE(here.mkpath(QStringLiteral("adat/ev")) && here.mkpath(QStringLiteral("ev")));
        const std::pair<const char *, int> files[] = {{"adat/DINNYE.DBF", 10}, {"adat/CSABA.DBF", 12595}, {"adat/alma.dbf", 1},
                                                      {"adat/ABLAK.DBF", 2048}, {"adat/CSIGA.DBF", 3},  {"adat/OLVAS.TXT", 5},
                                                      {"ev/forg2024.dbf", 4}, {"adat/ev/nem_ez.dbf", 1}};
        for (const auto &[name, size] : files)
            ASSERT_TRUE(test::writeFile(here.filePath(QString::fromLatin1(name)), QByteArray(size, 'x')));
        publicVariables().datapath = here.filePath(QStringLiteral("adat"));
        host_ = std::make_unique<QWidget>();
        host_->resize(500, 300);
    }

    QPointer<file_val> open(const QString &tfile)
    {
        // The panel belongs to host_. A QPointer turns null when its panel is deleted, so a test
        // can check that it has one before using it.
        auto *panel = static_cast<file_val *>(a_form::create(new file_val({tfile}, host_.get(), scope_)));
        host_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host_.get()));
        return panel;
    }

    // SetUp puts no such set into the scope, so this and current() work only after open().
    ResultSet &filek() const { return *scope_->set(QStringLiteral("filek")); }
    QString current() const { return rows::text(filek(), "fnev"); }

    static void type(QLineEdit *box, const QString &text)
    {
        // Ctrl+A selects the old text so that the first letter replaces it. The letters arrive one
        // by one, and the search box reacts to each.
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    }
    // A click on the check box of the row showing `name`.
    void clickChoice(file_val &panel, const QString &name)
    {
        auto *model = panel.lista->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toString().trimmed() == name) {
                // Column 0 holds the name and column 1 the check box; the click goes to the
                // viewport, at the centre of that cell.
                QTest::mouseClick(panel.lista->viewport(), Qt::LeftButton, {},
                                  panel.lista->visualRect(model->index(row, 1)).center());
                return;
            }
        ADD_FAILURE() << "no row " << name.toStdString();
    }

    void TearDown() override
    {
        // Destroys the panel along with its parent while the base fixture is still standing.
        host_.reset();
        FormTest::TearDown();
    }

    std::unique_ptr<QWidget> host_;
    std::shared_ptr<DataScope> scope_ = std::make_shared<DataScope>();
};

TEST_F(FileChooser, TwoMasksTheFirstUnderTheDataFolder)
{
    QPointer<file_val> panel = open(QStringLiteral("*.dbf,ev/*.dbf"));
    ASSERT_TRUE(panel);
    // The rows are sorted by name without regard to case or folder, so alma.dbf stands between
    // ABLAK.DBF and CSABA.DBF. The size is padded to ten characters, which is why it is read with
    // rows::raw and keeps its leading blanks.
    const struct {
        const char *name, *folder, *size;
    } expected[] = {{"ABLAK.DBF", "adat/", "      2.0k"}, {"alma.dbf", "adat/", "      0.0k"}, {"CSABA.DBF", "adat/", "     12.3k"},
                    {"CSIGA.DBF", "adat/", "      0.0k"}, {"DINNYE.DBF", "adat/", "      0.0k"}, {"forg2024.dbf", "ev/", "      0.0k"}};
    ResultSet &list = filek();
    const std::vector<int> recnos = list.visibleRecnos();
    // The loop reads expected by the same index, so a differing length has to stop the test here.
    ASSERT_EQ(recnos.size(), std::size(expected));
    for (std::size_t i = 0; i < recnos.size(); ++i) {
        list.go(recnos[i]);
        EXPECT_EQ(rows::text(list, "fnev"), QString::fromLatin1(expected[i].name)) << i;
        EXPECT_TRUE(rows::text(list, "utvonal").endsWith(QString::fromLatin1(expected[i].folder))) << i;
        EXPECT_EQ(rows::raw(list, "meret"), QString::fromLatin1(expected[i].size)) << i;
        EXPECT_EQ(rows::number(list, "kell"), 0);
    }
    list.goTop();
    EXPECT_EQ(rows::text(list, "utvonal"), QDir(folder()).filePath(QStringLiteral("adat/")));
    EXPECT_EQ(panel->tetelszam->text(), QStringLiteral("6"));
    EXPECT_EQ(panel->kijelolt->text(), QStringLiteral("0"));
    EXPECT_EQ(ui_.calls(ScriptedUiHost::Kind::ShowWait).value(0, ScriptedUiHost::Call(ScriptedUiHost::Kind::ShowWait)).text,
              QStringLiteral("File gyűjtögetés:.."));
}

TEST_F(FileChooser, ASingleMatchIsChosenAtOnceAndStarDotStarTakesNamesWithoutADot)
{
    QPointer<file_val> panel = open(QStringLiteral("*.txt"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->tetelszam->text(), QStringLiteral("1"));
    EXPECT_EQ(panel->kijelolt->text(), QStringLiteral("1"));
    // The first panel goes before the second opens, as both use the list in the same scope.
    delete panel;

    ASSERT_TRUE(test::writeFile(QDir(folder()).filePath(QStringLiteral("ev/PONTNELKUL")), "x"));
    panel = open(QStringLiteral("*.txt,ev/*.*"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->tetelszam->text(), QStringLiteral("3")) << "OLVAS.TXT, forg2024.dbf and PONTNELKUL";
    // With two matches in ev and one in adat, none is chosen in advance.
    EXPECT_EQ(panel->kijelolt->text(), QStringLiteral("0"));
}

TEST_F(FileChooser, ChoicesAndTheirCounters)
{
    QPointer<file_val> panel = open(QStringLiteral("*.dbf"));
    ASSERT_TRUE(panel);
    // Each step starts from the state the last one left: inverting after none gives all five .dbf
    // files of adat.
    const struct Step {
        QAbstractButton *file_val::*button;
        const char *chosen;
    } steps[] = {{&file_val::mindegyik, "5"}, {&file_val::egyikSem, "0"}, {&file_val::forditva, "5"}, {&file_val::egyikSem, "0"}};
    for (const Step &s : steps) {
        QTest::mouseClick(panel.data()->*s.button, Qt::LeftButton);
        EXPECT_EQ(panel->kijelolt->text(), QString::fromLatin1(s.chosen)) << (panel.data()->*s.button)->text().toStdString();
    }
    clickChoice(*panel, QStringLiteral("CSABA.DBF"));
    EXPECT_EQ(panel->kijelolt->text(), QStringLiteral("1"));
    QTest::mouseClick(panel->forditva, Qt::LeftButton);
    EXPECT_EQ(panel->kijelolt->text(), QStringLiteral("4"));
    // Back to CSABA.DBF alone, so that the mask AB, which adds ABLAK.DBF, brings the count to 2.
    QTest::mouseClick(panel->egyikSem, Qt::LeftButton);
    clickChoice(*panel, QStringLiteral("CSABA.DBF"));

    // The mask chooses the names it matches and leaves the earlier choice.
    EXPECT_EQ(panel->maszk->text(), QStringLiteral("????????"));
    type(panel->maszk, QStringLiteral("ab"));
    EXPECT_EQ(panel->maszk->text(), QStringLiteral("AB"));
    QTest::mouseClick(panel->maszkGomb, Qt::LeftButton);
    EXPECT_EQ(panel->kijelolt->text(), QStringLiteral("2"));
    QStringList chosen;
    for (const int recno : filek().visibleRecnos()) {
        filek().go(recno);
        if (rows::number(filek(), "kell") == 1)
            chosen << rows::text(filek(), "fnev");
    }
    EXPECT_EQ(chosen, (QStringList{QStringLiteral("ABLAK.DBF"), QStringLiteral("CSABA.DBF")}));

    type(panel->maszk, QStringLiteral("?L"));
    QTest::mouseClick(panel->maszkGomb, Qt::LeftButton);
    EXPECT_EQ(panel->kijelolt->text(), QStringLiteral("3")) << "a ? matches any letter, and letter case is ignored: alma.dbf";
}

TEST_F(FileChooser, TheSearchFindsDoubleLettersAndDropsWhatItCannotFind)
{
    QPointer<file_val> panel = open(QStringLiteral("*.dbf"));
    ASSERT_TRUE(panel);
    // The search works only from a marked row, and a fresh panel has to have one; the end of this
    // test shows the case without.
    ASSERT_NE(panel->rec_ker(), 0);
    type(panel->keres, QStringLiteral("c"));
    EXPECT_EQ(panel->keres->text(), QStringLiteral("C"));
    EXPECT_EQ(current(), QStringLiteral("CSABA.DBF")) << "C begins the double letter CS";
    EXPECT_EQ(panel->rec_ker(), filek().recno());
    QTest::keyClicks(panel->keres, QStringLiteral("x"));
    EXPECT_EQ(panel->keres->text(), QStringLiteral("C")) << "the letter that finds nothing is dropped";
    EXPECT_EQ(current(), QStringLiteral("CSABA.DBF"));
    EXPECT_EQ(ui_.calls(ScriptedUiHost::Kind::Notice).value(0, ScriptedUiHost::Call(ScriptedUiHost::Kind::Notice)).text,
              QStringLiteral("Nem találom .."));
    // Typed without a click or Ctrl+A, so the letters join the C that is still in the box.
    QTest::keyClicks(panel->keres, QStringLiteral("si"));
    EXPECT_EQ(panel->keres->text(), QStringLiteral("CSI"));
    EXPECT_EQ(current(), QStringLiteral("CSIGA.DBF"));

    // The order counts, as each key starts from the row before: Down on the last row and Up on the
    // first stay where they are.
    const std::pair<Qt::Key, const char *> keys[] = {{Qt::Key_End, "DINNYE.DBF"}, {Qt::Key_Down, "DINNYE.DBF"}, {Qt::Key_Up, "CSIGA.DBF"},
                                                    {Qt::Key_Home, "ABLAK.DBF"},  {Qt::Key_Up, "ABLAK.DBF"}};
    for (const auto &[key, name] : keys) {
        QTest::keyClick(panel->keres, key);
        EXPECT_EQ(current(), QString::fromLatin1(name)) << key;
        EXPECT_EQ(panel->rec_ker(), filek().recno());
    }

    // Without a marked row the search does nothing.
    panel->set_rec_ker(0);
    // D would find DINNYE.DBF if a row were marked; the list stays on ABLAK.DBF, where the last
    // key left it.
    type(panel->keres, QStringLiteral("D"));
    EXPECT_EQ(current(), QStringLiteral("ABLAK.DBF"));
    EXPECT_EQ(panel->rec_ker(), 0);
}

}  // namespace
}  // namespace tav
