/*
 * Keeps a code box and a combo box in step over one value list. The code box holds the value:
 * refresh and codeLeft look its text up and select the matching item, while itemPicked writes a
 * picked item's code back. Leaving the code box can also make the entry host act on the whole
 * form.
 */
#include "entry/a_comker.h"

#include "entry/entry_host.h"
#include "foundation/colour_scheme.h"
#include "foundation/key_codes.h"
#include "foundation/widget_properties.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>

namespace tav {

comker_code::comker_code(a_comker *owner) : a_ktextbox(owner), owner_(owner)
{
    setObjectName(QStringLiteral("A_ktextbox1"));
    setWidgetProperty(this, QStringLiteral("InputMask"), Value::character(QStringLiteral("!")));
}

void comker_code::leaving(int key)
{
    if (!showsFailure())
        paintControl(this, colours().color_write_b, colours().color_write_f);
    // Comes before the host call, so the combo already matches the code when rogzit runs.
    owner_->codeLeft();
    entry_host *host = entryHost();
    // The host is asked about the whole control, not this inner box; PgDn calls rogzit from any
    // position, Enter only from the last.
    if (host && ((key == keys::Enter && host->is_last_object(owner_)) || key == keys::PgDn))
        host->rogzit();
}

comker_combo::comker_combo(a_comker *owner) : a_combo(owner), owner_(owner)
{
    setObjectName(QStringLiteral("A_combo1"));
    setFocusPolicy(Qt::ClickFocus);
    // activated fires on user picks only, so setCurrentIndex in refresh and codeLeft does not loop
    // back into itemPicked.
    connect(this, &QComboBox::activated, owner, &a_comker::itemPicked);
}

void comker_combo::focusInEvent(QFocusEvent *event)
{
    // With a read-only code box the focus goes straight back to it, so no item can be picked.
    if (owner_->A_ktextbox1->isReadOnly()) {
        owner_->A_ktextbox1->setFocus(Qt::OtherFocusReason);
        return;
    }
    a_combo::focusInEvent(event);
}

void comker_combo::keyPressEvent(QKeyEvent *event)
{
    if (keyPressOf(*event).code == keys::Esc) {
        if (entry_host *host = entry_host::of(this))
            host->edit_undo();
        // Esc ends here even when there is no host.
        return;
    }
    a_combo::keyPressEvent(event);
}

a_comker::a_comker(QWidget *parent) : a_container(parent)
{
    A_ktextbox1 = new comker_code(this);
    A_combo1 = new comker_combo(this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    A_ktextbox1->setMaximumWidth(24);
    layout->addWidget(A_ktextbox1);
    layout->addWidget(A_combo1, 1);
}

void a_comker::setValueList(const QString &list)
{
    valueList_ = list;
    A_combo1->setValueList(value_list::items(list));
    refresh();
}

void a_comker::refresh()
{
    A_ktextbox1->refreshFromSource();
    // itemOfCode counts from 1 and gives 0 for no match: item 2 selects index 1, and 0 becomes -1,
    // which clears the selection.
    A_combo1->setCurrentIndex(value_list::itemOfCode(valueList_, A_ktextbox1->text()) - 1);
}

void a_comker::codeLeft()
{
    const int item = value_list::itemOfCode(valueList_, A_ktextbox1->text());
    A_combo1->setCurrentIndex(item - 1);
    // Deferred to the event loop, so that the focus change now under way finishes first and does
    // not override this one.
    if (item == 0)
        QTimer::singleShot(0, A_combo1, [combo = A_combo1] { combo->setFocus(Qt::OtherFocusReason); });
}

void a_comker::itemPicked(int index)
{
    if (index < 0)
        return;
    A_ktextbox1->setValue(Value::character(value_list::codeOfItem(A_combo1->itemText(index))));
}

}  // namespace tav
