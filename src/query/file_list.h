#pragma once
// The file chooser's list `filek` (fnev, kell, meret, utvonal): the local
// files the host's masks find, and the ways to choose among them.

#include <QString>

namespace tav {

class ResultSet;

namespace file_list {

// Empties `filek` and fills it from the comma-separated masks of `tfile`,
// taken from the last to the first; the first mask of the list is looked for
// under `datapath`, the others as they stand (a relative folder under the
// current folder). Names match without regard to letter case and "*.*" also
// takes names without a dot. Ordered by name (Hungarian collation); a single
// file is chosen at once.
void fill(ResultSet &filek, const QString &tfile, const QString &datapath);

//! A size in kilobytes with one decimal and "k", right-aligned in 10 ("    12.3k").
QString sizeText(qint64 bytes);

//! The "Maszk" rule over the first eight positions: "?", a blank or a
//! position past the mask matches anything, any other character only itself
//! (in either letter case).
bool maskMatches(const QString &mask, const QString &name);

enum class Choice { All, None, Invert };
//! Sets `kell` of every row, keeping the record pointer.
void choose(ResultSet &filek, Choice choice);
//! Chooses the rows whose name matches `mask`; the others keep their choice.
void chooseByMask(ResultSet &filek, const QString &mask);
//! How many rows are chosen.
int chosenCount(ResultSet &filek);

}  // namespace file_list
}  // namespace tav
