#pragma once
// The condition list `_sel` as filter texts: `felt_gen` of the filter editor.
// The conditions become parts once, and each part is rendered three ways:
// the server's SQL form (values only as markers `?felt_par1`, `?felt_par2`...
// in text order, their typed values in `felt_par`), the local form (a text
// of the expression language, every literal quoted so that no value can
// change its meaning; `localFilter` compiles it) and the conditions in
// Hungarian words. Both filter forms bracket the first or-group only.

#include "platform/rows/index_tag.h"
#include "platform/value/value.h"

#include <QList>
#include <QString>
#include <memory>

namespace tav {

class ResultSet;

struct FilterTexts {
    QString felt;           //!< the filter text ('' when no condition applies)
    QList<Value> felt_par;  //!< SQL form: the markers' values, in order
    QString felt_hu;        //!< the conditions in words
    //! SQL form: a computed field whose expression may not go to the server
    //! ("Hibás mező generálás:" ...); the filter must not be used then.
    QString error;
};

// The caller's word for the joined result of the query builder.
inline const QString kJoinedResult = QStringLiteral("2TABLE");

// `felt_gen(struneve, sqltype)` over `sel` (the conditions) and `kivmezo`
// (the field list, for computed fields' expressions). `struneve`: a table,
// "2TABLE" or ''. `sqltype`: the SQL form, else the local form.
FilterTexts felt_gen(const ResultSet &sel, const ResultSet &kivmezo, const QString &struneve, bool sqltype);

// The local form compiled into a filter, in the language of user-typed
// expressions (userExpressionRegistry); nullptr for an empty text. A text
// that does not compile gives nullptr and the reason in `error`.
std::shared_ptr<const RowPredicate> localFilter(const QString &felt, QString *error = nullptr);

// A text as a literal of the expression language: between delimiters it
// does not hold, else in pieces joined by '+'.
QString quotedLiteral(const QString &text);

// The list of a ':' or '^' condition: split at commas, trimmed, empty items dropped.
QStringList listItems(const QString &valueText);

}  // namespace tav
