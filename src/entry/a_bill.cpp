/*
 * Shows the caller's hot_menu result set in a grid on a modal dialog that its button or Esc
 * closes. The constructor builds and fills the form; run creates it, blocks until it closes and
 * then releases it if that has not happened yet.
 */
#include "entry/a_bill.h"

#include "foundation/a_grid.h"
#include "foundation/base_controls.h"
#include "foundation/form_windows.h"
#include "foundation/key_codes.h"
#include "platform/rows/data_scope.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace tav {

// Sharing the caller's data scope is what lets the lookup below find its hot_menu.
a_bill::a_bill(a_form &caller) : a_form(nullptr, caller.sharedDataScope())
{
    setObjectName(QStringLiteral("a_bill"));
    setWindowTitle(QStringLiteral("Érvényes forró billenytűk"));
    resize(560, 360);
    Grid1 = new a_grid(this);
    Command1 = new a_btn_ok(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Grid1, 1);
    layout->addWidget(Command1, 0, Qt::AlignHCenter);
    // Without a hot_menu in the scope the dialog still opens, with its grid left unfilled.
    if (const std::shared_ptr<ResultSet> hot_menu = dataScope().set(QStringLiteral("hot_menu"))) {
        hot_menu->goTop();
        Grid1->setResultSet(hot_menu);
        Grid1->setColumns({{QStringLiteral("meoszlop"), QStringLiteral("Funkció"), 280, {}},
                           {QStringLiteral("mehotkey2"), QStringLiteral("Billentyű"), 70, {}},
                           {QStringLiteral("mehotkey3"), QStringLiteral("Billentyű"), 70, {}},
                           {QStringLiteral("mehotkey4"), QStringLiteral("Billentyű"), 90, {}}});
        Grid1->setReadOnly(true);
    }
    connect(Command1, &QPushButton::clicked, this, &a_form::release);
    Command1->installEventFilter(this);
}

void a_bill::run(a_form &caller)
{
    a_bill *dialog = a_form::create(new a_bill(caller));
    if (!dialog)
        return;
    // The dialog may already be destroyed when execModal returns, so a guarded pointer decides
    // whether it still needs releasing.
    const QPointer<a_bill> alive(dialog);
    execModal(dialog);
    if (alive)
        dialog->release();
}

bool a_bill::eventFilter(QObject *watched, QEvent *event)
{
    // Esc is caught while the button has the focus; returning true keeps the key from the button
    // itself.
    if (watched == Command1 && event->type() == QEvent::KeyPress
        && keyPressOf(*static_cast<QKeyEvent *>(event)).code == keys::Esc) {
        release();
        return true;
    }
    return a_form::eventFilter(watched, event);
}

}  // namespace tav
