/*
 * Shows three check boxes tied to properties of the target form. option() reads each property
 * once, and every later tick is written to the form at once, so closing the dialog has nothing to
 * save or undo.
 */
#include "entry/opciok.h"

#include "foundation/form_windows.h"
#include "foundation/key_codes.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace tav {

opciok::opciok(a_form &target) : a_form(nullptr), formname(target.objectName()), target_(&target)
{
    setObjectName(QStringLiteral("opciok"));
    setWindowTitle(QStringLiteral("Opciók beállítása"));
    auto *group = new QGroupBox(QStringLiteral("Szerkesztési opciók"), this);
    auto *boxes = new QVBoxLayout(group);
    Check1 = option("Törlés csak megerősítés után", "ask_before_del");
    Check2 = option("Rögzítés csak megerősítés után", "ask_before_add");
    Check3 = option("Folyamatos felvitel", "add_again");
    for (QCheckBox *box : {Check1, Check2, Check3}) {
        box->setParent(group);
        boxes->addWidget(box);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
}

QCheckBox *opciok::option(const char *caption, const char *property)
{
    auto *box = new QCheckBox(QString::fromUtf8(caption), this);
    const QString name = QString::fromLatin1(property);
    const std::optional<Value> value = target_->formProperty(name);
    // Set before the signal is connected, so that showing the present value does not write it
    // back. A missing property shows as unticked.
    box->setChecked(value && value->toInt() != 0);
    connect(box, &QCheckBox::toggled, this, [this, name](bool on) {
        if (target_)
            target_->setFormProperty(name, Value::number(on ? 1 : 0));
    });
    box->installEventFilter(this);
    return box;
}

void opciok::run(a_form &target)
{
    opciok *dialog = a_form::create(new opciok(target));
    if (!dialog)
        return;
    // The dialog may already be gone when the modal run ends; the guarded pointer then skips the
    // release.
    const QPointer<opciok> alive(dialog);
    execModal(dialog);
    if (alive)
        dialog->release();
}

// Esc is caught on the boxes, which hold the focus, and closes the dialog; ticks already made stay
// in force.
bool opciok::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && keyPressOf(*static_cast<QKeyEvent *>(event)).code == keys::Esc
        && qobject_cast<QCheckBox *>(watched)) {
        release();
        return true;
    }
    return a_form::eventFilter(watched, event);
}

}  // namespace tav
