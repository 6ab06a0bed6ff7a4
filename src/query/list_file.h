#pragma once
// Text lists for character printers (`.lst`): page images in code page 852
// with printer control codes (ESC E / ESC F bold, ESC 4 / ESC 5 italics, 15
// and 18 condensed print on and off, 12 a form feed) and a page marker per
// page: the page number right-aligned in four characters and ".oldal".

#include <QByteArray>
#include <QString>
#include <optional>

namespace tav::list_file {

// The pages from..to: from the first byte of the from page's marker up to,
// not including, the first later marker numbered `to` or higher (compared as
// right-aligned text), or to the end. nullopt when the from page has no marker.
std::optional<QByteArray> pageRange(const QByteArray &list, int from, int to);

// The list as the viewer shows it, in code page 1250: with `markCodes` the
// control codes become <B>, </B>, <I>, </I> and the condensed marks,
// otherwise they are removed; a form feed becomes a "Lap alja" line.
QByteArray viewText(const QByteArray &list, bool markCodes, const QString &condensed, const QString &noncondensed);

// `<name>.txt` beside the list, in place of its extension (`.lst` in any case), or added.
QString viewFileName(const QString &listFile);

}  // namespace tav::list_file
