#pragma once
// Named parameter markers in statement text: ?name (a variable), ?alias.column
// (a column of the current row of an open result set) and ?m.name (explicitly
// a variable), matched without regard to case. Each becomes a positional '?'
// bound as a typed parameter; a value never enters the statement text.

#include "db/error.h"
#include "platform/value/value.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace tav::db {

//! One marker as written: `qualifier` is "" for ?name, "m" for ?m.name and
//! the alias for ?alias.column.
struct MarkerRef {
    QString qualifier;
    QString name;
    //! "name" or "qualifier.name", as written.
    QString text() const { return qualifier.isEmpty() ? name : qualifier + QLatin1Char('.') + name; }
    //! ?m.name: a variable, never a column.
    bool isExplicitVariable() const { return qualifier.compare(QLatin1String("m"), Qt::CaseInsensitive) == 0; }
};

//! Gives the value a marker names, as the caller sees it when the statement
//! runs (its variables, the current rows of its result sets, the public
//! variables). Names are compared without regard to case.
class ParameterResolver {
public:
    virtual ~ParameterResolver() = default;
    //! The value, or nullopt when the name means nothing to the caller.
    virtual std::optional<Value> lookup(const MarkerRef &marker) const = 0;
};

//! A resolver over a fixed map: keys "name" for variables and
//! "alias.column" for columns, any case; ?m.name looks up "name".
class MapResolver : public ParameterResolver {
public:
    MapResolver() = default;
    MapResolver(std::initializer_list<std::pair<QString, Value>> values);
    void set(const QString &key, const Value &value);
    std::optional<Value> lookup(const MarkerRef &marker) const override;

private:
    QHash<QString, Value> values_;
};

//! A resolver that knows no name, for statements without markers.
class NoParameters : public ParameterResolver {
public:
    std::optional<Value> lookup(const MarkerRef &) const override { return std::nullopt; }
};

//! Statement text as sent: markers replaced by '?', comments by a blank;
//! and the markers in order.
struct MarkedStatement {
    QString text;
    QList<MarkerRef> markers;
};

//! Finds the markers of `sql` (not inside literals, quoted names or
//! comments). A '?' that names nothing is an error: positional markers would
//! silently take no value.
Status parseMarkers(const QString &sql, MarkedStatement &out);

//! The value of every marker, in order; an unresolved marker is an error
//! naming it, and then nothing may run.
Status resolveMarkers(const MarkedStatement &statement, const ParameterResolver &resolver, QList<Value> &values);

}  // namespace tav::db
