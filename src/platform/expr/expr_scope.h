#pragma once
// Where the names of an expression come from. A compiled expression holds no
// data; each evaluation is given an ExprScope that supplies the current row,
// the aliased rows, the variables and the objects (ThisForm, This). The same
// expression therefore runs against a data-entry form, a result-set row or the
// global scope.
//
// Names reach the adapters case-folded (QString::toCaseFolded), so 'Nev',
// 'NEV' and 'nev' are one name, accented letters included.

#include "platform/state/public_variables.h"
#include "platform/value/value.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>

namespace tav {

class DataScope;

// A run-time failure as the evaluator reports it: a message for the user.
struct EvalResult {
    Value value;
    QString error;  //!< empty when the evaluation succeeded
    bool ok() const { return error.isEmpty(); }
};

// One row with named fields: the current row of a result set, an edit buffer.
class ExprRowSource {
public:
    virtual ~ExprRowSource() = default;
    //! Index of the field (name case-folded), or -1.
    virtual int fieldIndex(const QString &foldedName) const = 0;
    //! Value of the field at `index` in the current row (blank at BOF/EOF);
    //! the reference stays valid until the row changes.
    virtual const Value &fieldValue(int index) const = 0;
    //! Writes a field; returns an error text, empty on success.
    virtual QString setFieldValue(int index, const Value &value);
    //! Changes whenever fieldIndex() could answer differently (structure changed).
    virtual std::uint64_t layoutVersion() const { return 0; }

    // Record state for RECNO(), RECCOUNT(), EOF(), BOF(), DELETED(), FOUND().
    virtual std::int64_t recno() const { return 0; }
    virtual std::int64_t reccount() const { return 0; }
    virtual bool eof() const { return false; }
    virtual bool bof() const { return false; }
    virtual bool deleted() const { return false; }
    virtual bool found() const { return false; }
};

// A set of variables looked up by case-folded name.
class ExprVariables {
public:
    virtual ~ExprVariables() = default;
    //! The variable's value, or nullopt when this set does not hold it.
    virtual std::optional<Value> get(const QString &foldedName) const = 0;
    //! Assigns an existing variable; false when this set does not hold it.
    //! `error` gets a reason when the set holds it but refuses the value.
    virtual bool assign(const QString &foldedName, const Value &value, QString &error) = 0;
};

// Plain variables in a hash: the local variables of a routine, a form's variables.
class VariableStore : public ExprVariables {
public:
    std::optional<Value> get(const QString &foldedName) const override;
    bool assign(const QString &foldedName, const Value &value, QString &error) override;
    //! Creates or overwrites a variable (any spelling of its name).
    void set(const QString &name, const Value &value);
    bool contains(const QString &name) const;

private:
    QHash<QString, Value> values_;
};

// The program's public variables as the language sees them: only variables
// that exist can be assigned, and typed members keep their types.
class PublicVariableView : public ExprVariables {
public:
    explicit PublicVariableView(PublicVariables &vars) : vars_(vars) {}
    std::optional<Value> get(const QString &foldedName) const override;
    bool assign(const QString &foldedName, const Value &value, QString &error) override;

private:
    PublicVariables &vars_;
};

// An object exposed to the language by property and method names
// (a form, an input, a button: Value, InputMask, ReadOnly, Enabled, ...).
class PropertyObject {
public:
    virtual ~PropertyObject() = default;
    //! Value of a property, or nullopt when there is no such property.
    virtual std::optional<Value> property(const QString &foldedName) const = 0;
    //! Sets a property; false when there is no such property. `error` gets a
    //! reason when the property exists but refuses the value.
    virtual bool setProperty(const QString &foldedName, const Value &value, QString &error) = 0;
    //! A member object by name ('parent', a control of a form), or nullptr.
    virtual PropertyObject *member(const QString &foldedName) { (void)foldedName; return nullptr; }
    //! Runs a method; nullopt when there is no such method.
    virtual std::optional<EvalResult> call(const QString &foldedName, std::span<const Value> args)
    {
        (void)foldedName;
        (void)args;
        return std::nullopt;
    }
};

// The names one evaluation sees. The scope does not own what it points to.
//
// A bare name is a field of the current row when that row has such a field,
// else a variable: local first, then the form's, then the public ones.
// `m.name` is always a variable, `alias.name` a field of that alias.
class ExprScope {
public:
    ExprScope();
    ~ExprScope();
    ExprScope(const ExprScope &) = delete;
    ExprScope &operator=(const ExprScope &) = delete;

    void setCurrent(ExprRowSource *row);
    //! Adds or replaces the row known as `alias` (the edit buffer is 't').
    void setAlias(const QString &alias, ExprRowSource *row);
    //! Local variables; an assignment to an unknown name creates it here.
    //! `alias.field` names that no setAlias() row answers read the sets open
    //! in this data scope (their current records).
    void setDataScope(const DataScope *scope);
    void setLocals(VariableStore *vars);
    void setFormVariables(ExprVariables *vars);
    //! The public variables; the program's (publicVariables()) by default.
    void setPublics(ExprVariables *vars);
    void setThisForm(PropertyObject *form);
    void setThis(PropertyObject *object);

    ExprRowSource *current() const { return current_; }
    ExprRowSource *alias(const QString &foldedAlias) const;
    const DataScope *dataScope() const { return dataScope_; }
    VariableStore *locals() const { return locals_; }
    ExprVariables *formVariables() const { return form_; }
    ExprVariables *publics() const { return publics_; }
    PropertyObject *thisForm() const { return thisForm_; }
    PropertyObject *thisObject() const { return this_; }

    //! Changes on every reconfiguration; compiled names cache their binding under it.
    std::uint64_t generation() const { return generation_; }

    //! Looks a variable up: local, form, public.
    std::optional<Value> variable(const QString &foldedName) const;
    //! Assigns a variable where it lives; a new one goes to the locals.
    QString assignVariable(const QString &foldedName, const Value &value);

private:
    void touch();

    ExprRowSource *current_ = nullptr;
    QHash<QString, ExprRowSource *> aliases_;
    const DataScope *dataScope_ = nullptr;
    mutable std::map<QString, std::unique_ptr<ExprRowSource>> scopeAliases_;
    VariableStore *locals_ = nullptr;
    ExprVariables *form_ = nullptr;
    ExprVariables *publics_ = nullptr;
    PropertyObject *thisForm_ = nullptr;
    PropertyObject *this_ = nullptr;
    std::uint64_t generation_ = 0;
};

// Case folding used for every name of the language.
inline QString foldName(const QString &name) { return name.toCaseFolded(); }

}  // namespace tav
