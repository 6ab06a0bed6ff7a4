/*
 * Checks the column builder that fills a host form's grid from a dictionary set instead of the
 * grid's own setup. A test creates the host, adds a second dictionary to its scope and calls start
 * with the names of the list and the dictionary and the container to find the grid in. The
 * columns, their widths and the grid's total width are then read back, and where any of the three
 * is not found, start must return false and leave the grid without a list.
 */
#include "kgrid_fixture.h"

#include "entry/kgrid_init.h"

namespace tav {
namespace {

using namespace testing;
using KgridInit = FormTest;

// A dictionary of the host's list in an order of its own: a row for a field
// the list lacks, a row without a field, and a name wide enough to pass the
// grid's limit.
std::shared_ptr<ResultSet> olderDictionary(list_host &host, int nameLength)
{
    // The scope keeps the set under its name, and start looks it up there, so the tests are free
    // to ignore the returned pointer.
    std::shared_ptr<ResultSet> struk = host.dataScope().create(
        QStringLiteral("struk_regi"), {field("field_name", Type::Character, 20), field("lekfej", Type::Character, 30),
                                       field("fejlec", Type::Character, 30), field("field_len", Type::Numeric, 3),
                                       field("picturepar", Type::Character, 20)});
    struk->append({chr("varos"), chr(""), chr("Város"), Value::number(2), chr("@!")});
    struk->append({chr("irsz"), chr("Irányítószám"), chr(""), Value::number(4), chr("")});
    struk->append({chr(""), chr("Üres sor"), chr(""), Value::number(9), chr("")});
    struk->append({chr(" NEV "), chr("Partner neve"), chr("Név"), Value::number(nameLength), chr("")});
    struk->append({chr("other.kod"), chr("Kód"), chr(""), Value::number(4), chr("")});
    return struk;
}

TEST_F(KgridInit, ColumnsFollowTheDictionaryAndSkipWhatTheListLacks)
{
    std::unique_ptr<list_host> host(a_form::create(new list_host));
    olderDictionary(*host, 30);
    ASSERT_TRUE(kgrid_init().start(QStringLiteral("partner"), QStringLiteral("struk_regi"), host.get()));
    struct Column {
        const char *caption;
        int width;
        const char *binding;
        const char *firstCell;
    };
    // Five dictionary rows give three columns, since irsz is not in the list and one row names no
    // field. The caption is lekfej, or fejlec where that is empty. Widths come to ten pixels a
    // character: length 30 gives 300 and 4 gives 40, while Város, with length 2, gets 50 for its
    // five letters. The name is trimmed but keeps its capitals, and the @! mask turns Pécs into
    // PÉCS.
    const Column expected[] = {
        {"Város", 50, "partner.varos", "PÉCS"},
        {"Partner neve", 300, "partner.NEV", "Szabó"},
        {"Kód", 40, "other.kod", "SZ"},
    };
    a_kgrid *grid = host->grid;
    const auto &columns = grid->columnModel()->columns();
    ASSERT_EQ(columns.size(), std::size(expected));
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const Column &e = expected[c];
        EXPECT_EQ(columns[c].caption, QString::fromUtf8(e.caption)) << c;
        EXPECT_EQ(grid->columnWidth(int(c)), e.width) << c;
        EXPECT_EQ(columns[c].field, QString::fromUtf8(e.binding)) << c;
        EXPECT_EQ(grid->model()->index(0, int(c)).data().toString().trimmed(), QString::fromUtf8(e.firstCell)) << c;
    }
    EXPECT_EQ(grid->width(), 34 + 50 + 300 + 40);

    // The columns it built sort on a header click like the grid's own.
    ASSERT_TRUE(showAndActivate(host.get()));
    // Column 2 is the name here as in the host's own setup, which shownNames relies on.
    clickHeader(grid, 2);
    EXPECT_EQ(grid->headerMarker(2), a_kgrid::marker::up);
    EXPECT_EQ(shownNames(grid).mid(0, 2), (QStringList{QStringLiteral("Cukor"), QStringLiteral("Csonka")}));
}

TEST_F(KgridInit, KeepsTheGridWithinItsLimitAndRestoresNoLayout)
{
    // Set once for both hosts, so that the second runs as the same user who stored the layout.
    publicVariables().useridm = 4;
    {
        auto host = std::unique_ptr<list_host>(a_form::create(new list_host));
        host->setUp();
        host->grid->setColumnWidth(1, 180);
        host->grid->setDisplayPositions({2, 1, 3, 4, 5});
        host->grid->grid_save(Value::logical(true));
        // Shows that the save went through without complaint; otherwise the checks on the second
        // host would hold simply because there was no layout to restore.
        ASSERT_EQ(ui_.messages(), QStringList());
    }
    std::unique_ptr<list_host> host(a_form::create(new list_host));
    olderDictionary(*host, 80);
    ASSERT_TRUE(kgrid_init().start(QStringLiteral("partner"), QStringLiteral("struk_regi"), host.get()));
    a_kgrid *grid = host->grid;
    // Eighty characters give 800 pixels. With 50 and 40 for the other columns and the grid's 34
    // the sum would be 924, so the limit applies to the grid as a whole and not to the single
    // column.
    EXPECT_EQ(grid->columnWidth(1), 800) << "the stored width is not applied";
    EXPECT_EQ(grid->displayPosition(2), 2) << "nor the stored order";
    EXPECT_EQ(grid->width(), kgrid_init::maxGridWidth);
}

TEST_F(KgridInit, WithoutTheGridOrTheSetsNothingIsBuilt)
{
    std::unique_ptr<list_host> host(a_form::create(new list_host));
    olderDictionary(*host, 30);
    // A child of the host, but on the stack: being declared later it is destroyed first and leaves
    // the host's children before the host deletes them.
    QWidget empty(host.get());
    struct Case {
        const char *what;
        const char *recsource;
        const char *struk;
        QWidget *container;
    };
    const Case cases[] = {
        {"no such list", "nincs", "struk_regi", host.get()},
        {"no such dictionary", "partner", "nincs", host.get()},
        {"a container without the grid", "partner", "struk_regi", &empty},
        {"no container", "partner", "struk_regi", nullptr},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(kgrid_init().start(QString::fromLatin1(c.recsource), QString::fromLatin1(c.struk), c.container))
            << c.what;
        EXPECT_EQ(host->grid->resultSet(), nullptr) << c.what;
    }
}

}  // namespace
}  // namespace tav
