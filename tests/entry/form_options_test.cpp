/*
 * Checks that a form's place, options, current record and sort order outlive the form. A test
 * opens a form inside a real main window, changes it and calls release(), which stores the state
 * in formok.stp in the test's working folder. It then opens the same class again, or reads the
 * table through optionRows(), to see what was kept. Other tests cover stored values that no longer
 * fit and a row locked by another process.
 */
#include "cikk_fixture.h"
#include "../platform/locking_process.h"
#include "entry/form_options.h"
#include "foundation/form_windows.h"
#include "foundation/main_window.h"
#include "platform/rows/data_scope.h"
#include "platform/table/local_table.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace tav {
namespace {

using test::cikk_form;

// A form that keeps a sort order of its own on the name besides the identity tag.
class sorted_cikk_form : public cikk_form {
public:
    using cikk_form::cikk_form;
    // The base class has to build the list before a tag can be added to it, and list() may still
    // be null afterwards. setOrder(0) leaves no tag in force, so that "nev" as the order after
    // reopening can come only from the saved options.
    void tabla_refresh(bool isOpen, const QString &condition, bool append) override
    {
        cikk_form::tabla_refresh(isOpen, condition, append);
        if (ResultSet *rows = list()) {
            rows->index(IndexTagDefinition::on(QStringLiteral("nev"), fieldKey(QStringLiteral("nev"))));
            rows->setOrder(0);
        }
    }
};

// A form whose name does not fit the 15 characters of formok.stp.
class long_name_form : public cikk_form {
public:
    long_name_form(const FormArguments &arguments, QWidget *parent) : cikk_form(arguments, parent)
    {
        // The name has 16 characters, one more than the column holds; it is stored as
        // "cikk_form_hossz".
        setObjectName(QStringLiteral("cikk_form_hosszu"));
    }
};

class FormOptionsTest : public test::CikkFormTest {
protected:
    void SetUp() override
    {
        CikkFormTest::SetUp();
        describeCikk();
        main_ = std::make_unique<MainWindow>();
        main_->resize(900, 700);
        main_->show();
        setFormArea(main_->mdiArea());
        // Positions are compared in pixels later, so the window must really be on the screen
        // before a form is placed in it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
    }
    void TearDown() override
    {
        // The forms live inside the main window's area, so they are cleaned up while it still
        // exists. The area pointer is cleared before the window it belongs to is destroyed.
        CikkFormTest::TearDown();
        setFormArea(nullptr);
        main_.reset();
    }
    // Opens the form in the main window's area.
    template <class Form = cikk_form>
    Form *show()
    {
        // create returns null when the form refuses to open; callers therefore assert on the
        // result before using it.
        Form *form = a_form::create(new Form({}, nullptr));
        if (form)
            showForm(form);
        return form;
    }
    // Inside the area the parent of a form is its subwindow, and it is that frame which is moved
    // and whose place is saved.
    static QWidget *frame(QWidget *form) { return form->parentWidget(); }
    // The rows of formok.stp: name and top.
    QList<std::pair<QString, int>> optionRows() const
    {
        // A table that cannot be opened gives an empty list, so the tests check the size before
        // they take the first row.
        QList<std::pair<QString, int>> rows;
        const TableOpenResult opened = LocalTable::open(workPath(QStringLiteral("formok.stp")));
        for (int row = 0; opened.ok() && row < opened.store->rowCount(); ++row)
            rows.append({opened.store->value(row, 0).text().trimmed(), int(opened.store->value(row, 1).toInt())});
        return rows;
    }
    std::unique_ptr<MainWindow> main_;
};

TEST_F(FormOptionsTest, ReopeningRestoresPlaceOptionsRecordAndOrder)
{
    auto *form = show<sorted_cikk_form>();
    ASSERT_TRUE(form);
    frame(form)->move(120, 80);
    form->ask_before_add = 1;
    form->ask_before_del = 0;
    form->add_again = 1;
    form->list()->setOrder(QStringLiteral("nev"));
    form->list()->go(3);
    form->release();
    {
        // Another program wrote the tag's name in capitals.
        auto file = std::make_shared<ResultSet>(QStringLiteral("formok"), LocalTable::open(workPath(QStringLiteral("formok.stp"))).store);
        // The row must be current before its value is read and replaced. The block ends before the
        // form is opened again, so this handle on the table is gone by then.
        ASSERT_TRUE(file->goTop());
        EXPECT_EQ(file->value(QStringLiteral("_order"))->text().trimmed(), QStringLiteral("nev"));
        ASSERT_TRUE(file->replace(QStringLiteral("_order"), Value::character(QStringLiteral("NEV"))));
    }

    form = show<sorted_cikk_form>();
    ASSERT_TRUE(form);
    EXPECT_EQ(frame(form)->pos(), QPoint(120, 80));
    EXPECT_EQ(form->ask_before_add, 1);
    EXPECT_EQ(form->ask_before_del, 0);
    EXPECT_EQ(form->add_again, 1);
    EXPECT_EQ(form->list()->recno(), 3);
    EXPECT_EQ(form->nev->text(), QStringLiteral("Körte")) << "the saved record is shown";
    EXPECT_EQ(form->list()->orderName(), QStringLiteral("nev")) << "the tag named NEV in the file, nev in the list";
    form->release();
    // Two releases have happened by now; the second must update the row instead of appending
    // another.
    EXPECT_EQ(optionRows().size(), 1);
}

TEST_F(FormOptionsTest, APlaceBeyondTheFieldsIsClampedAndComesBackVisible)
{
    auto *form = show();
    ASSERT_TRUE(form);
    frame(form)->move(5000, -300);
    form->release();
    ASSERT_EQ(optionRows().size(), 1);
    // The top of -300 is stored as -99, the clamped value. Reopening then has to correct the place
    // once more, since -99 would still be above the area: y becomes 0.
    EXPECT_EQ(optionRows().first().second, -99);

    form = show();
    ASSERT_TRUE(form);
    const QRect area = main_->mdiArea()->viewport()->rect();
    EXPECT_TRUE(area.contains(frame(form)->geometry().topLeft())) << frame(form)->pos().x() << "," << frame(form)->pos().y();
    EXPECT_GE(frame(form)->x(), 0);
    EXPECT_EQ(frame(form)->y(), 0);
}

TEST_F(FormOptionsTest, ASavedRecordBeyondTheListIsIgnored)
{
    auto *form = show();
    ASSERT_TRUE(form);
    form->list()->go(3);
    form->release();
    // The saved record number is 3, and the list is one row shorter when it is read again. The
    // form must fall back to record 1, "Alma".
    sql(QStringLiteral("delete from cikk where kod = 'C3'"));
    form = show();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->list()->recno(), 1);
    EXPECT_EQ(form->nev->text(), QStringLiteral("Alma"));
}

