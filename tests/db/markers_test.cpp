/*
 * Checks the two steps that turn named markers into parameters. parseMarkers() replaces each
 * `?name` by a plain `?` and lists the names in order, then resolveMarkers() looks up one value
 * per listed name. The values are matched to the `?` signs by position, so both order and
 * repetitions have to be kept.
 */
#include "db/markers.h"

#include <gtest/gtest.h>

namespace tav::db {
namespace {

struct MarkerCase {
    const char *sql;
    // The text for the driver, in which each marker has become a bare `?`.
    const char *sent;
    QStringList markers;  // as written, qualifier.name
};

// Quoted text and bracketed or double-quoted names pass through untouched, and an unterminated
// literal runs to the end of the statement. A comment shrinks to one blank but its line end stays,
// so `1 -- ?nope` leaves two blanks before the line break. A dot with no name after it belongs to
// the statement: `?t.` gives marker `t` and the text `?.`.
TEST(Markers, FoundOnlyInCode)
{
    const MarkerCase cases[] = {
        {"select * from docsor where docid= ?docidM", "select * from docsor where docid= ?", {"docidM"}},
        {"where szemelyid=?login.szemelyid", "where szemelyid=?", {"login.szemelyid"}},
        {"where prgID=?m.prgID and x=?y", "where prgID=? and x=?", {"m.prgID", "y"}},
        {"values (?nev)", "values (?)", {"nev"}},
        {"where a=?ujkód", "where a=?", {"ujkód"}},
        {"where a='it''s ?x' and b=?b", "where a='it''s ?x' and b=?", {"b"}},
        {"select \"odd?col\", [a?b] from t where c=?c", "select \"odd?col\", [a?b] from t where c=?", {"c"}},
        {"select 1 -- ?nope\n, ?yes", "select 1  \n, ?", {"yes"}},
        {"select /* ?nope */ ?yes", "select   ?", {"yes"}},
        {"where a = ?t.", "where a = ?.", {"t"}},
        {"select 'unterminated ?x", "select 'unterminated ?x", {}},
    };
    for (const MarkerCase &c : cases) {
        MarkedStatement m;
        ASSERT_TRUE(parseMarkers(QString::fromUtf8(c.sql), m).ok()) << c.sql;
        EXPECT_EQ(m.text, QString::fromUtf8(c.sent)) << c.sql;
        QStringList found;
        for (const MarkerRef &r : m.markers)
            found.append(r.text());
        EXPECT_EQ(found, c.markers) << c.sql;
    }
}

// A bare `?` has no name to look up, so no value could be found for it. `?1` counts as bare
// because a digit does not start a name.
TEST(Markers, BareQuestionMarkIsAnError)
{
    for (const char *sql : {"select * from t where a = ?", "where a = ? and b = ?b", "where a=?1"}) {
        MarkedStatement m;
        EXPECT_FALSE(parseMarkers(QString::fromUtf8(sql), m).ok()) << sql;
    }
}

// The `m.` qualifier is dropped for the lookup, so `?m.PRGID` finds `prgid`, whereas `login.` is
// part of the key. `docidm` is used twice and yields two values, four in all from three entries.
TEST(Markers, MapResolverIgnoresCaseAndKnowsTheKinds)
{
    const MapResolver r{{QStringLiteral("docidm"), Value::integer(7)},
                        {QStringLiteral("Login.SzemelyID"), Value::integer(3)},
                        {QStringLiteral("prgid"), Value::integer(0)}};
    MarkedStatement m;
    ASSERT_TRUE(parseMarkers(QStringLiteral("?DOCIDM ?login.szemelyid ?m.PRGID ?DocIdM"), m).ok());
    QList<Value> values;
    ASSERT_TRUE(resolveMarkers(m, r, values).ok());
    EXPECT_EQ(values, (QList<Value>{Value::integer(7), Value::integer(3), Value::integer(0), Value::integer(7)}));
}

// Both missing names appear in the one error, not just the first. It is not transient, as trying
// again with the same values would fail again.
TEST(Markers, UnresolvedMarkerIsNamedAndNothingIsBound)
{
    const MapResolver r{{QStringLiteral("a"), Value::integer(1)}};
    MarkedStatement m;
    ASSERT_TRUE(parseMarkers(QStringLiteral("where a=?a and b=?res.b and c=?m.c"), m).ok());
    QList<Value> values;
    const Status st = resolveMarkers(m, r, values);
    ASSERT_FALSE(st.ok());
    EXPECT_TRUE(st.error().summary().contains(QStringLiteral("?res.b")));
    EXPECT_TRUE(st.error().summary().contains(QStringLiteral("?m.c")));
    EXPECT_FALSE(st.error().isTransient());
}

}  // namespace
}  // namespace tav::db
