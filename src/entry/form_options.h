#pragma once
// The per-form options file formok.stp of the working folder: one row per
// form name with the form's place, its confirmation options, its current
// record and its sort order when it was closed. Everyone working in the
// folder shares it; a row is written only under its record lock.
//
// The name field holds 15 characters: forms are looked up and written by
// their name cut to that width, so a longer name keeps one row too.

#include "platform/value/field.h"

#include <QString>
#include <optional>

namespace tav {

class DataScope;

struct FormOptions {
    int top = 0;
    int left = 0;
    int lastrec = 0;
    int save = 0;   //!< ask_before_add
    int del = 1;    //!< ask_before_del
    int again = 0;  //!< add_again
    QString order;  //!< tag name; '' none
};

QString formOptionsFile();  // "formok.stp"
FieldList formOptionsFields();
// The saved options of `formName`; nullopt when the file is missing, will not
// open (the opener told the user) or has no row of that name.
std::optional<FormOptions> readFormOptions(DataScope &scope, const QString &formName);
// Writes the options of `formName`, creating the file and the row when
// missing. The place is clamped to what the three-digit fields hold. False
// when the file would not open or the row would not lock (it keeps its old
// values then).
bool writeFormOptions(DataScope &scope, const QString &formName, const FormOptions &options);

}  // namespace tav
