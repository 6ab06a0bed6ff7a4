#pragma once
// Code pages at the file and device boundaries: text is QString inside, bytes
// in Windows-1250 (local tables, ini, .mem, traces), CP852 or CP437 (printers)
// outside.
//
// Decoding never fails: a byte the page leaves undefined (0x81, 0x83, 0x88,
// 0x90, 0x98 in 1250) becomes the control character of the same number
// (U+0081 ...), as Windows does, so any byte string survives a decode and an
// encode unchanged.
// Encoding never fails either: a character the page lacks is written as its
// base letter when the page has that ('ő' -> 'o' in 437), otherwise as '?';
// `replaced` counts such characters for callers that must refuse lossy text.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tav {

enum class CodePage { Cp1250, Cp852, Cp437 };

QString fromCodePage(QByteArrayView bytes, CodePage page);
// The `bytes.size()` characters of `bytes` into `out`, which must not overlap them.
void fromCodePage(QByteArrayView bytes, CodePage page, char16_t *out);
QByteArray toCodePage(QStringView text, CodePage page, qsizetype *replaced = nullptr);
// Writes the `text.size()` bytes of `text` to `out` (not overlapping it);
// false, with `out` of no use, when a character has no byte of its own in
// `page` (the rows of a store keep such text as it is).
bool encodeExactly(QStringView text, CodePage page, char *out);
// True when every character of `text` has a byte of its own in `page`.
bool fitsCodePage(QStringView text, CodePage page);
// Bytes of one page re-encoded in another (852 print files to 1250 and back).
QByteArray convertCodePage(QByteArrayView bytes, CodePage from, CodePage to, qsizetype *replaced = nullptr);

}  // namespace tav
