/*
 * Creates the CIKK table with its rows and offers a form class whose two inputs are bound to
 * fields of the edit buffer t. The form gives only the table's alias and the inputs give only
 * their field names, so both rely on the columns that SetUp creates. The dictionary rows are kept
 * apart from the table, and a test that needs them calls describeCikk itself.
 */
#pragma once
// Data-entry form tests on a small goods table CIKK: three rows (one full
// of nulls), a town link, and a form with bound inputs for the name and
// the price.

#include "entry/a_forms.h"
#include "entry_fixture.h"
#include "foundation/base_controls.h"
#include "platform/rows/data_scope.h"

#include <QDir>
#include <memory>

namespace tav::test {

class cikk_form : public a_forms {
public:
    cikk_form(const FormArguments &arguments, QWidget *parent) : a_forms(arguments, parent)
    {
        s_alias = QStringLiteral("CIKK");
        setObjectName(QStringLiteral("cikk_form"));
        nev = new a_textbox(this);
        nev->setControlSource(QStringLiteral("t.nev"));
        ar = new a_textbox(this);
        ar->setControlSource(QStringLiteral("t.ar"));
        // Without the offset both inputs would lie at the form's origin, one over the other.
        ar->move(0, 30);
    }
    a_textbox *nev;
    a_textbox *ar;
};

class CikkFormTest : public FormClassTest<cikk_form> {
protected:
    void SetUp() override
    {
        EntryFormTest::SetUp();
        // The second row has only its code and generated key, so it brings nulls in text, link,
        // number, date and bit columns at once.
        sql(QStringLiteral("create table cikk (cikkid integer primary key autoincrement, kod varchar(10), "
                           "nev varchar(30), varosid int, ar decimal(12,2), kelt datetime, aktiv bit);"
                           "insert into varosok (varosnev) values ('Szeged'), ('Pécs');"
                           "insert into cikk (kod, nev, varosid, ar, kelt, aktiv) values "
                           "('C1', 'Alma', 2, 120.5, '2026-03-01 10:20:00', 1), ('C2', null, null, null, null, null),"
                           "('C3', 'Körte', 1, 99, '2026-04-02 00:00:00', 0);"));
    }
    void describeCikk() const
    {
        // The last three entries of varosid are the linked table, its key and the field to show
        // from it.
        describe(QStringLiteral("CIKK"), {{"cikkid", "I", 10, 0, "I"},
                                          {"kod", "C", 10, 0, "AU"},
                                          {"nev", "C", 30, 0, "M"},
                                          {"varosid", "I", 10, 0, "", "varosok", "varosid", "varosnev"},
                                          {"ar", "N", 12, 2},
                                          {"kelt", "D", 8},
                                          {"aktiv", "L", 1}});
    }
};

}  // namespace tav::test
