#pragma once
// What the tests of the dictionary-bound controls share: a form that carries
// them as a data-entry form does (its scope holds the dictionary `struk`, the
// edit buffer `t` and the list `CIKK` with a tag on the code), the record of
// the operations the controls ran, and user input that goes through the
// window, landing on the widget under the pointer or with the focus.

#include "../foundation/form_fixture.h"
#include "../foundation/user_input.h"
#include "../platform/result_set_fixture.h"
#include "entry/entry_host.h"
#include "foundation/a_form.h"
#include "platform/rows/data_scope.h"

#include <QStringList>

namespace tav::testing {

// One dictionary row of the fixture's struk.
struct dict_field {
    const char *name;
    const char *type = "C";
    int len = 10;
    const char *flags = "";
    const char *validpar = "";
    const char *inicpar = "";
    const char *ertekmezo = "";
};

class entry_form : public a_form, public entry_host {
public:
    entry_form()
    {
        resize(400, 300);
        mode = QStringLiteral("U");
        struk = dataScope().create(QStringLiteral("struk"),
                                   {field("field_name", Type::Character, 10), field("field_type", Type::Character, 1),
                                    field("field_len", Type::Numeric, 3), field("kezelfunk", Type::Character, 10),
                                    field("picturepar", Type::Character, 20), field("inicpar", Type::Memo),
                                    field("inic", Type::Memo), field("validpar", Type::Memo),
                                    field("ertekmezo", Type::Memo)});
        list = dataScope().create(QStringLiteral("CIKK"), {field("kod", Type::Character, 6), field("nev", Type::Character, 20)});
        for (const char *kod : {"A1", "B2", "C3"})
            list->append({chr(kod), chr("név")});
        list->index(IndexTagDefinition::on(QStringLiteral("kod"), fieldKey(QStringLiteral("kod"))));
        list->index(IndexTagDefinition::on(QStringLiteral("kodnev"),
                                           keyFunction([](const RowView &) { return Value(); }, QStringLiteral("kod+nev"))));
        list->setOrder(0);
        list->goTop();
        buffer = dataScope().create(QStringLiteral("t"),
                                    {field("kod", Type::Character, 6), field("nev", Type::Character, 20),
                                     field("osszeg", Type::Numeric, 10, 2), field("datum", Type::Date, 8),
                                     field("megj", Type::Memo), field("aktiv", Type::Logical, 1),
                                     field("esemeny", Type::Character, 1)});
        buffer->appendBlank();
    }

    void addField(const dict_field &f)
    {
        struk->append({chr(f.name), chr(f.type), Value::number(f.len), chr(f.flags), chr(""),
                       Value::memo(QString::fromUtf8(f.inicpar)), Value::memo({}),
                       Value::memo(QString::fromUtf8(f.validpar)), Value::memo(QString::fromUtf8(f.ertekmezo))});
    }

    // entry_host
    QString editmode() const override { return mode; }
    bool is_last_object(const QWidget *control) const override { return control == lastObject; }
    QString first_order() const override { return firstOrder; }
    DataScope &entryScope() const override { return dataScope(); }
    QString listAlias() const override { return QStringLiteral("CIKK"); }
    void rogzit() override { ran << QStringLiteral("rogzit"); }
    void edit_undo() override { ran << QStringLiteral("edit_undo"); }
    QString ujkod(const QString &field) override
    {
        ran << QStringLiteral("ujkod ") + field;
        return nextCode;
    }

    QString mode;
    QString firstOrder;
    QString nextCode;
    const QWidget *lastObject = nullptr;
    QStringList ran;
    std::shared_ptr<ResultSet> struk;
    std::shared_ptr<ResultSet> list;
    std::shared_ptr<ResultSet> buffer;
};

class EntryTest : public FormTest {
protected:
    void show(QWidget *form) { ASSERT_TRUE(showAndActivate(form)); }
    // A left click (or a double click) on the middle of `w`, through its window.
    static void clickOn(QWidget *w, bool twice = false)
    {
        if (twice)
            doubleClickAt(w, w->rect().center());
        else
            clickAt(w, w->rect().center());
    }
    static void press(QWidget *w, Qt::Key key, Qt::KeyboardModifiers mods = {}) { pressKey(w, key, mods); }
    static void type(QWidget *w, const char *text) { typeText(w, QString::fromUtf8(text)); }
    QStringList messages() const { return ui_.messages(); }
};

}  // namespace tav::testing

namespace tav::testing {

// A form of the data-entry form's own class name, as the toolbar requires;
// it publishes the operations it is asked for and records each run.
class a_forms : public entry_form {
    Q_OBJECT
public:
    void publishAll(const QStringList &names)
    {
        for (const QString &name : names)
            publish(name, [this, name] { ran << name; });
    }
    bool run_with_argument(const QString &name, int argument) override
    {
        ran << name + QStringLiteral(" ") + QString::number(argument);
        return true;
    }
};

// The form's hot-key rows, as the load step leaves them.
inline std::shared_ptr<ResultSet> hotMenu(DataScope &scope)
{
    auto set = scope.create(QStringLiteral("hot_menu"),
                            {field("meID", Type::Numeric, 5), field("strunev", Type::Character, 20),
                             field("meoszlop", Type::Character, 30), field("meprogram", Type::Character, 20),
                             field("mehotkey", Type::Numeric, 5), field("mehotkey2", Type::Character, 1),
                             field("mehotkey3", Type::Character, 1), field("mehotkey4", Type::Character, 10)});
    struct row {
        int id;
        const char *scope, *text, *program;
        int key;
        const char *letter2, *letter3, *shown;
    };
    const row rows[] = {
        {1, "_DEFAULT", "Keresés", "find", -3, "K", "", "F4"},
        {2, "_DEFAULT", "Rendezés", "rendez", -7, "", "", "F8"},
        {3, "CIKK", "Kilépés", "Release", 27, "", "", "Esc"},
        {4, "CIKK", "Semmi", "", -4, "S", "", "F5"},
        {5, "cikk_form", "Módosítás", "modify_row", -3, "M", "J", "F4"},
        {6, "cikk_form", "Ismeretlen", "nincs_ilyen", -9, "", "", "F10"},
    };
    for (const row &r : rows)
        set->append({Value::number(r.id), chr(r.scope), chr(r.text), chr(r.program), Value::number(r.key), chr(r.letter2),
                     chr(r.letter3), chr(r.shown)});
    set->goTop();
    return set;
}

}  // namespace tav::testing
