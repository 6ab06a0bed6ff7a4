/*
 * Cuts SQL text into code, literals, quoted names and comments in one forward scan, and from those
 * segments makes a mask that hides what is not code. The mask is as long as the text, so an offset
 * found in the mask is valid in the text too.
 */
#include "db/sql_lexer.h"

namespace tav::db {

namespace {

// End of a quoted run that starts at `i` with `open` and closes with `close`,
// where a doubled closing character stands for itself.
qsizetype quotedEnd(const QString &sql, qsizetype i, QChar close)
{
    const qsizetype n = sql.size();
    for (qsizetype j = i + 1; j < n; ++j) {
        if (sql[j] != close)
            continue;
        // 'it''s' is one run of seven characters: the pair inside is stepped over, and only a lone
        // closing character ends the run.
        if (j + 1 < n && sql[j + 1] == close) {
            ++j;
            continue;
        }
        return j + 1;
    }
    return n;
}

}  // namespace

QList<Segment> splitSql(const QString &sql)
{
    QList<Segment> out;
    const qsizetype n = sql.size();
    qsizetype codeStart = 0;
    qsizetype i = 0;
    // Code is written out only when another kind of segment begins or the text ends; the test
    // avoids empty segments where two such runs touch.
    auto flushCode = [&](qsizetype upTo) {
        if (upTo > codeStart)
            out.append({SegmentKind::Code, codeStart, upTo});
    };
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        SegmentKind kind;
        qsizetype end;
        if (c == u'\'') {
            kind = SegmentKind::Literal;
            end = quotedEnd(sql, i, u'\'');
        } else if (c == u'"') {
            kind = SegmentKind::QuotedName;
            end = quotedEnd(sql, i, u'"');
        } else if (c == u'[') {
            kind = SegmentKind::QuotedName;
            end = quotedEnd(sql, i, u']');
        } else if (c == u'-' && next == u'-') {
            kind = SegmentKind::Comment;
            end = sql.indexOf(u'\n', i);
            end = end < 0 ? n : end;
        } else if (c == u'/' && next == u'*') {
            kind = SegmentKind::Comment;
            end = sql.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? n : end + 2;
        } else {
            ++i;
            continue;
        }
        flushCode(i);
        out.append({kind, i, end});
        i = codeStart = end;
    }
    flushCode(n);
    return out;
}

QString codeMask(const QString &sql)
{
    QString mask = sql;
    for (const Segment &s : splitSql(sql)) {
        if (s.kind == SegmentKind::Code)
            continue;
        if (s.kind == SegmentKind::Comment) {
            for (qsizetype i = s.begin; i < s.end; ++i)
                if (mask[i] != u'\n')
                    mask[i] = u' ';
            continue;
        }
        // Keep the delimiters so that the shape of the statement shows.
        for (qsizetype i = s.begin + 1; i < s.end - 1; ++i)
            mask[i] = QChar(0x01);
    }
    return mask;
}

}  // namespace tav::db
