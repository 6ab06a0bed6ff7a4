#pragma once
// Splits statement text into code and the parts that rewriting must never
// touch: '...' literals ('' inside), "..." and [...] names, -- and /* */
// comments. Marker parsing and the dialects' rewrites both stand on it.

#include <QList>
#include <QString>

namespace tav::db {

enum class SegmentKind { Code, Literal, QuotedName, Comment };

struct Segment {
    SegmentKind kind;
    qsizetype begin;  //!< first character, delimiters included
    qsizetype end;    //!< one past the last
};

//! The segments of `sql` in order; together they cover all of it. An
//! unterminated literal, name or comment runs to the end.
QList<Segment> splitSql(const QString &sql);

//! `sql` of the same length with everything but code hidden: characters
//! inside literals and quoted names become U+0001 (their delimiters stay),
//! comments become blanks. Patterns matched on the mask can only hit code.
QString codeMask(const QString &sql);

}  // namespace tav::db
