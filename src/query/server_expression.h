#pragma once
// A computed field's expression as the server's SQL: the text a user typed
// (or an edited query file carries) goes into a statement only when every
// piece of it is a column of its table, a number, an operator or one of a
// short list of functions. Anything else is refused, so no text of a user can
// change what a statement does.

#include <QString>
#include <QStringList>
#include <optional>

namespace tav {

// The expression in SQL (names as the columns spell them), or nullopt with
// the offending piece in `refused`.
std::optional<QString> serverExpression(const QString &expression, const QStringList &columns,
                                        QString *refused = nullptr);

}  // namespace tav
