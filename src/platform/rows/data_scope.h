#pragma once
// A data session: result sets open under aliases in numbered work areas, the
// current area, and the settings (Environment) its sets follow. Aliases compare
// case-insensitively. Destroying the scope closes every set in it. There is one
// global scope; each form makes its own, or shares its caller's by holding the
// same shared_ptr.

#include "platform/state/environment.h"
#include "platform/rows/result_set.h"

#include <QString>
#include <QStringList>
#include <map>
#include <memory>

namespace tav {

class DataScope {
public:
    DataScope();
    ~DataScope();
    DataScope(const DataScope &) = delete;
    DataScope &operator=(const DataScope &) = delete;

    // The program's own scope; its settings are Environment::global().
    static const std::shared_ptr<DataScope> &global();

    // A number of its own, unique in the program (index file names carry it).
    int number() const { return number_; }
    Environment &environment() { return *env_; }
    const Environment &environment() const { return *env_; }

    // Opens `set` under `alias` ('' takes the set's name) in the lowest free
    // work area; a set already open under that alias is closed first. The set
    // takes the scope's environment. With `select` the area becomes current.
    // Returns the work area, 0 when the alias is not a valid name.
    int open(std::shared_ptr<ResultSet> set, const QString &alias = {}, bool select = true);
    // CREATE CURSOR: a new empty set under `name`, made current.
    std::shared_ptr<ResultSet> create(const QString &name, const FieldList &fields);
    // USE ... AGAIN ALIAS newAlias: a second view of the store open under
    // `alias`, own pointer and order; nullptr when `alias` is not open.
    std::shared_ptr<ResultSet> openAgain(const QString &alias, const QString &newAlias, bool select = true);

    bool used(const QString &alias) const { return area(alias) != 0; }
    bool used(int area) const { return areas_.count(area) != 0; }
    std::shared_ptr<ResultSet> set(const QString &alias) const;  // nullptr when not open
    std::shared_ptr<ResultSet> set(int area) const;
    int area(const QString &alias) const;  // 0 when not open
    QString alias(int area) const;         // '' when the area is empty
    QStringList aliases() const;           // in work-area order

    // The current work area (it may be empty); SELECT() / SELECT n.
    int currentArea() const { return current_; }
    ResultSet *current() const;  // nullptr when the current area is empty
    QString currentAlias() const { return alias(current_); }
    bool select(const QString &alias);  // false (current kept) when not open
    void select(int area);              // 0 selects the lowest free area

    // USE IN alias / USE; the set stays valid for whoever still holds it.
    bool close(const QString &alias);
    void close(int area);
    void closeAll();

private:
    explicit DataScope(std::shared_ptr<Environment> env);
    int freeArea() const;

    int number_;
    std::shared_ptr<Environment> env_;
    std::map<int, std::shared_ptr<ResultSet>> areas_;
    int current_ = 1;
};

// Remembers the current work area and selects it again when it goes out of scope.
class CurrentAreaGuard {
public:
    explicit CurrentAreaGuard(DataScope &scope) : scope_(scope), area_(scope.currentArea()) {}
    ~CurrentAreaGuard() { scope_.select(area_); }
    CurrentAreaGuard(const CurrentAreaGuard &) = delete;
    CurrentAreaGuard &operator=(const CurrentAreaGuard &) = delete;

private:
    DataScope &scope_;
    int area_;
};

}  // namespace tav
