/*
 * Runs a modal grid over the current set and closes the set when the window is left. Before
 * showing it, talloz moves the working folder, makes deleted rows visible and picks the first tag.
 * The folder is restored by a guard object when the function returns.
 */
#include "foundation/talloz.h"

#include "foundation/utility.h"
#include "platform/state/public_variables.h"
#include "platform/rows/result_set_model.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace tav {

namespace {

// The working folder moved to another for a scope, and back on every way out.
class WorkingFolderSwitch {
public:
    explicit WorkingFolderSwitch(const QString &folder) : previous_(QDir::currentPath())
    {
        // A blank folder means no move; the destructor then sets the same folder again.
        if (!folder.trimmed().isEmpty())
            QDir::setCurrent(workingPath(folder.trimmed()));
    }
    ~WorkingFolderSwitch() { QDir::setCurrent(previous_); }
    WorkingFolderSwitch(const WorkingFolderSwitch &) = delete;
    WorkingFolderSwitch &operator=(const WorkingFolderSwitch &) = delete;

private:
    QString previous_;
};

}  // namespace

bool talloz(DataScope &scope)
{
    const std::shared_ptr<ResultSet> set = scope.set(scope.currentArea());
    if (!set)
        return false;
    // Kept from before the window runs, so the set closed at the end is the one shown, even if
    // another area has become current meanwhile.
    const QString alias = scope.currentAlias();
    WorkingFolderSwitch folder(publicVariables().torzspath.value_or(QString()));

    // The settings are copied and the copy given to this set, so showing deleted rows here does
    // not change them for others that use the same environment.
    auto everyRow = std::make_shared<Environment>(set->environment());
    everyRow->deleted = false;
    set->setEnvironment(everyRow);
    if (set->tagCount() > 0)
        set->setOrder(1);

    QDialog window(QApplication::activeWindow());
    window.setWindowTitle(alias);
    auto *layout = new QVBoxLayout(&window);
    auto *grid = new QTableView(&window);
    // Owned by the grid, and the grid by the window, so they are destroyed with it.
    auto *model = new ResultSetModel(set, grid);
    grid->setModel(model);
    grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grid);
    window.resize(800, 500);
    window.exec();

    scope.close(alias);
    return true;
}

bool talloz()
{
    return talloz(*DataScope::global());
}

}  // namespace tav
