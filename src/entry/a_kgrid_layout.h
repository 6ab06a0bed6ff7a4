#pragma once
// The list grid's stored layouts: one row per user, form and table in
// ugridf.stp and one row per column in ugridsor.stp, local tables in the
// working folder. Names are compared trimmed and without regard to case, both
// when a layout is found again and when it is stored.

#include <QString>
#include <optional>
#include <vector>

namespace tav {

struct grid_layout_key {
    int userid = 0;
    QString formname;
    QString s_alias;
};

struct grid_layout_column {
    int columnid = 0;  // 1 is the grid's first column
    int colorder = 0;  // display position, from 1
    int colwidth = 0;
};

struct grid_layout {
    QString lastindexc;  // the sort key when stored
    int lastfixc = 0;    // frozen columns
    std::vector<grid_layout_column> columns;
};

// The stored layout of `key`, nullopt when none (or the tables are missing
// or cannot be read).
std::optional<grid_layout> loadGridLayout(const QString &folder, const grid_layout_key &key);

// Stores `layout` under `key`, creating the tables when they are missing. The
// tables are opened exclusively; when another program or form holds them the
// result is the message for the user and nothing is stored.
std::optional<QString> saveGridLayout(const QString &folder, const grid_layout_key &key, const grid_layout &layout);

}  // namespace tav