TEST_F(FormOptionsTest, ALongNameKeepsOneRowAndItsOptions)
{
    // The first opening finds no options and shows 0, the next two must find the 1 stored before.
    // A search for the untruncated name would miss the row and add a new one at every release.
    for (int opening = 0; opening < 3; ++opening) {
        auto *form = show<long_name_form>();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->add_again, opening > 0 ? 1 : 0) << opening;
        form->add_again = 1;
        form->release();
    }
    ASSERT_EQ(optionRows().size(), 1);
    EXPECT_EQ(optionRows().first().first, QStringLiteral("cikk_form_hossz"));
}

TEST_F(FormOptionsTest, ARowLockedByAnotherProgramKeepsItsOldValues)
{
    auto *form = show();
    ASSERT_TRUE(form);
    frame(form)->move(40, 30);
    form->release();
    ASSERT_EQ(optionRows().size(), 1);

    // The other process locks record 1, the single row in the table, so release() cannot write to
    // it.
    test::LockingProcess other(workPath(QStringLiteral("formok.stp")), {{kOpenLockOffset, false}, {kRecordLockBase + 1, true}});
    ASSERT_TRUE(other.locked());
    form = show();
    ASSERT_TRUE(form);
    frame(form)->move(200, 150);
    form->add_again = 1;
    ui_.clear();
    form->release();
    EXPECT_EQ(ui_.messages(), QStringList{QStringLiteral("Nem sikerült a rekordzárolás!")});
    // The lock is given up before the table is read. The row must still hold the top of 30 from
    // the first release, not 150, and the reopened form shows add_again as 0.
    other.release();
    ASSERT_EQ(optionRows().size(), 1);
    EXPECT_EQ(optionRows().first().second, 30);
    form = show();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->add_again, 0);
}

}  // namespace
}  // namespace tav
