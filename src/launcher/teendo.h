#pragma once
// The to-do builder: collects the user's reminders (unanswered letters,
// documents to sign, complaints to re-examine, today's birthdays and name
// days) from the database into the local to-do table and leaves the number
// of its rows in rec_ker.
//
// The to-do table has a file of its own, teendo.dbf, not the q1.dbf that the
// query builder's results live in: a refresh every five minutes must never
// overwrite a result another window is showing or exporting.
//
// Rows: the root ("0_", text "Feladataim"), then per category with items its
// row (key '1'..'5', parent "0_", title and count) and its items (key: own
// record number + 20, parent: the category's key, `feladat`: the title).
// A category whose statement fails is left out; the gateway has told the user.

#include "foundation/a_form.h"
#include "foundation/class_registry.h"
#include "platform/value/field.h"

#include <QString>

namespace tav {

class DataScope;

// The to-do table in the working folder.
QString teendoTableName();
// Its layout: feladat C30, LEÍRÁS C100, key C5, parent C5, benn L, docid I (null allowed).
FieldList teendoFields();

// Builds the to-do table for `userid` on the open connection, the statements'
// results opening (and closing again) in `scope`. Returns the number of rows,
// also left in rec_ker; -1 when the table could not be made (told to the user).
int teendo(DataScope &scope, int userid);

// The builder as start-up opens it by class name: creating it (arguments: the
// user id, `useridm` when missing) builds the table; the form is never shown.
class teendo_form : public a_form {
    Q_OBJECT
public:
    teendo_form(const FormArguments &arguments, QWidget *parent = nullptr);

protected:
    bool Load() override;

private:
    int userid_;
};

}  // namespace tav
