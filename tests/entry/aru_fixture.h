#pragma once
// Saving and deleting tests on a goods table ARU that has a field of every
// dictionary type, a unique code, a row number the server keeps (SORAZON), a
// computed field and a picture; and reading back what the server holds.

#include "db/statement.h"
#include "entry/a_forms.h"
#include "entry/a_ktextbox.h"
#include "entry_fixture.h"
#include "foundation/bound_control.h"
#include "foundation/sql_connection.h"
#include "platform/rows/data_scope.h"

#include <memory>

namespace tav::test {

class aru_form : public a_forms {
public:
    aru_form(const FormArguments &arguments, QWidget *parent) : a_forms(arguments, parent)
    {
        s_alias = QStringLiteral("ARU");
        setObjectName(QStringLiteral("aru_form"));
        kod = new a_ktextbox(this);
        kod->setControlSource(QStringLiteral("t.kod"));
        nev = new a_ktextbox(this);
        nev->setControlSource(QStringLiteral("t.nev"));
        nev->move(0, 30);
        ar = new a_ktextbox(this);
        ar->setControlSource(QStringLiteral("t.ar"));
        ar->move(0, 60);
    }
    void after_insert() override { insertedCodes << t()->value(QStringLiteral("kod"))->text().trimmed(); }
    void after_modify() override { ++modified; }
    void after_delete() override { ++deleted; }
    bool before_del() override { return allowDelete; }

    a_ktextbox *kod;
    a_ktextbox *nev;
    a_ktextbox *ar;
    QStringList insertedCodes;
    int modified = 0;
    int deleted = 0;
    bool allowDelete = true;
};

// Units of measure keyed by their text code: a table without a numeric identity.
class egyseg_form : public a_forms {
public:
    egyseg_form(const FormArguments &arguments, QWidget *parent) : a_forms(arguments, parent)
    {
        s_alias = QStringLiteral("EGYSEG");
    }
};

class AruFormTest : public FormClassTest<aru_form> {
protected:
    void SetUp() override
    {
        EntryFormTest::SetUp();
        sql(QStringLiteral(
            "create table aru (aruid integer primary key autoincrement, kod varchar(10) not null, nev varchar(80),"
            " ar decimal(10,2), arfolyam money, darab int, aktiv bit default 1, kelt date, ido datetime,"
            " sorazon int, brutto decimal(12,2), kep blob);"
            "create unique index aru_kod on aru (kod);"
            "insert into aru (kod, nev, ar, arfolyam, darab, aktiv, kelt, ido) values"
            " ('A1', 'Alma', 120.5, 1.2345, 3, 1, '2026-03-01', '2026-03-01 10:20:30'),"
            " ('A2', 'Banán', 99, 0, 0, 0, null, null),"
            " ('A3', 'Körte', 10, 2, 1, 1, '2026-04-02', '2026-04-02 08:05:00');"));
        describe(QStringLiteral("ARU"), {{"aruid", "I", 10, 0, "I"},
                                         {"kod", "C", 10, 0, "A"},
                                         {"nev", "C", 80, 0, "M"},
                                         {"ar", "N", 10, 2},
                                         {"arfolyam", "Y", 8, 4},
                                         {"darab", "I", 4},
                                         {"aktiv", "L", 1},
                                         {"kelt", "D", 8},
                                         {"ido", "T", 8},
                                         {"sorazon", "I", 10},
                                         {"brutto", "N", 12, 2, "C"},
                                         {"kep", "G", 4}});
    }
    void makeEgyseg() const
    {
        sql(QStringLiteral("create table egyseg (kod varchar(5) primary key, nev varchar(20));"
                           "insert into egyseg values ('DB', 'darab'), ('KG', 'kilogramm')"));
        describe(QStringLiteral("EGYSEG"), {{"kod", "C", 5, 0, "A"}, {"nev", "C", 20}});
    }
    // A field of the buffer set as if typed: the bound inputs show it.
    static void set(a_forms &form, const char *field, const Value &value)
    {
        ASSERT_TRUE(form.t()->replace(QString::fromLatin1(field), value)) << field;
        refreshBoundControls(&form);
    }
public:
    // The first column of each row.
    static QStringList codes(const QList<QStringList> &table)
    {
        QStringList first;
        for (const QStringList &row : table)
            first << row.value(0);
        return first;
    }
    // The history rows: user, table id, row id, event.
    static QList<QStringList> history()
    {
        return rows(QStringLiteral("select userid, tablaid, rekordid, esemeny from history order by histid"));
    }
protected:
    QString aruTableId() const { return rows(QStringLiteral("select tltid from tlt where strunev = 'ARU'")).value(0).value(0); }
};

}  // namespace tav::test
