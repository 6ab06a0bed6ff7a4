/*
 * Turns named markers into positional parameters in two steps. parseMarkers() cuts the text into
 * segments, replaces each marker in code by '?' and records it; resolveMarkers() then asks a
 * resolver for one value per recorded marker. The order of the list is the order of the '?' signs,
 * so a name used twice gives two entries.
 */
#include "db/markers.h"

#include "db/sql_lexer.h"

namespace tav::db {

namespace {

bool nameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool namePart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

qsizetype nameEnd(const QString &s, qsizetype i)
{
    while (i < s.size() && namePart(s[i]))
        ++i;
    return i;
}

}  // namespace

MapResolver::MapResolver(std::initializer_list<std::pair<QString, Value>> values)
{
    for (const auto &[k, v] : values)
        set(k, v);
}

void MapResolver::set(const QString &key, const Value &value)
{
    values_.insert(key.toLower(), value);
}

std::optional<Value> MapResolver::lookup(const MarkerRef &marker) const
{
    // ?m.Nev is looked up as "nev", so a key stored as "m.nev" would not be found through it.
    const QString key = (marker.isExplicitVariable() ? marker.name : marker.text()).toLower();
    const auto it = values_.constFind(key);
    if (it == values_.constEnd())
        return std::nullopt;
    return *it;
}

Status parseMarkers(const QString &sql, MarkedStatement &out)
{
    out = {};
    for (const Segment &seg : splitSql(sql)) {
        if (seg.kind == SegmentKind::Comment) {
            // Drivers count a '?' in a comment as a parameter, so comments
            // are not sent (the line end after a line comment stays).
            out.text += QLatin1Char(' ');
            continue;
        }
        if (seg.kind != SegmentKind::Code) {
            out.text += QStringView(sql).mid(seg.begin, seg.end - seg.begin);
            continue;
        }
        qsizetype i = seg.begin;
        while (i < seg.end) {
            const qsizetype q = sql.indexOf(u'?', i);
            // indexOf() searches the whole statement, so a hit past the segment's end belongs to a
            // later segment, perhaps a literal.
            if (q < 0 || q >= seg.end) {
                out.text += QStringView(sql).mid(i, seg.end - i);
                break;
            }
            out.text += QStringView(sql).mid(i, q - i);
            if (q + 1 >= seg.end || !nameStart(sql[q + 1]))
                return Error(QStringLiteral("Név nélküli paraméterjel (?) az utasításban."), {}, Stage::Prepare, sql);
            MarkerRef ref;
            qsizetype e = nameEnd(sql, q + 1);
            ref.name = sql.mid(q + 1, e - q - 1);
            // The dot counts only when a name follows: ?t.ar becomes qualifier "t" and name "ar",
            // while ?a.5 is the marker "a" with ".5" left in the text.
            if (e + 1 < seg.end && sql[e] == u'.' && nameStart(sql[e + 1])) {
                const qsizetype e2 = nameEnd(sql, e + 1);
                ref.qualifier = ref.name;
                ref.name = sql.mid(e + 1, e2 - e - 1);
                e = e2;
            }
            out.markers.append(ref);
            out.text += QLatin1Char('?');
            i = e;
        }
    }
    return {};
}

Status resolveMarkers(const MarkedStatement &statement, const ParameterResolver &resolver, QList<Value> &values)
{
    values.clear();
    values.reserve(statement.markers.size());
    QStringList unknown;
    for (const MarkerRef &m : statement.markers) {
        std::optional<Value> v = resolver.lookup(m);
        if (!v) {
            // Goes on after a miss so that one error lists all unknown names; values then has gaps
            // and must not be bound.
            unknown.append(QLatin1Char('?') + m.text());
            continue;
        }
        values.append(std::move(*v));
    }
    if (!unknown.isEmpty()) {
        unknown.removeDuplicates();
        return Error(QStringLiteral("Ismeretlen paraméter: %1").arg(unknown.join(QLatin1String(", "))), {},
                     Stage::Prepare);
    }
    return {};
}

}  // namespace tav::db
