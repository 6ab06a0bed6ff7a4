#pragma once
// The rules a dictionary-bound input takes from the dictionary row of its
// field, apart from any widget: finding the row, running its code lines,
// the check on leaving (required, new code, unique code, validity), the
// value list of a code field and the limits of a date field.

#include "platform/value/value.h"

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace tav {

class ResultSet;
class entry_host;

// The field an input is bound to: its bound source ('t.kod') from the third
// character on, at most 10 characters, trimmed; '' without a source.
QString boundFieldName(const QString &controlSource);

// The columns of one row of the dictionary cursor `struk` that the inputs read.
struct dictionary_row {
    int recno = 0;  //!< 0: no row
    QString field_name;
    QString field_type;
    int field_len = 0;
    QString kezelfunk;
    QString picturepar;
    QString inicpar;
    QString inic;
    QString validpar;
    QString ertekmezo;
    bool found() const { return recno > 0; }
    bool hasFlag(QChar flag) const { return kezelfunk.contains(flag); }
};

// The first row of `struk` whose trimmed field_name equals `field` as a whole
// name. The search does not depend on where the pointer stands; `struk` is
// left on the row found, or where it stood when there is none.
dictionary_row findDictionaryRow(ResultSet &struk, const QString &field, Qt::CaseSensitivity cs);
// The same in the `struk` of the host's data scope; no row when it has none.
dictionary_row findDictionaryRow(entry_host &host, const QString &field, Qt::CaseSensitivity cs);

// The non-blank lines of a memo of code, each trimmed.
QStringList codeLines(const QString &memo);

// Dictionary code lines run in the context of one input: This is the input,
// ThisForm the host form, `t` and the other sets of the form's scope are
// reachable by alias, unqualified names are fields of `struk`'s current row,
// and the variable `_hiba` holds the message of the rule check.
class dictionary_code {
public:
    dictionary_code(entry_host *host, QWidget *control);
    ~dictionary_code();
    dictionary_code(const dictionary_code &) = delete;
    dictionary_code &operator=(const dictionary_code &) = delete;

    // Runs each line as a statement. A line that does not compile or fails
    // is reported with the field's name and the reason; the next one runs.
    void run(const QStringList &lines, const QString &field);
    // Line 1 of a validity rule: true only when it gives .T.; a condition
    // that cannot be evaluated is reported and counts as true, so that a
    // faulty dictionary never blocks entry.
    bool holds(const QString &condition, const QString &field);

    // The value of `expression`, or why it has none: the reason, and the
    // position where it does not compile (0 when it compiles but fails).
    struct evaluation {
        Value value;
        QString error;
        int position = 0;
        bool ok() const { return error.isEmpty(); }
    };
    evaluation evaluate(const QString &expression);

    Value variable(const QString &name) const;
    void setVariable(const QString &name, const Value &value);

private:
    struct Private;
    Private *d;
};

// A dictionary expression of `field` that does not compile or fails, logged
// in errors.dbf without a message: the routine, the field, the text, the
// reason and the position.
void logDictionaryError(const QString &routine, const QString &field, const QString &text,
                        const dictionary_code::evaluation &result);

// What the rule check of an input found.
enum class rule_failure { None, Required, Duplicate, Invalid };
struct rule_check_result {
    rule_failure failure = rule_failure::None;
    std::optional<Value> newValue;  //!< the proposed code written into an empty code input
    bool failed() const { return failure != rule_failure::None; }
};

// The rule check on leaving an input bound to `field` that holds `value`
// (user_lostfocus). It shows its message itself; the caller paints the
// failure colours and writes newValue. `uniqueTest` is false for edit boxes.
rule_check_result user_lostfocus(entry_host &host, QWidget *control, const QString &field, const Value &value,
                                 bool uniqueTest);

// True when the code `value` of `field` is held by another row of the host's
// list (the row being modified excepted) in the order first_order; the
// list's order and pointer are restored.
bool duplicateCode(entry_host &host, const Value &value);

// A value list of a code field: items separated by commas, the first letter
// of an item being its code ("Javít,Töröl,Új tétel,Menü").
namespace value_list {
QStringList items(const QString &list);
// 1-based number of the first item whose code (its first letter) is the
// trimmed code (letter case respected); 0 for an empty code or none.
int itemOfCode(const QString &list, const QString &code);
// The code an item stands for: the first letter of its trimmed text.
QString codeOfItem(const QString &itemText);
}  // namespace value_list

// The limits of a date field.
struct date_limits {
    Date min_date;
    Date max_date;

    // max_date is always today + 730; min_date is the date `minText` gives
    // ('yyyy.mm.dd'), or today - 36500 when it gives none.
    static date_limits around(const Date &today, const QString &minText = {});
    // The date kept within the limits, with the message when a limit was
    // crossed; an empty date stays empty.
    struct kept {
        Date date;
        QString message;  //!< '' when no limit was crossed
    };
    kept keep(const Date &date) const;
    // One day on (+1) or back (-1), unless that leaves the limits: then the
    // date stays and the message says which limit stops it. An empty date
    // steps from `today`.
    kept step(const Date &date, int direction, const Date &today) const;

    static QString upperMessage(const Date &limit);
    static QString lowerMessage(const Date &limit);
};

}  // namespace tav
