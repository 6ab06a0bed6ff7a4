#include "entry/a_ktextbox.h"

#include "entry/entry_host.h"
#include "entry/entry_keys.h"
#include "foundation/colour_scheme.h"
#include "foundation/key_codes.h"
#include "foundation/widget_properties.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

namespace tav {

a_ktextbox::a_ktextbox(QWidget *parent) : a_textbox(parent)
{
    entry_keys::watch();
}

entry_host *a_ktextbox::entryHost() const
{
    return entry_host::of(this);
}

Value a_ktextbox::value() const
{
    return entryValue().value_or(Value::character(text()));
}

void a_ktextbox::setValue(const Value &value)
{
    if (const std::optional<Field> field = boundFieldDescription()) {
        showValue(value, *field);
        commitToSource();
    } else {
        setText(value.isText() ? value.text() : value.toDisplayString());
    }
}

void a_ktextbox::creation()
{
    a_textbox::creation();
    entry_host *host = entryHost();
    if (!host)
        return;
    const dictionary_row row = findDictionaryRow(*host, fieldName(), Qt::CaseSensitive);
    if (!row.found())
        return;
    dictionary_code(host, this).run(codeLines(row.inicpar), row.field_name);
    if (row.field_type == QLatin1String("C") && row.picturepar.trimmed().isEmpty() && inputMask().isEmpty()
        && row.field_len > 0)
        setWidgetProperty(this, QStringLiteral("InputMask"), Value::character(QString(row.field_len, u'X')));
}

bool a_ktextbox::entryAllowed()
{
    entry_host *host = entryHost();
    if (!host)
        return true;
    if (host->editmode() == QLatin1String("N")) {
        setEnabled(false);
        return false;
    }
    const dictionary_row row = findDictionaryRow(*host, fieldName(), Qt::CaseInsensitive);
    return !(row.found() && row.hasFlag(u'I') && !row.hasFlag(u'A'));
}

void a_ktextbox::focusInEvent(QFocusEvent *event)
{
    if (!entryAllowed()) {
        entry_keys::passFocusOn(this, event->reason() == Qt::BacktabFocusReason);
        return;
    }
    leftByKey_ = false;
    failure_ = false;
    a_textbox::focusInEvent(event);
}

void a_ktextbox::mousePressEvent(QMouseEvent *event)
{
    a_textbox::mousePressEvent(event);
    // A click past the typed text of a masked box starts typing right after it.
    if (!inputMask().isEmpty() && cursorPosition() > text().size())
        setCursorPosition(int(text().size()));
}

void a_ktextbox::keyPressEvent(QKeyEvent *event)
{
    const KeyPress key = keyPressOf(*event);
    entry_host *host = entryHost();
    switch (key.code) {
    case keys::Esc:
        if (host)
            host->edit_undo();
        return;
    case keys::PgDn:
        leftByKey_ = true;
        commitToSource();
        leaving(keys::PgDn);
        return;
    case keys::F4:
        // The calculator opens once the key has been handled, not inside its event.
        QTimer::singleShot(0, this, [this] { calculate(); });
        return;
    case keys::Enter:
        commitToSource();
        focusNextChild();
        return;
    default:
        a_textbox::keyPressEvent(event);
    }
}

void a_ktextbox::calculate()
{
    if (const std::optional<Value> result = entry_keys::calculatorResult(*this))
        setValue(*result);
}

void a_ktextbox::lostFocus()
{
    // Disabled under the cursor (an undo, the end of an edit): the user did
    // not leave it, and its text is no entry to keep or check.
    if (leftByKey_ || !isEnabled())
        return;
    commitToSource();
    leaving(entry_keys::lastKeyIn(this));
}

void a_ktextbox::leaving(int key)
{
    if (!failure_)
        paintControl(this, colours().color_write_b, colours().color_write_f);
    if (key == keys::Esc || key == keys::F4)
        return;
    user_lostfocus();
    entry_host *host = entryHost();
    if (key == keys::PgDn && host)
        host->rogzit();
}

bool a_ktextbox::user_lostfocus()
{
    entry_host *host = entryHost();
    if (!host)
        return true;
    const rule_check_result r = tav::user_lostfocus(*host, this, fieldName(), value(), true);
    if (r.newValue)
        setValue(*r.newValue);
    if (r.failed())
        paintFailure();
    return true;
}

void a_ktextbox::paintFailure()
{
    failure_ = true;
    paintControl(this, QColor(255, 0, 0), QColor(255, 255, 255));
}

}  // namespace tav
