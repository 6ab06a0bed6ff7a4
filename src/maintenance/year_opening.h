#pragma once
// The year opening: one kind of master data carried from a booking year
// into the year after it, each kind after its own question.

#include "foundation/call_sql.h"

#include <QChar>
#include <QString>

namespace tav {

struct BookingYear {
    qint64 id = 0;  //!< evekid; 0: none
    QString ev;     //!< four digits
};

// The year whose Ev is one less than `target`'s; id 0 when there is none
// (or it cannot be read, which the gateway has reported).
BookingYear previousYear(const SqlCaller &caller, const BookingYear &target);

// Carries kind `kod` from `source` into `target`: 'S' chart of accounts,
// 'J' posting codes, 'N' journals, 'K' cost centres, 'M' job numbers; any
// other letter does nothing. Account references are re-pointed by account
// number to the target's chart; one with no match becomes NULL and is listed
// at the end of the kind.
void nyit(const SqlCaller &caller, QChar kod, const BookingYear &source, const BookingYear &target);

// The five kinds in the order they build on each other, from the year before
// `target`; nothing (and no question) when there is none.
void openYear(const SqlCaller &caller, const BookingYear &target);

}  // namespace tav
