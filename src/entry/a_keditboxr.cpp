/*
 * Runs the inherited set-up first, then the dictionary row's code; without a host or an exact-case
 * match nothing more is run.
 */
#include "entry/a_keditboxr.h"

#include "entry/entry_host.h"

namespace tav {

void a_keditboxr::creation()
{
    a_keditbox::creation();
    entry_host *host = entryHost();
    if (!host)
        return;
    const dictionary_row row = findDictionaryRow(*host, fieldName(), Qt::CaseSensitive);
    if (row.found())
        dictionary_code(host, this).run(codeLines(row.inic), row.field_name);
}

}  // namespace tav
