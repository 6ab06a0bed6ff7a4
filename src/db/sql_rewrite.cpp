/*
 * Rewrites SQL text by search and replace without touching literals, quoted names or comments by
 * accident. Patterns are matched on the mask from codeMask, and the matched offsets are then used
 * to cut the real text, so arguments and captures keep their literals. Rewrites that target
 * literals or bracketed names walk the segments of splitSql instead. Text that does not match
 * comes back unchanged, except from wholeStatement, which answers with an empty list.
 */
#include "db/sql_rewrite.h"

#include "db/sql_lexer.h"

#include <QHash>
#include <QRegularExpression>

namespace tav::db::rewrite {

namespace {

// The patterns come from the dialects' fixed tables and every statement
// runs through them: each is compiled once (per thread), not per statement.
const QRegularExpression &compiled(const QString &pattern)
{
    thread_local QHash<QString, QRegularExpression> cache;
    auto it = cache.find(pattern);
    if (it == cache.end()) {
        it = cache.insert(pattern, QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption));
        it->optimize();
    }
    // The reference points into the hash, and a later insert may move its entries, so callers
    // finish with it before another pattern is compiled.
    return *it;
}

// Index of the ')' that closes the '(' at `open`, on the mask; -1 when none.
qsizetype closingParen(const QString &mask, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < mask.size(); ++i) {
        // For f(a(b)) the depth runs 1, 2, 1, 0, and the last parenthesis is the one returned.
        // Parentheses inside literals are hidden by the mask and do not count.
        if (mask[i] == u'(')
            ++depth;
        else if (mask[i] == u')' && --depth == 0)
            return i;
    }
    return -1;
}

// The top-level arguments between `open` and `close` (exclusive), as written.
QStringList arguments(const QString &sql, const QString &mask, qsizetype open, qsizetype close)
{
    QStringList args;
    int depth = 0;
    qsizetype start = open + 1;
    for (qsizetype i = open + 1; i < close; ++i) {
        const QChar c = mask[i];
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (c == u',' && depth == 0) {
            args.append(sql.mid(start, i - start).trimmed());
            start = i + 1;
        }
    }
    const QString last = sql.mid(start, close - start).trimmed();
    // Empty parentheses give no arguments, so a call like f() has arity 0, while f(a,) gives two,
    // the second empty.
    if (!last.isEmpty() || !args.isEmpty())
        args.append(last);
    return args;
}

QString substitute(const QString &templ, const QStringList &args)
{
    QString out;
    for (qsizetype i = 0; i < templ.size(); ++i) {
        if (templ[i] == u'$' && i + 1 < templ.size() && templ[i + 1].isDigit()) {
            const int n = templ[i + 1].digitValue();
            // Placeholders are one digit, $1 to $9, so $12 means argument 1 followed by a 2. A
            // number without an argument yields nothing. Inserted text is not scanned for
            // placeholders again.
            out += n >= 1 && n <= args.size() ? args[n - 1] : QString();
            ++i;
        } else {
            out += templ[i];
        }
    }
    return out;
}

}  // namespace

QString functionCall(const QString &sql, const QString &name, int arity, const QString &templ)
{
    // No '.' or word character before the name: "x.day(" or "today(" are not it.
    const QRegularExpression &call =
        compiled(QStringLiteral("(?<![\\w.])") + QRegularExpression::escape(name) + QStringLiteral("\\s*\\("));
    QString out = sql;
    qsizetype from = 0;
    for (;;) {
        // Each replacement can change the length of the text, so the mask is made anew for every
        // search.
        const QString mask = codeMask(out);
        const QRegularExpressionMatch m = call.match(mask, from);
        if (!m.hasMatch())
            return out;
        const qsizetype open = m.capturedEnd() - 1;
        const qsizetype close = closingParen(mask, open);
        if (close < 0)
            return out;
        const QStringList args = arguments(out, mask, open, close);
        if (args.size() != arity) {
            // Go on just behind the opening parenthesis, not behind the whole call, so that calls
            // among its arguments are still found.
            from = m.capturedEnd();
            continue;
        }
        const QString replacement = substitute(templ, args);
        out.replace(m.capturedStart(), close + 1 - m.capturedStart(), replacement);
        // Arguments may hold further calls: look again from the same place.
        from = m.capturedStart();
    }
}

