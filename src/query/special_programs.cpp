/*
 * Keeps callables in a table under normalised names and starts them by name. The free `run` stands
 * in front of it: it notes the source name in `_lek`, cuts the text in two and passes both parts
 * to the registry.
 */
#include "query/special_programs.h"

#include "platform/rows/data_scope.h"
#include "platform/ui/ui_host.h"

namespace tav {

SpecialPrograms &SpecialPrograms::instance()
{
    static SpecialPrograms registry;
    return registry;
}

bool SpecialPrograms::add(const QString &name, SpecialProgram program)
{
    const QString key = normalName(name);
    // The name is tested first because an insert into the hash would replace the earlier program.
    if (key.isEmpty() || !program || programs_.contains(key))
        return false;
    programs_.insert(key, std::move(program));
    return true;
}

bool SpecialPrograms::remove(const QString &name)
{
    return programs_.remove(normalName(name)) > 0;
}

bool SpecialPrograms::contains(const QString &name) const
{
    return programs_.contains(normalName(name));
}

bool SpecialPrograms::run(const QString &name, DataScope &scope, const QString &parameter) const
{
    const auto found = programs_.constFind(normalName(name));
    if (found == programs_.constEnd()) {
        uiHost().messageBox(QStringLiteral("A(z) %1 program nem található!").arg(name.trimmed()), msgbox::IconStop,
                            QString());
        return false;
    }
    // A copy: the program may register or remove programs while it runs.
    const SpecialProgram program = found.value();
    return program(scope, parameter);
}

bool run(DataScope &scope, const QString &text, const QString &sourceName)
{
    if (const auto lek = scope.set(QStringLiteral("_lek")); lek && lek->recCount() > 0) {
        // The write goes to the current row, so a pointer off either end is first put on a row.
        if (lek->eof() || lek->bof())
            lek->goTop();
        lek->replace(QStringLiteral("tfile"), Value::character(sourceName));
    }
    const QString trimmed = text.trimmed();
    // "riport_gen a b" gives the name "riport_gen" and the parameter "a b"; without a blank the
    // parameter is empty.
    const int blank = trimmed.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return SpecialPrograms::instance().run(trimmed, scope);
    return SpecialPrograms::instance().run(trimmed.left(blank), scope, trimmed.mid(blank + 1));
}

}  // namespace tav
