/*
 * Handles the keys of a data-entry form through two zero-size buttons that react to receiving the
 * focus. In edit mode "N" vezer keeps the focus and sends each valid key except Esc to
 * run_hot_key, which looks up an operation name in hot_menu and has the form run it. In other
 * modes vezer passes the focus on, and save_trap may first have the entry host store the row. Both
 * constructors start entry_keys, whose last key save_trap depends on.
 */
#include "entry/vezer.h"

#include "entry/entry_host.h"
#include "entry/entry_keys.h"
#include "foundation/a_form.h"
#include "foundation/key_codes.h"
#include "platform/core/codepage.h"
#include "platform/rows/data_scope.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace tav {

namespace {

QString trimmedRight(const std::optional<Value> &v)
{
    if (!v || !v->isText())
        return {};
    QString s = v->text();
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

// The upper-case character of a key code of 0 to 255 (a Windows-1250 byte).
QString keyLetter(int code)
{
    const char byte = char(code);
    return fromCodePage(QByteArrayView(&byte, 1), CodePage::Cp1250).toUpper();
}

bool browsing(const a_form *form)
{
    return form->editmode() == QLatin1String("N");
}

// Zero size, in the tab order, no caption: the two invisible buttons.
void makeInvisibleButton(QPushButton *button, const char *name)
{
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::StrongFocus);
    button->setFlat(true);
    button->setGeometry(0, 0, 0, 0);
    button->setMinimumSize(0, 0);
    button->setAutoDefault(false);
}

}  // namespace

QString hot_key_operation(ResultSet &hot_menu, int code)
{
    // Codes outside one byte have no letter, so they can match through mehotkey alone.
    const QString letter = code >= 0 && code <= 255 ? keyLetter(code) : QString();
    for (int recno : hot_menu.visibleRecnos()) {
        // Moves the set's record pointer, which is left on the matching row and not put back.
        hot_menu.go(recno);
        const std::optional<Value> key = hot_menu.value(QStringLiteral("mehotkey"));
        bool match = key && key->isNumeric() && key->toDecimal() == Decimal::fromInt(code);
        if (!match && !letter.isEmpty()) {
            const QString second = trimmedRight(hot_menu.value(QStringLiteral("mehotkey2")));
            const QString third = trimmedRight(hot_menu.value(QStringLiteral("mehotkey3")));
            // The key's letter is upper case and the stored one is compared as it stands, so a
            // stored 'a' does not match the A key.
            match = (!second.trimmed().isEmpty() && second == letter) || (!third.trimmed().isEmpty() && third == letter);
        }
        if (match)
            return trimmedRight(hot_menu.value(QStringLiteral("meprogram"))).trimmed();
    }
    return {};
}

bool run_hot_key(a_form &form, int code)
{
    const std::shared_ptr<ResultSet> hot_menu = form.dataScope().set(QStringLiteral("hot_menu"));
    if (!hot_menu)
        return false;
    const QString operation = hot_key_operation(*hot_menu, code);
    // Tested first because runOperation shows a message for an unknown name, and an unbound key
    // has to stay silent.
    if (operation.isEmpty() || !form.isPublished(operation))
        return false;
    return form.runOperation(operation);
}

vezer::vezer(a_form *form) : QPushButton(form), form_(form)
{
    makeInvisibleButton(this, "vezer");
    entry_keys::watch();
}

void vezer::focusInEvent(QFocusEvent *event)
{
    if (!browsing(form_)) {
        entry_keys::passFocusOn(this, event->reason() == Qt::BacktabFocusReason);
        return;
    }
    QPushButton::focusInEvent(event);
}

void vezer::keyPressEvent(QKeyEvent *event)
{
    const KeyPress key = keyPressOf(*event);
    if (!key.valid())
        return;
    if (key.code == keys::Esc) {
        form_->release();
        return;
    }
    // The base class is not called, so Space reaches the hot keys instead of clicking the button.
    run_hot_key(*form_, key.code);
}

save_trap::save_trap(a_form *form) : QPushButton(form), form_(form)
{
    makeInvisibleButton(this, "save");
    entry_keys::watch();
}

void save_trap::focusInEvent(QFocusEvent *event)
{
    const bool backward = event->reason() == Qt::BacktabFocusReason;
    if (!browsing(form_)) {
        // The focus event does not tell which key caused it, so the last key seen by entry_keys
        // decides whether the row is stored.
        const int key = entry_keys::lastKey();
        entry_host *host = entry_host::of(this);
        if (host && (key == keys::Enter || key == keys::PgDn))
            host->rogzit();
    }
    // rogzit() may have moved the focus elsewhere; passing it on then would take it from that
    // widget.
    if (hasFocus())
        entry_keys::passFocusOn(this, backward);
}

}  // namespace tav
