#pragma once
// "Ki , mikor, mit tett": who did what to one row of a data-entry form and
// when. A data-entry form over HISTORY that only browses: the row's history
// entries in time order, led by its creation when the row knows its creation
// time, and for a modification the old contents of the fields it changed.
// Registered by name as "history"; a data-entry form's `history` operation
// opens it with (table id, row id, creator's name, creation time, table
// title, the opener's rights code), all of which may be missing: without
// them it lists the whole history.

#include "entry/a_forms.h"

namespace tav {

class a_comker;
class a_grid;
class a_ker;
class a_textbox;

class history_form : public a_forms {
    Q_OBJECT
public:
    history_form(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope = {});

    a_textbox *mikor;
    a_ker *felhasznalo;  //!< the user, over user2
    a_comker *esemeny;
    a_ker *tabla;        //!< the table, over tlt
    a_textbox *rekordid;
    a_textbox *histid;
    a_grid *valtozasok = nullptr;  //!< the changed fields of the shown entry (historys)

    // The shown entry from the list, then the fields its modification changed.
    void one_row_in(bool from_sql = true, bool sort_is = true) override;
    // A menu of the two queries: the entries, or the changed fields.
    bool leker() override;
    // The form only browses: nothing is deleted here.
    bool delete_row() override { return false; }

protected:
    void Init() override;

private:
    void showChanges();

    FormArguments given_;
    int gridTop_ = 0;
};

// Registers the form under "history".
void registerHistoryForm();

}  // namespace tav
