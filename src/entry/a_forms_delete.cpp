// Deleting a data-entry form's shown row: the hook, the rights and the
// question first, then the statement, the change log and the list.

#include "entry/a_forms.h"

#include "db/statement.h"
#include "entry/address_set.h"
#include "foundation/record_lock.h"
#include "foundation/sql_connection.h"
#include "foundation/utility.h"
#include "platform/rows/data_scope.h"
#include "platform/state/public_variables.h"

namespace tav {

namespace {

// hasRight shifts the rights character by this many bits, so the bit is worth 8: a character with
// code 14 (8+4+2) allows deleting, modifying and inserting.
constexpr int kDeleteRightBit = 3;

}  // namespace

bool a_forms::delete_row()
{
    ResultSet *rows = list();
    if (!rows || rows->eof())
        return false;
    // The hook can stop the deletion before the user sees any question.
    if (!before_del())
        return false;
    if (!hasRight(kDeleteRightBit)) {
        messagebox2(QStringLiteral("Nincs joga a tétel törléshez!"), msgbox::IconStop);
        return false;
    }
    if (ask_before_del == 1
        && messagebox2(QStringLiteral("Biztosan törölhetem ezt a tételt?"), msgbox::Question + msgbox::DefaultButton2)
               != msgbox::AnswerYes)
        return false;
    // A failed statement leaves the list, the log and the edit buffer as they were.
    if (delete_row_sql() < 0) {
        messagebox2(QStringLiteral("Nem sikerült a törlés az adatbázisból!"), msgbox::IconStop);
        return false;
    }
    // The log takes the identity from the edit buffer, so this must come before blankEditBuffer.
    logDeletion();
    const int deleted = rows->recno();
    // The parent's re-read may read a child's list anew.
    fej_refresh(true);
    // The refresh may have replaced the list, so the pointer is fetched again.
    rows = list();
    // A form that is not a child takes the row out of its list under a record lock; a child form
    // refreshes instead.
    if (rows && !child_form) {
        const CurrentAreaGuard keep(dataScope());
        dataScope().select(s_alias.trimmed());
        if (rlc(dataScope())) {
            rows->deleteRecord();
            rows->unlockRecord();
        }
    } else if (rows) {
        // Picks the following record, or the one before when the last was deleted: with 8 records,
        // 5 gives 6 and 8 gives 7.
        last_rec = deleted + 1 > rows->recCount() ? deleted - 1 : deleted + 1;
        fej_refresh(true);
    }
    after_delete();
    blankEditBuffer();
    // A child form does not try the next row when there is no previous one.
    if (!previous_row() && !child_form)
        next_row();
    focusDispatcher();
    return true;
}

// Returns 1 when the statement ran, not a count of rows, and -1 on failure or without a connection
// or buffer.
int a_forms::delete_row_sql()
{
    db::Connection *connection = currentConnection();
    const ResultSet *buffer = t();
    if (!connection || !buffer)
        return -1;
    // The row is chosen by the identity in the edit buffer, not by the list's position.
    const db::MapResolver parameters{{QStringLiteral("mi"), buffer->value(identity_field).value_or(Value())}};
    const db::Status status = db::execute(
        *connection, QStringLiteral("delete from ") + s_alias + QStringLiteral(" where ") + identity_field + QStringLiteral("= ?mi"),
        parameters);
    return status.ok() ? 1 : -1;
}

void a_forms::blankEditBuffer()
{
    const ResultSet *buffer = t();
    if (!buffer)
        return;
    // The new buffer keeps the old one's fields and holds a single blank row.
    const std::shared_ptr<ResultSet> blank = buffer->copyStructure(QStringLiteral("t"));
    blank->appendBlank();
    dataScope().open(blank, QStringLiteral("t"), false);
    openAddressSet(*this, dataScope());
}

}  // namespace tav
