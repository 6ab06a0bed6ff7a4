/*
 * Runs the modal table editor on a small table and checks what it shows, where it runs and what it
 * leaves behind. The call blocks while its window is open, so the checks inside the window are
 * given beforehand as a callback, which reads the grid, edits a cell and closes the window. What
 * it collects is compared after the call returns.
 */
#include "foundation/talloz.h"

#include "../platform/qt_app.h"
#include "platform/state/public_variables.h"
#include "working_folder_test.h"

#include <QDialog>
#include <QTableView>

using namespace tav;

namespace {

class Talloz : public tav::test::WorkingFolderTest {
protected:
    void SetUp() override
    {
        WorkingFolderTest::SetUp();
        tav::test::qtApp();
        // The master data path is a process-wide variable, so it is saved here and put back in
        // TearDown before the base class restores the current folder.
        saved_ = publicVariables().torzspath;
    }
    void TearDown() override
    {
        publicVariables().torzspath = saved_;
        WorkingFolderTest::TearDown();
    }
    std::optional<QString> saved_;
};

TEST_F(Talloz, EditsEveryRowInTheFirstTagsOrderFromTheMasterDataFolder)
{
    ASSERT_TRUE(QDir(work_.path()).mkdir(QStringLiteral("Torzs")));
    // Spelled in lower case while the folder on disk is "Torzs"; the check below expects the name
    // as it is on disk.
    publicVariables().torzspath = QStringLiteral("torzs");
    const auto cikk = scope_.create(QStringLiteral("cikk"), {Field{"nev", Type::Character, 10}});
    for (const char *nev : {"Alma", "Dió", "Körte"})
        cikk->append({Value::character(QString::fromUtf8(nev))});
    // Record 2, "Dió", is marked deleted and must still appear in the grid.
    cikk->go(2);
    cikk->deleteRecord();
    // The last argument makes the tag descending, so the expected order is the reverse of the
    // order of entry.
    cikk->index(IndexTagDefinition::on(QStringLiteral("csokken"), upperFieldKey(QStringLiteral("nev")), true));
    cikk->setOrder(0);
    // The editor closes the table, so the store is held here to read the edited row afterwards.
    const std::shared_ptr<RowStore> rows = cikk->store();

    QStringList shown;
    QString folderMeanwhile;
    tav::test::whenModalShown([&](QWidget *window) {
        folderMeanwhile = QDir::currentPath();
        auto *grid = window->findChild<QTableView *>();
        ASSERT_NE(grid, nullptr);
        QAbstractItemModel *model = grid->model();
        for (int row = 0; row < model->rowCount(); ++row)
            shown << model->data(model->index(row, 0)).toString().trimmed();
        // Grid row 0 is "Körte", the third record, so the edit has to arrive in store row 2,
        // counted from zero.
        model->setData(model->index(0, 0), QStringLiteral("Szilva"));
        window->close();
    });
    EXPECT_TRUE(talloz(scope_));

    EXPECT_EQ(shown, (QStringList{"Körte", "Dió", "Alma"})) << "deleted rows too, in the first tag's order";
    EXPECT_EQ(folderMeanwhile, QDir(work_.path()).filePath(QStringLiteral("Torzs")));
    EXPECT_EQ(QDir::currentPath(), work_.path());
    EXPECT_EQ(rows->value(2, 0).text().trimmed(), QStringLiteral("Szilva"));
    EXPECT_FALSE(scope_.used(QStringLiteral("cikk")));
}

TEST_F(Talloz, NothingToShowWithoutACurrentTable)
{
    EXPECT_FALSE(talloz(scope_));
}

}  // namespace
