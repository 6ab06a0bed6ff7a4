/*
 * Finds a setting by walking the settings rows and turns its stored text into a typed value. Setup
 * gets the set, already open or opened now, takes the row whose id matches, and lets the type
 * letter decide how the text is read. Failures along the way end in null.
 */
#include "foundation/setup.h"

#include "foundation/nuse.h"
#include "foundation/utility.h"


namespace tav {

namespace {

std::shared_ptr<ResultSet> openSettings(const QString &setupfile, DataScope &scope)
{
    if (auto set = scope.set(setupfile))
        return set;
    // Names other than 'setup' read the usetup table, yet the set is opened under the name asked
    // for, so the lookup by that name below finds it.
    const bool firmWide = setupfile.compare(QLatin1String("setup"), Qt::CaseInsensitive) == 0;
    if (!nuse(scope, firmWide ? QStringLiteral("setup") : QStringLiteral("usetup"), false, setupfile))
        return nullptr;
    return scope.set(setupfile);
}

Value typedValue(const Value &letter, const Value &ertek)
{
    const QString type = letter.text().left(1);
    if (ertek.isNull())
        return Value::null();
    const QString trimmed = ertek.text().trimmed();
    if (type == u"C" || type == u"c" || type == u"A")
        return Value::character(trimmed);
    if (type == u"D" || type == u"d")
        return Value::date(Date::parse(trimmed));
    if (type == u"N")
        return Value::number(leadingNumber(trimmed));
    return Value::null();
}

}  // namespace

Value Setup(const QString &setupfile, qint64 KODM, DataScope &scope)
{
    const CurrentAreaGuard keepArea(scope);
    const auto set = openSettings(setupfile, scope);
    if (!set)
        return Value::null();
    const int idColumn = set->fieldIndex(QStringLiteral("setupid"));
    const int typeColumn = set->fieldIndex(QStringLiteral("setuptip"));
    const int valueColumn = set->fieldIndex(QStringLiteral("ertek"));
    if (idColumn < 0 || typeColumn < 0 || valueColumn < 0)
        return Value::null();
    const Decimal wanted = Decimal::fromInt(KODM);
    for (bool on = set->goTop(); on; on = set->skip()) {
        const Value &id = set->value(idColumn);
        // Ids that are not numeric are passed over, and with duplicate ids the first row wins.
        if (id.isNumeric() && id.toDecimal() == wanted)
            return typedValue(set->value(typeColumn), set->value(valueColumn));
    }
    return Value::null();
}

Value Setup(const QString &)
{
    messagebox2(QStringLiteral("Hiányos paréterrel setup hívás!"), msgbox::Ok);
    return Value::null();
}

}  // namespace tav
