#pragma once
// The small services of the procedure library every program loads: the
// message box all messages go through, the rights test, the start-up file
// reader, the printer control strings, a pause, the program associated with
// a file, the Hungarian month names and the activity log.

#include "platform/value/decimal.h"
#include "platform/ui/ui_host.h"

#include <QString>

namespace tav {

// Title of every message box of the system.
QString messageTitle();

// A modal message box; returns the answer code (1 OK, 6 Yes, 7 No).
int messagebox2(const QString &szov1m, int szov2m = msgbox::IconExclamation, const QString &szov3m = messageTitle());

// True when the character of `fkodjog` at position `menukod` (a number
// written as text, counted from 1) is '1'; otherwise tells the user that the
// right is missing and returns false.
bool jogos(const QString &menukod);

// The value of key `mit` in section "Defaults" of the ini file `honnan`,
// right-trimmed; '' when the file or the key is missing.
QString txt_sor_be(const QString &mit, const QString &honnan);

// Loads the printer control strings `tc_condensed` and `tc_noncondensed`
// from printers.mem of the working folder, else of the program's folder.
// Nothing else of the file is taken: it is written outside the system. False,
// after a message, when neither folder has it or it cannot be read; the
// strings then stay as they were.
bool printvezbe();
bool printvezbe(const QString &workingFolder, const QString &programFolder);

// Pauses the user-interface thread for `limsecs` milliseconds.
void ASleep(int limsecs);

// Full path of the program that opens `pcfile`; '' when there is none.
QString AssocExe(const QString &pcfile);

// "Január" .. "December" for 1 .. 12; '' outside.
QString month_name(int i);

// Appends one row to the activity log log.dbf of `datapath`: the user code
// `fkodm`, the time, the form's code, the action's code and, when given, a
// further text. Nothing is written when `datapath` is not set or the log
// cannot be opened; when the new row cannot be locked it stays blank.
void wri_log(const QString &frkod, const QString &muvkod, const QString &egyebm = {});

// A path as the data and the start-up values give it (Windows form, either
// separator; relative to the working folder, or absolute) as a native path,
// each existing part spelt as it is on disk.
QString workingPath(const QString &windowsPath);

// The number a text starts with, as the runtime's VAL reads it: blanks, a
// sign, digits, a decimal point and digits; 0 when it starts with no number.
Decimal leadingNumber(const QString &text);

}  // namespace tav
