/*
 * Holds the open sets in a map from work area to set, whose ascending order serves both the alias
 * list and the search for a free area. No separate alias table exists: an alias is the name the
 * set itself carries, and the calls by alias go through area(), which compares those names. A set
 * is told its scope on the way in and has it reset on the way out. The current area is just a
 * number and may point at an empty area.
 */
#include "platform/rows/data_scope.h"

#include <atomic>

namespace tav {

namespace {

// Atomic, so scopes made on different threads still get different numbers.
std::atomic<int> nextScopeNumber{1};

// A letter (Latin, with the accented ones up to U+024F) or '_', then these
// or digits.
bool validAlias(const QString &alias)
{
    if (alias.isEmpty())
        return false;
    for (qsizetype i = 0; i < alias.size(); ++i) {
        const char16_t c = alias[i].unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || (c >= 0xC0 && c <= 0x24F);
        // A digit passes anywhere but first: q1 is valid, 1q is not.
        if (!letter && (i == 0 || c < u'0' || c > u'9'))
            return false;
    }
    return true;
}

}  // namespace

DataScope::DataScope() : DataScope(std::make_shared<Environment>()) {}

DataScope::DataScope(std::shared_ptr<Environment> env) : number_(nextScopeNumber++), env_(std::move(env)) {}

DataScope::~DataScope()
{
    closeAll();
}

const std::shared_ptr<DataScope> &DataScope::global()
{
    // Built on the first call. It uses `new` because make_shared cannot reach the private
    // constructor.
    static const std::shared_ptr<DataScope> scope(new DataScope(Environment::global()));
    return scope;
}

int DataScope::freeArea() const
{
    // Finds the first gap, relying on the map's order: areas 1, 2 and 4 give 3, and an empty map
    // gives 1.
    int area = 1;
    for (const auto &entry : areas_) {
        if (entry.first != area)
            break;
        ++area;
    }
    return area;
}

int DataScope::open(std::shared_ptr<ResultSet> set, const QString &alias, bool select)
{
    if (!set)
        return 0;
    const QString name = alias.isEmpty() ? set->name() : alias;
    if (!validAlias(name))
        return 0;
    // A reused alias keeps its work area: opening q1 again while it is in area 3 puts the new set
    // in area 3.
    int target = area(name);
    if (target)
        close(target);
    else
        target = freeArea();
    // The rename is what makes the set findable, since area() looks at the set's name. The setters
    // come before the move below, which empties `set`.
    set->setName(name);
    set->setEnvironment(env_);
    set->setScope(this);
    areas_[target] = std::move(set);
    if (select)
        current_ = target;
    return target;
}

std::shared_ptr<ResultSet> DataScope::create(const QString &name, const FieldList &fields)
{
    auto set = ResultSet::create(name, fields);
    if (!open(set, name, true))
        return nullptr;
    return set;
}

std::shared_ptr<ResultSet> DataScope::openAgain(const QString &alias, const QString &newAlias, bool select)
{
    // Holding the source here keeps it alive even when `newAlias` equals `alias` and open() closes
    // its area.
    const std::shared_ptr<ResultSet> source = set(alias);
    if (!source)
        return nullptr;
    auto view = source->again(newAlias);
    if (!open(view, newAlias, select))
        return nullptr;
    view->goTop();  // now under the scope's deleted setting
    return view;
}

std::shared_ptr<ResultSet> DataScope::set(const QString &alias) const
{
    return set(area(alias));
}

std::shared_ptr<ResultSet> DataScope::set(int area) const
{
    const auto it = areas_.find(area);
    return it == areas_.end() ? nullptr : it->second;
}

int DataScope::area(const QString &alias) const
{
    // Case is folded a character at a time: names of other lengths never match.
    for (const auto &[number, set] : areas_)
        if (set->name().size() == alias.size() && Field::sameName(set->name(), alias))
            return number;
    return 0;
}

QString DataScope::alias(int area) const
{
    const auto it = areas_.find(area);
    return it == areas_.end() ? QString() : it->second->name();
}

QStringList DataScope::aliases() const
{
    QStringList names;
    for (const auto &entry : areas_)
        names.append(entry.second->name());
    return names;
}

ResultSet *DataScope::current() const
{
    const auto it = areas_.find(current_);
    return it == areas_.end() ? nullptr : it->second.get();
}

bool DataScope::select(const QString &alias)
{
    const int number = area(alias);
    if (!number)
        return false;
    current_ = number;
    return true;
}

void DataScope::select(int area)
{
    // A positive number is taken without a check, so current() gives nullptr until a set is opened
    // there.
    current_ = area > 0 ? area : freeArea();
}

bool DataScope::close(const QString &alias)
{
    const int number = area(alias);
    if (!number)
        return false;
    close(number);
    return true;
}

void DataScope::close(int area)
{
    const auto it = areas_.find(area);
    if (it == areas_.end())
        return;
    // Comes before the erase, which may drop the last reference; a set still held elsewhere must
    // not keep pointing at this scope. `current_` stays, so closing the current area leaves an
    // empty one selected.
    it->second->setScope(nullptr);
    areas_.erase(it);
}

void DataScope::closeAll()
{
    for (auto &entry : areas_)
        entry.second->setScope(nullptr);
    areas_.clear();
}

}  // namespace tav
