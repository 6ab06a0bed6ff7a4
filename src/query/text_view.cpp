/*
 * Shows a text in a maximised read-only window, unwrapped and in a fixed-width font so that
 * columns line up.
 */
#include "query/text_view.h"

#include "foundation/form_windows.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tav {

text_view::text_view(const QString &title, const QString &text, QWidget *parent) : a_form(parent)
{
    setObjectName(QStringLiteral("text_view"));
    setWindowTitle(title);
    resize(800, 600);
    szoveg = new QPlainTextEdit(this);
    szoveg->setReadOnly(true);
    szoveg->setLineWrapMode(QPlainTextEdit::NoWrap);
    szoveg->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    szoveg->setPlainText(text);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(szoveg);
}

// A text of exactly `modalFrom` characters is already modal. The modal view is deleted here once
// execModal() returns; the other is handed to showForm() and outlives this call. Nothing is shown
// when create() gives no form.
void text_view::show(const QString &title, const QString &text, int modalFrom)
{
    auto *view = a_form::create(new text_view(title, text));
    if (!view)
        return;
    view->ltoplevel = true;
    view->setWindowState(Qt::WindowMaximized);
    if (text.size() >= modalFrom) {
        execModal(view);
        delete view;
    } else {
        showForm(view);
    }
}

}  // namespace tav
