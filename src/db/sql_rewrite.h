#pragma once
// Internal to the db layer: the rewriting steps a dialect's table of cases is
// made of. Every step works on code only (sql_lexer.h): literals, quoted
// names and comments pass through as they are.

#include <QString>
#include <QStringList>

#include <functional>

namespace tav::db::rewrite {

//! Replaces each call `name(args)` (case-insensitive, on a word boundary) by
//! `templ` with $1..$9 standing for the arguments as written. Calls with
//! another number of arguments than `arity` are left alone for the database
//! to report.
QString functionCall(const QString &sql, const QString &name, int arity, const QString &templ);

//! Replaces every literal whose text is `from` (case-insensitive) by `to`.
QString literal(const QString &sql, const QString &from, const QString &to);

//! Replaces each match of `pattern` (case-insensitive, matched on code) by
//! `templ` with $1..$9 standing for the captured groups as written.
QString pattern(const QString &sql, const QString &pattern, const QString &templ);

//! [name] becomes "name" (']]' inside is one ']', a '"' is doubled).
QString bracketsToQuotes(const QString &sql);

//! "select [distinct] top n ..." becomes "select [distinct] ... limit n", the
//! limit at the end of the query the select opens (its closing parenthesis,
//! or the end of the statement before a final ';').
QString topToLimit(const QString &sql);

//! When the whole statement matches `pattern` (case-insensitive, matched on
//! code), the statements `build` makes from the captured groups (as written);
//! otherwise nothing.
QStringList wholeStatement(const QString &sql, const QString &pattern,
                           const std::function<QStringList(const QStringList &captures)> &build);

}  // namespace tav::db::rewrite
