// The next free code a data-entry form proposes for a text code field.

#include "entry/a_forms.h"

#include "db/dialect.h"
#include "entry/next_code.h"
#include "foundation/utility.h"
#include "platform/rows/data_scope.h"

namespace tav {

QString a_forms::ujkod(const QString &field, int width)
{
    const QString name = field.trimmed();
    const std::optional<Value> fieldLen = fieldInfo(name, QStringLiteral("field_len"));
    // The name goes into the statement's text: only a field of the dictionary
    // with a plain name.
    if (!fieldLen || !db::checkName(name).ok())
        return {};
    const QString table = s_alias.trimmed();
    const QString maxAlias = QStringLiteral("_ujkod");
    if (!runSql(QStringLiteral("select MAX(%1) as last_code from %2").arg(name, table), maxAlias))
        return {};
    const Value last = dataScope().set(maxAlias)->value(0);
    dataScope().close(maxAlias);
    const QString lastCode = last.isNull() ? QStringLiteral("0")
                             : last.isText() ? last.text().trimmed()
                                             : last.toDisplayString().trimmed();
    if (width <= 0)
        width = fieldLen->toInt() > 0 ? int(fieldLen->toInt()) : int(lastCode.size());
    const std::optional<QString> code = nextCode(lastCode, width);
    bool taken = true;
    if (code) {
        if (!runSql(QStringLiteral("select %1 from %2 where %1=?code").arg(name, table), maxAlias,
                    {{QStringLiteral("code"), Value::character(*code)}}))
            return {};
        taken = dataScope().set(maxAlias)->recCount() > 0;
        dataScope().close(maxAlias);
    }
    if (taken) {
        tav::messagebox2(QStringLiteral("Nem tudok új kódot felajánlani!"), msgbox::IconStop);
        return {};
    }
    return *code;
}

}  // namespace tav
