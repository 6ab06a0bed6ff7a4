#pragma once
// A read-only window that shows a text file, maximised: where the programs
// were written for, short texts opened in the notepad without waiting and long
// ones in a viewer the caller waited for.

#include "foundation/a_form.h"

class QPlainTextEdit;

namespace tav {

class text_view : public a_form {
    Q_OBJECT
public:
    text_view(const QString &title, const QString &text, QWidget *parent = nullptr);
    QPlainTextEdit *szoveg = nullptr;

    // Shows `text`: modal from `modalFrom` characters, else without waiting.
    static void show(const QString &title, const QString &text, int modalFrom);
};

}  // namespace tav
