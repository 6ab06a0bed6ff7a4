// The right-click menu over the rows of the SQL table ebmenu, read through
// the gateway into the form's pop_menu.

#include "form_fixture.h"
#include "foundation/a_form.h"
#include "foundation/call_sql.h"
#include "sql_fixture.h"

namespace tav {
namespace {

class AFormMenu : public test::SqlFixture {
protected:
    void SetUp() override
    {
        test::qtApp();
        SqlFixture::SetUp();
        database_.sqlite(QStringLiteral(
            "create table ebmenu (menuid integer primary key autoincrement, menunev varchar(60), prgid int,"
            " formname varchar(40) collate nocase, parentid int, bmp varchar(40), todo varchar(40),"
            " hotkey varchar(20));"
            "insert into ebmenu (menunev, formname, todo) values ('Számla nyomtatása', 'szamla', 'nyomtat');"
            "insert into ebmenu (menunev, formname, todo) values ('Más ablaké', 'partner', 'torol');"
            "insert into ebmenu (menunev, formname, todo) values ('Rendszer', 'SZAMLA', 'close');"));
    }
};

// An invoice form that reads its menu rows and publishes one operation.
class szamla : public a_form {
public:
    szamla() { publish(QStringLiteral("nyomtat"), [this] { ++printed; }); }
    bool Load() override
    {
        if (!a_form::Load())
            return false;
        const db::MapResolver variables{{QStringLiteral("x"), Value::character(QStringLiteral("szamla"))}};
        return call_sql(SqlCaller{&dataScope(), &variables},
                        QStringLiteral("select * from ebmenu where formname = ?x order by menuid"),
                        QStringLiteral("pop_menu"));
    }
    int printed = 0;
};

TEST_F(AFormMenu, ChosenRowRunsItsPublishedOperationAndAnUnpublishedNameIsRefused)
{
    std::unique_ptr<szamla> form(a_form::create(new szamla));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->dataScope().set(QStringLiteral("pop_menu"))->recCount(), 2);
    form->show();

    testing::answerNextPopup(1);
    form->RightClick();
    EXPECT_EQ(form->printed, 1);
    EXPECT_TRUE(host_.messages().isEmpty());

    // 'close' is a member of every window, but not an operation the form publishes.
    testing::answerNextPopup(2);
    form->RightClick();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(host_.messages(), QStringList{QStringLiteral("Ismeretlen művelet: close")});
}

}  // namespace
}  // namespace tav
