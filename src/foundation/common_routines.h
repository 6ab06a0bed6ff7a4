#pragma once
// Small conversions the module programs and report templates call by name:
// amounts in words, document numbers, grouped numbers, dates, ageing buckets.

#include "platform/value/value.h"

#include <QString>
#include <optional>

namespace tav {

// The whole part of an amount (0 to 9 999 999 999) in Hungarian words, first
// letter upper case; '' for 0. The sign is not spelt.
QString betuszam(const Decimal &osszegm);

// 'nnnnnnyy' (serial, two-digit year) -> packed 7-character number.
QString szback(const QString &xxx);
// Packed 7-character number -> 'nnnnnn/yy'.
QString szamatal(const QString &xxx);

// The number with `tizm` decimals, a blank before every group of three
// digits, right-aligned in `egm` characters.
QString pus(const Decimal &nxm, int egm = 11, int tizm = 0);

// Gross amount of an invoice row: net x (1 + rate/100), rounded to whole units.
Decimal brutto(const Decimal &osszeg, const Decimal &szafa);

Date cstod(const QString &cdate);   // 'yyyymmdd'
Date ctodd(const QString &cdate);   // 'yymmdd', century 20 below '50'
QString ctocd(const QString &cdate);  // 'yymmdd' -> 'yy.mm.dd'
Date lastday(Date dt);
Date firstday(Date dt);
QString ud(Date mi);  // 'yyyy-mm-dd'

// Label of the ageing bucket that holds `n`; `bounds` are the given rising
// upper bounds (two to six). Fewer than two bounds give '1'.
QString napos(const Decimal &n, const QList<Decimal> &bounds);

// Null or empty (blank text, 0, empty date, false).
bool isempty(const Value &p0);

// Text for the printers of the text lists: code page 852 (wctopc) or 437 (wctopc852).
QByteArray wctopc(const QString &mit);
QByteArray wctopc852(const QString &mit);
// Bytes of code page k1 (1250, 852 or 437) in code page k2, then every byte 134
// of the result replaced by 193; nullopt for a page number we do not know.
std::optional<QByteArray> cpconvert2(int k1, int k2, const QByteArray &mit);

// '&' replaced by 'és', then the text in UTF-8.
QByteArray UTF8(const QString &mi);

// `h` characters of `xm` (the caller's variable of that name) starting 7
// places after the first occurrence of `kodx` in it, from place 7 when
// `kodx` does not occur.
QString vag(const QString &xm, const QString &kodx, int h);

}  // namespace tav
