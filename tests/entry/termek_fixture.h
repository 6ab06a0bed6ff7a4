/*
 * Creates the table and its dictionary rows anew for each test, and supplies the form class that
 * edits them. The form ties its inputs to fields through control sources such as "t.kod", so a
 * field name has to agree in three places: the create statement, the describe() list and the form.
 * Tests adjust single dictionary entries with setDictionary() and read edited values with
 * bufferText().
 */
#pragma once
// Editing tests on a goods table TERMEK: two rows, a dictionary a test can add
// defaults, masks and rules to, and a form whose inputs follow the label
// pairing (input A_ktextbox<n> beside label A_label<n>).

#include "entry/a_forms.h"
#include "entry/a_kcheck.h"
#include "entry/a_ktextbox.h"
#include "entry_fixture.h"
#include "platform/rows/data_scope.h"

#include <QLabel>
#include <memory>

namespace tav::test {

class termek_form : public a_forms {
public:
    // The alias is the same name under which SetUp() describes the table in the dictionary. The
    // inputs are numbered 1 to 4, and each number also places its row.
    explicit termek_form(const FormArguments &arguments = {}, QWidget *parent = nullptr) : a_forms(arguments, parent)
    {
        s_alias = QStringLiteral("TERMEK");
        setObjectName(QStringLiteral("termek_form"));
        resize(520, 420);
        kod = add(new a_ktextbox(this), 1, "t.kod", "Kód");
        nev = add(new a_ktextbox(this), 2, "t.nev", "Megnevezés");
        ar = add(new a_ktextbox(this), 3, "t.ar", "Ár");
        aktiv = add(new a_kcheck(this), 4, "t.aktiv", "Aktív");
    }
    // An input named <class><n> under `parent` with its label a_label<n> on the form.
    template <class Input>
    Input *add(Input *input, int n, const char *source, const char *caption)
    {
        // The class name loses its namespace and the first two characters: "tav::a_ktextbox"
        // becomes "ktextbox", and with n = 1 the object is named "A_ktextbox1".
        const QString cls = QString::fromLatin1(input->metaObject()->className()).remove(QStringLiteral("tav::"));
        input->setObjectName(QStringLiteral("A_%1%2").arg(cls.mid(2)).arg(n));
        input->setControlSource(QString::fromLatin1(source));
        // The label is a child of the form even when the input was created under another parent,
        // such as a page.
        auto *label = new QLabel(QString::fromUtf8(caption), this);
        label->setObjectName(QStringLiteral("A_label%1").arg(n));
        // Rows are 30 pixels apart, so n = 1 lies at y = 70 and n = 4 at y = 160. The input's
        // position counts from its own parent. Two controls with the same n and parent would
        // overlap.
        label->setGeometry(10, 40 + 30 * n, 100, 24);
        input->setGeometry(120, 40 + 30 * n, 150, 24);
        return input;
    }
    // The inputs are children of the form and are deleted with it.
    a_ktextbox *kod;
    a_ktextbox *nev;
    a_ktextbox *ar;
    a_kcheck *aktiv;
};

class TermekFormTest : public FormClassTest<termek_form> {
protected:
    void SetUp() override
    {
        // The base set-up runs first, then the table is created, then its dictionary rows are
        // added.
        EntryFormTest::SetUp();
        // The autoincrement key gives the two goods the ids 1 and 2. Columns such as megj and
        // leiras are left null in both rows.
        sql(QStringLiteral("create table termek (termekid integer primary key autoincrement, kod varchar(6), nev varchar(30),"
                           " ar decimal(12,2), kelt datetime, aktiv bit, creuser int, megj varchar(20), leiras text,"
                           " partnerid int, lap2 varchar(10), lap6 varchar(10), doboz varchar(10), esemeny varchar(1));"
                           "insert into termek (kod, nev, ar, kelt, aktiv, creuser) values"
                           " ('000001', 'Alma', 120, '2026-03-01 00:00:00', 1, 5),"
                           " ('000002', 'Körte', 99, '2026-04-02 00:00:00', 0, 5);"));
        // An entry gives name, type, width, decimals and a flag, and the later parts can be left
        // out. kelt is a datetime column in the table but a plain date, "D", here.
        describe(QStringLiteral("TERMEK"), {{"termekid", "I", 10, 0, "I"},
                                         {"kod", "C", 6, 0, "A"},
                                         {"nev", "C", 30, 0, "K"},
                                         {"ar", "N", 12, 2},
                                         {"kelt", "D", 8},
                                         {"aktiv", "L", 1},
                                         {"creuser", "I", 10, 0, "N"},
                                         {"megj", "C", 20},
                                         {"leiras", "M", 10},
                                         {"partnerid", "I", 10},
                                         {"lap2", "C", 10},
                                         {"lap6", "C", 10},
                                         {"doboz", "C", 10},
                                         {"esemeny", "C", 1}});
    }
    // Sets a text column of the dictionary row of `field` of `table`.
    void setDictionary(const char *field, const char *column, const QString &value, const char *table = "TERMEK") const
    {
        // Single quotes are doubled so that the value stays one SQL text: a rule containing 'A' is
        // sent as ''A''. The other arguments are inserted as they are and must be plain names.
        QString quoted = value;
        quoted.replace(u'\'', QStringLiteral("''"));
        // The four texts are filled in by one arg() call, so a "%1" inside the value is not taken
        // for a placeholder. If table and field match no dictionary row, nothing is changed and no
        // error results.
        sql(QStringLiteral("update mlt set %1 = '%2' where strunev = '%3' and field_name = '%4'")
                .arg(QLatin1String(column), quoted, QLatin1String(table), QLatin1String(field)));
    }
    // Trimming removes padding, so tests can compare with the bare text.
    static QString bufferText(const a_forms &form, const char *field) { return buffer(form, field).toDisplayString().trimmed(); }
};

}  // namespace tav::test
