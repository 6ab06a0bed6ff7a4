/*
 * Checks the form that shows the to-do table as a tree, refreshes it from a timer and reports the
 * document behind a clicked item. One test lets teendo() produce the table and the others write it
 * directly with writeToDo(), which also allows rows teendo() would not produce. The form is then
 * opened, and shape() or node() tells what it built. The refresh path goes from Timer1 to the
 * database, back into the table and then into the tree.
 */
#include "launcher/treeview.h"

#include "connected_demo_fixture.h"
#include "launcher/teendo.h"
#include "platform/rows/data_scope.h"
#include "platform/table/local_table.h"

#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

using namespace tav;
using tav::test::ConnectedDemo;

namespace {

class ToDoTree : public ConnectedDemo {
protected:
    void SetUp() override
    {
        ConnectedDemo::SetUp();
        // A fixed time of day makes the time in the window title predictable.
        clock_->set(QDateTime(QDate::currentDate(), QTime(10, 0)));
        sqlite(QStringLiteral("delete from levelekb; delete from docnez; delete from reklamal; delete from szemely;"));
    }
    // Writes the to-do table with rows of key, parent and text.
    void writeToDo(const QList<std::array<const char *, 3>> &rows, const QList<Value> &docids = {}) const
    {
        // Rows follow the field order of teendoFields(): feladat, text, key, parent, a logical
        // value and docid. docids is matched by position, and value(i) gives a default Value past
        // its end, so callers may leave the list out.
        auto store = std::make_shared<RowStore>(teendoFields());
        for (int i = 0; i < rows.size(); ++i)
            store->append({Value::character({}), Value::character(QString::fromUtf8(rows[i][2])),
                           Value::character(QLatin1String(rows[i][0])), Value::character(QLatin1String(rows[i][1])),
                           Value::logical(false), docids.value(i)});
        const TableError written = LocalTable::writeTable(workFile(teendoTableName()), teendoFields(), store.get());
        ASSERT_EQ(written.number, 0) << written.message.toStdString();
    }
    treeview *open()
    {
        form_.reset(a_form::create(new treeview({1})));
        return form_.get();
    }
    // Node keys of the tree, depth first, each with its parent's key.
    QStringList shape() const
    {
        QStringList out;
        // A std::function, because the lambda has to call itself for the children.
        std::function<void(QTreeWidgetItem *, const QString &)> walk = [&](QTreeWidgetItem *item, const QString &parent) {
            const QString key = item->data(0, Qt::UserRole).toString();
            // A node's key is the row's key with an underscore added, except for the root, whose
            // key already ends in one. Row 21 under row 4 thus reads "4_>21_ Barna Béla", and the
            // root has nothing before the arrow.
            out << parent + QLatin1Char('>') + key + QLatin1Char(' ') + item->text(0);
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), key);
        };
        for (int i = 0; i < form_->TreeView1->topLevelItemCount(); ++i)
            walk(form_->TreeView1->topLevelItem(i), {});
        return out;
    }

    std::unique_ptr<treeview> form_;
};

TEST_F(ToDoTree, BuildsTheTreeUnderTheRootAndLeavesOutRowsWithoutAParentNode)
{
    // Row 24 stands after the two orphans to show that they are skipped one by one and do not end
    // the build: six rows give four nodes.
    writeToDo({{"0_", "", "Feladataim"},
               {"4", "0_", "Születésnapja van (2)"},
               {"21", "4", "Barna Béla"},
               {"22", "9", "Árva sor"},       // no row has key 9
               {"23", "22", "Árva gyereke"},  // its parent was left out
               {"24", "4", "Zöld Anna"}});
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(shape(), (QStringList{QStringLiteral(">0_ Feladataim"), QStringLiteral("0_>4_ Születésnapja van (2)"),
                                    QStringLiteral("4_>21_ Barna Béla"), QStringLiteral("4_>24_ Zöld Anna")}));
    EXPECT_EQ(form_->TreeView1->currentItem(), form_->node(QStringLiteral("0_")));
    EXPECT_TRUE(form_->node(QStringLiteral("0_"))->isExpanded());
    EXPECT_EQ(form_->windowTitle(), QStringLiteral("Feladataim ") + QDate::currentDate().toString(u"yyyy.MM.dd") + QStringLiteral(" 10:00"));
}

TEST_F(ToDoTree, AnEmptyToDoTableGivesAnEmptyTree)
{
    writeToDo({});
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(form_->TreeView1->topLevelItemCount(), 0);
}

