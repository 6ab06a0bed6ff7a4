/*
 * Answers small questions from tables in a data scope. The functions find the set by its alias,
 * check that the fields or tag they need exist, and return nullopt where the question cannot be
 * answered, which keeps that apart from an empty answer. Of these, kitette alone opens its table
 * when it is not open yet.
 */
#include "foundation/table_lookups.h"

#include "foundation/common_routines.h"
#include "foundation/nuse.h"

namespace tav {

std::optional<Decimal> bruttof(DataScope &scope)
{
    const std::shared_ptr<ResultSet> szamla = scope.set(QStringLiteral("szamla"));
    if (!szamla)
        return std::nullopt;
    const std::optional<Value> osszeg = szamla->value(QStringLiteral("osszeg"));
    const std::optional<Value> szafa = szamla->value(QStringLiteral("szafa"));
    if (!osszeg || !szafa)
        return std::nullopt;
    return brutto(osszeg->toDecimal(), szafa->toDecimal());
}

std::optional<QString> fok_neve(DataScope &scope, const Value &szszm)
{
    const std::shared_ptr<ResultSet> sztukor = scope.set(QStringLiteral("sztukor"));
    if (!sztukor)
        return std::nullopt;
    // Tag numbers start at 1 with 0 for none, while a missing field gives -1, hence the two
    // different tests.
    const int tag = sztukor->tagNumber(QStringLiteral("szsz"));
    const int neve = sztukor->fieldIndex(QStringLiteral("neve"));
    if (tag == 0 || neve < 0)
        return std::nullopt;
    // At end of file the field reads its blank value, which is the answer then.
    sztukor->seek(szszm, SeekMatch::Environment, false, tag);
    return sztukor->value(neve).text();
}

std::optional<QString> kitette(DataScope &scope, const QString &fkodxx)
{
    const QString code = text::rtrim(fkodxx).trimmed();
    if (code.isEmpty())
        return QString();
    static const QString kLogin = QStringLiteral("login");
    CurrentAreaGuard keep(scope);
    // nuse runs when no `login` is open; a set that is already open is used as it stands.
    if (!scope.used(kLogin) && !nuse(scope, kLogin))
        return std::nullopt;
    const std::shared_ptr<ResultSet> login = scope.set(kLogin);
    const int kod = login->fieldIndex(QStringLiteral("kod"));
    const int userid = login->fieldIndex(QStringLiteral("userid"));
    if (kod < 0 || userid < 0)
        return std::nullopt;
    // A plain walk over the visible rows, so no index is needed. The first match wins and the
    // pointer of `login` stays there; without a match it is left on the last row visited.
    for (const int recno : login->visibleRecnos()) {
        login->go(recno);
        if (text::rtrim(login->value(kod).text()).trimmed() == code)
            return login->value(userid).toDisplayString().trimmed();
    }
    return QString();
}

bool IsTag(const DataScope &scope, const QString &tag, const QString &alias)
{
    if (tag.trimmed().isEmpty())
        return false;
    // The raw pointer outlives the temporary shared_ptr because the scope itself holds the set.
    const ResultSet *set = alias.trimmed().isEmpty() ? scope.current() : scope.set(alias.trimmed()).get();
    return set && set->tagNumber(tag.trimmed()) != 0;
}

}  // namespace tav
