#pragma once
// The query builder's named programs: the special programs a query names
// (replacing the collection, or running before or after it) and the report
// generator. Each is a C++ callable registered under its name at start-up;
// it runs in the builder's data scope, may read and change the work tables
// there (`kivmezo`, `_lek`, `_sel`, `_lek1`, `q1`) and gets the parameter
// text of the call. Names compare trimmed and without regard to letter case.

#include <QHash>
#include <QString>
#include <functional>

namespace tav {

class DataScope;

// Returns false when it did not do its work (it has told the user why).
using SpecialProgram = std::function<bool(DataScope &scope, const QString &parameter)>;

class SpecialPrograms {
public:
    // The registry of the program.
    static SpecialPrograms &instance();

    // Registers `program` under `name`. False, with nothing changed, when the
    // name is empty or already registered (the first registration stays).
    bool add(const QString &name, SpecialProgram program);
    bool remove(const QString &name);
    bool contains(const QString &name) const;

    // Runs the program `name` with `parameter`. An unknown name gives the
    // message "A(z) <name> program nem található!" and runs nothing.
    bool run(const QString &name, DataScope &scope, const QString &parameter = {}) const;

    static QString normalName(const QString &name) { return name.trimmed().toLower(); }

private:
    QHash<QString, SpecialProgram> programs_;
};

// Registers a program for a scope (a test, a module's lifetime) and removes it
// when the scope ends.
class ScopedSpecialProgram {
public:
    ScopedSpecialProgram(const QString &name, SpecialProgram program)
        : name_(name), added_(SpecialPrograms::instance().add(name, std::move(program))) {}
    ~ScopedSpecialProgram()
    {
        if (added_)
            SpecialPrograms::instance().remove(name_);
    }
    ScopedSpecialProgram(const ScopedSpecialProgram &) = delete;
    ScopedSpecialProgram &operator=(const ScopedSpecialProgram &) = delete;
    bool added() const { return added_; }

private:
    QString name_;
    bool added_;
};

// The builder's `run(text)`: writes `sourceName` into `tfile` of the scope's
// `_lek`, splits `text` at its first blank into the program's name and its
// parameter (everything after the blank) and runs the program.
bool run(DataScope &scope, const QString &text, const QString &sourceName);

}  // namespace tav