TEST_F(ToDoTree, TheRefreshTimerReadsTheDatabaseAgainEveryFiveMinutes)
{
    // Writes an empty table through the real path, so the tree starts without nodes.
    ASSERT_EQ(teendo(*DataScope::global(), 1), 0);
    // With no connection open, the refresh has to make its own and close it again, which the
    // handle check at the end relies on.
    sql_disconnect();
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(form_->Timer1->interval(), 5 * 60 * 1000);
    EXPECT_TRUE(form_->Timer1->isActive());
    EXPECT_EQ(form_->TreeView1->topLevelItemCount(), 0);

    // A letter arrives meanwhile.
    sqlite(QStringLiteral("insert into levelekb (felelos, hatarido, statusz, valaszkell, kelt, leviktszab, targy, docid) "
                          "values (1, '%1', 'N', 1, '%1', 'L-9', 'Új levél', 3);")
               .arg(day(0)));
    // The clock is moved by hand and the timeout raised directly, so no real time passes and the
    // title must go from 10:00 to 10:05.
    clock_->advanceSecs(5 * 60);
    QMetaObject::invokeMethod(form_->Timer1, "timeout", Qt::DirectConnection);

    EXPECT_EQ(shape().size(), 3);
    // The letter is the third row after root and category, so its key is 20 + 3 and its node 23_.
    EXPECT_NE(form_->node(QStringLiteral("23_")), nullptr);
    EXPECT_EQ(form_->windowTitle(), QStringLiteral("Feladataim ") + QDate::currentDate().toString(u"yyyy.MM.dd") + QStringLiteral(" 10:05"));
    EXPECT_EQ(publicVariables().handle, -1);  // the refresh closed what it opened
    EXPECT_EQ(publicVariables().rec_ker, Value::number(3));
}

TEST_F(ToDoTree, ARefreshThatCannotConnectSaysSoAndKeepsTheTree)
{
    writeToDo({{"0_", "", "Feladataim"}, {"4", "0_", "Születésnapja van (1)"}, {"21", "4", "Barna Béla"}});
    sql_disconnect();
    ASSERT_NE(open(), nullptr);
    // Changed only after the form is open, so that just the refresh meets the unknown source. The
    // table on disk stays as written, and the three nodes must survive.
    publicVariables().connection_name = QStringLiteral("nincs_ilyen_forras");
    form_->refresh();
    ASSERT_EQ(host_.messages().size(), 1);
    EXPECT_TRUE(host_.messages().first().startsWith(QStringLiteral("Csatlakozási hiba!")));
    EXPECT_EQ(shape().size(), 3);
}

TEST_F(ToDoTree, OnlyAReminderWithADocumentShowsIt)
{
    // The docids match the rows by position: 21 gets document 7, 22 gets null and 23 gets 0. Null
    // and 0 both count as no document.
    writeToDo({{"0_", "", "Feladataim"},
               {"1", "0_", "Megválaszolatlan levél (3)"},
               {"21", "1", "levél dokumentummal"},
               {"22", "1", "levél dokumentum nélkül"},
               {"23", "1", "levél 0 dokumentummal"},
               {"4", "0_", "Születésnapja van (1)"},
               {"25", "4", "Barna Béla"}},
              {{}, {}, Value::integer(7), {}, Value::integer(0), {}, {}});
    ASSERT_NE(open(), nullptr);
    QSignalSpy shown(form_.get(), &treeview::documentChosen);
    const struct {
        const char *node;
        qint64 docid;  // 0: nothing shown
    } cases[] = {{"0_", 0}, {"1_", 0}, {"21_", 7}, {"22_", 0}, {"23_", 0}, {"4_", 0}, {"25_", 0}};
    for (const auto &c : cases) {
        shown.clear();
        // Signals are public in Qt, so the click is emitted directly; the form's handler has run
        // by the time the spy is read.
        form_->TreeView1->itemClicked(form_->node(QLatin1String(c.node)), 0);
        ASSERT_EQ(shown.size(), c.docid ? 1 : 0) << c.node;
        if (c.docid) {
            EXPECT_EQ(shown.first().first().toLongLong(), c.docid);
        }
    }
    // Unlike the refresh test, this one starts connected, and a connection the form did not open
    // must stay open.
    EXPECT_NE(publicVariables().handle, -1);  // connected before: the clicks left it so
}

TEST_F(ToDoTree, HelpKeyWithoutAHelpFileSaysSo)
{
    writeToDo({});
    publicVariables().helpfile.clear();
    ASSERT_NE(open(), nullptr);
    form_->help();
    EXPECT_EQ(host_.messages(), QStringList{QStringLiteral("Ehhez a képernyőhöz nincs súgó megadva.")});
}

}  // namespace
