#pragma once
// What a data-entry form's save writes of its dictionary fields: which
// fields, a number fitted to its dictionary width, and the text the change
// log keeps of a changed field's old value.

#include "platform/value/value.h"

#include <QChar>
#include <QList>
#include <QString>
#include <optional>

namespace tav {

class ResultSet;

// One dictionary row as the save reads it.
struct saved_field {
    QString name;      //!< field_name, trimmed
    QChar type;        //!< field_type, upper case; ' ' when blank
    int len = 0;       //!< field_len
    int dec = 0;       //!< field_dec
    qint64 sltid = 0;  //!< the row's id, which the change log names the field by
};

// The rows of `struk` in order that a save writes and logs: no type G field,
// no computed (flag C) field.
QList<saved_field> savedFields(const ResultSet &struk);

// A value an insert leaves out, so that the server's default applies: null,
// 0, blank text, .F., the empty date or date-time.
bool leftOutOfInsert(const Value &value);

// `value` as a number field of width `len` with `dec` decimals holds it: the
// exact decimal rounded to `dec`. nullopt when it does not fit, that is when
// it written with `dec` decimals (sign and point counted) is wider than `len`.
std::optional<Value> fittedNumber(const Value &value, int len, int dec);

// The old value of a changed field as its change-log row keeps it, by the
// field's dictionary type: numbers with 2 decimals (`dec` when more), the
// integer in digits, .T./.F., the first 50 characters of a text, the date
// 'yyyy.mm.dd' and the date-time without seconds; trimmed.
QString loggedText(const Value &value, QChar type, int dec);

}  // namespace tav