QString literal(const QString &sql, const QString &from, const QString &to)
{
    QString out;
    for (const Segment &s : splitSql(sql)) {
        const QStringView text = QStringView(sql).mid(s.begin, s.end - s.begin);
        // The comparison uses the content as written, with quotes still doubled; `to` replaces the
        // delimiters too, so it need not be a literal.
        if (s.kind == SegmentKind::Literal && text.size() >= 2
            && text.mid(1, text.size() - 2).compare(from, Qt::CaseInsensitive) == 0)
            out += to;
        else
            out += text;
    }
    return out;
}

QString pattern(const QString &sql, const QString &pattern, const QString &templ)
{
    const QRegularExpression &re = compiled(pattern);
    const QString mask = codeMask(sql);
    QString out;
    qsizetype done = 0;
    for (QRegularExpressionMatchIterator it = re.globalMatch(mask); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QStringList groups;
        for (int g = 1; g <= m.lastCapturedIndex(); ++g)
            groups << sql.mid(m.capturedStart(g), m.capturedLength(g));
        // Matches are replaced in a single pass, and unlike in functionCall the result is not
        // searched again.
        out += sql.mid(done, m.capturedStart() - done) + substitute(templ, groups);
        done = m.capturedEnd();
    }
    return out + sql.mid(done);
}

QString bracketsToQuotes(const QString &sql)
{
    QString out;
    for (const Segment &s : splitSql(sql)) {
        const QStringView text = QStringView(sql).mid(s.begin, s.end - s.begin);
        if (s.kind != SegmentKind::QuotedName || !text.startsWith(u'[') || !text.endsWith(u']')) {
            out += text;
            continue;
        }
        QString name = text.mid(1, text.size() - 2).toString();
        // Undo the bracket escape first, then apply the one for double quotes: [a]]b"c] becomes
        // "a]b""c".
        name.replace(QLatin1String("]]"), QLatin1String("]"));
        name.replace(QLatin1Char('"'), QLatin1String("\"\""));
        out += QLatin1Char('"') + name + QLatin1Char('"');
    }
    return out;
}

QString topToLimit(const QString &sql)
{
    static const QRegularExpression top(
        QStringLiteral("\\bselect(\\s+distinct)?\\s+top\\s*(?:\\(\\s*(\\d+)\\s*\\)|(\\d+))\\s"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = sql;
    for (;;) {
        const QString mask = codeMask(out);
        const QRegularExpressionMatch m = top.match(mask);
        if (!m.hasMatch())
            return out;
        const QString count = m.captured(2).isEmpty() ? m.captured(3) : m.captured(2);
        // The end of this query: the ')' that closes the parenthesis it stands
        // in, or the end of the statement.
        int depth = 0;
        // In (select top 1 x from u) the depth drops below zero at the final parenthesis, so the
        // limit lands inside the subquery.
        qsizetype end = mask.size();
        for (qsizetype i = m.capturedEnd(); i < mask.size(); ++i) {
            if (mask[i] == u'(')
                ++depth;
            else if (mask[i] == u')' && --depth < 0) {
                end = i;
                break;
            }
        }
        // Before trailing blanks, comments (blank in the mask) and a ';'.
        while (end > m.capturedEnd() && (mask[end - 1].isSpace() || mask[end - 1] == u';'))
            --end;
        // The limit goes in first because it lies behind the head, whose offsets then still hold:
        // "select top 5 a from t;" becomes "select top 5 a from t limit 5;" and then "select a
        // from t limit 5;". Each round removes one top, so the loop ends.
        out.insert(end, QStringLiteral(" limit ") + count);
        const QString head = QStringLiteral("select") + m.captured(1) + QLatin1Char(' ');
        out.replace(m.capturedStart(), m.capturedLength(), head);
    }
}

QStringList wholeStatement(const QString &sql, const QString &pattern,
                           const std::function<QStringList(const QStringList &)> &build)
{
    // The anchors make the pattern cover the whole statement; comments around it are blanks in the
    // mask and pass. A pattern with alternatives at its top level needs a group around them, or
    // each anchor would bind to one alternative only.
    const QRegularExpression &re = compiled(QStringLiteral("\\A\\s*") + pattern + QStringLiteral("\\s*;?\\s*\\z"));
    const QRegularExpressionMatch m = re.match(codeMask(sql));
    if (!m.hasMatch())
        return {};
    QStringList captures;
    for (int i = 1; i <= m.lastCapturedIndex(); ++i)
        captures.append(sql.mid(m.capturedStart(i), m.capturedLength(i)));
    return build(captures);
}

}  // namespace tav::db::rewrite
