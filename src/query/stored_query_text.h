#pragma once
// A stored query of the stored reports written as readable text, so that the
// demo's queries are kept as text and their archives made from it:
//
//   # what the query shows (the first comment line is its description)
//   riportid  = 901
//   riportnev = XA_FORGALOM
//
//   [MEZOK]
//   strunev    = SZAMLA
//   field_name = osszeg
//   ...
//
// One block per row of the query file, its kind in brackets (MEZOK, SZURO,
// TABLA, STRUK), then `column = value` lines; a column left out is blank
// (0, false). Logical columns take T or F.

#include "platform/core/io_result.h"
#include "platform/rows/row_store.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace tav {

struct StoredQueryText {
    int riportid = 0;
    QString riportnev;
    QString description;
    // The rows in the layout of a query file (work_tables::alkFields).
    std::shared_ptr<RowStore> rows;
};

// Reads the text; the error names the line and what is wrong with it.
IoResult<StoredQueryText> readStoredQueryText(const QString &text);

// The archive the stored reports keep: `<name>.alk` and its memo file
// `<name>.fpt`, the name in lower case. The same rows give the same bytes.
IoResult<QByteArray> storedQueryArchive(const StoredQueryText &query);

}  // namespace tav
