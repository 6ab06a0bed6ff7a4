/*
 * Takes one builder through three attempts to add its query to sajmenu.dbf: unsaved, saved, and
 * saved again under a second file name. Each attempt is checked by its message, by the rows on
 * disk and by whether the table was let go again. The order matters, since the third attempt is
 * refused because of the row the second one wrote.
 */
#include "query_fixture.h"

#include <QFile>

namespace tav::test {
namespace {

class OwnListsTest : public QueryFixture {
protected:
    // The table is closed everywhere when an exclusive open succeeds.
    bool closedEverywhere() const
    {
        // The scope shows only what this builder holds open; the exclusive open also fails on a
        // handle held elsewhere, so both have to pass.
        return !builder_->scope().used(QStringLiteral("sajmenu"))
               && LocalTable::open(work_.filePath(QStringLiteral("sajmenu.dbf")), {TableOpenMode::Exclusive}).ok();
    }
    // A table that cannot be opened gives an empty list, just as a table without rows does.
    QStringList listed() const
    {
        const TableOpenResult table = LocalTable::open(work_.filePath(QStringLiteral("sajmenu.dbf")));
        QStringList out;
        for (int row = 0; table.ok() && row < table.store->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < table.store->fieldCount(); ++column)
                cells << table.store->value(row, column).toDisplayString().trimmed();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
};

TEST_F(OwnListsTest, ASavedQueryIsListedOnceByItsTitle)
{
    QueryBuilder &b = startBuilder();
    b.tfile = QStringLiteral("vw_szamla2024");
    rows::put(*b.set(QStringLiteral("_lek")), "fejlec", QStringLiteral("Havi forgalom"));

    EXPECT_FALSE(b.addToOwnList());
    EXPECT_EQ(host_.messages(), QStringList{QStringLiteral("Nincs elmentve a lekérdezés! Először mentse el")});
    EXPECT_TRUE(closedEverywhere());
    EXPECT_TRUE(listed().isEmpty());

    host_.clear();
    host_.queuePath(work_.filePath(QStringLiteral("Havi Forgalom")));
    ASSERT_TRUE(b.save());
    EXPECT_TRUE(b.addToOwnList());
    EXPECT_EQ(host_.messages(), QStringList{QStringLiteral("Menühöz hozzáadva! A program újraindításakor jelenik meg!")});
    EXPECT_EQ(host_.calls(ScriptedUiHost::Kind::MessageBox).last().style, msgbox::IconExclamation);
    EXPECT_TRUE(closedEverywhere());
    // The title keeps its capital, while the file name typed as "Havi Forgalom" is stored as
    // havi_forgalom.
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Havi forgalom|SZAMLA|vw_szamla2024|havi_forgalom|1")});

    // The title decides, whatever file the query is in.
    host_.clear();
    host_.queuePath(work_.filePath(QStringLiteral("masik.alk")));
    ASSERT_TRUE(b.save());
    EXPECT_FALSE(b.addToOwnList());
    EXPECT_EQ(host_.messages(), QStringList{QStringLiteral("Már van ilyen néven kedvenc lista!")});
    EXPECT_TRUE(closedEverywhere());
    EXPECT_EQ(listed().size(), 1);
}

}  // namespace
}  // namespace tav::test
