/*
 * Proposes the next code by reading the last row of the current table in tag order and adding 1.
 * The work happens on a second opening of the table, and registerUjkod makes the same function
 * callable from expressions.
 */
#include "foundation/ujkod.h"

#include "foundation/utility.h"

namespace tav {

QString ujkod(DataScope &scope, const QString &mezo)
{
    const QString alias = scope.currentAlias();
    if (alias.isEmpty())
        return {};
    const CurrentAreaGuard back(scope);
    const QString second = QStringLiteral("ujkód");
    // The order and row pointer are changed on this second opening, so the caller's own set keeps
    // its place.
    const std::shared_ptr<ResultSet> last = scope.openAgain(alias, second);
    if (!last)
        return {};
    const int column = last->fieldIndex(mezo.trimmed());
    QString code;
    if (column >= 0 && last->fields()[column].type == Type::Character) {
        if (last->tagCount() > 0)
            last->setOrder(1);
        last->goBottom();
        // Text that does not start with a number counts as 0, so 'A012' in a field of width 4
        // gives '0001'.
        const Decimal next = leadingNumber(last->value(column).text()) + Decimal::fromInt(1);
        code = next.toString(0).rightJustified(last->fields()[column].width, QLatin1Char('0'));
    }
    scope.close(second);
    return code;
}

void registerUjkod(FunctionRegistry &registry)
{
    registry.add(QStringLiteral("ujkód"), 1, 1, [](FunctionContext &context, std::span<const Value> arguments) {
        if (!arguments[0].isText()) {
            context.fail(QStringLiteral("Az ujkód mezőnevet vár."));
            return Value();
        }
        return Value::character(ujkod(*DataScope::global(), arguments[0].text()));
    });
}

}  // namespace tav
