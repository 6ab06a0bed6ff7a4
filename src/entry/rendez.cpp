/*
 * Offers the index tags of a result set, followed by a row for entry order, and turns the chosen
 * row into an order on that set. The constructor takes the current set of the caller's scope, so
 * the order is changed in the caller's own set. Enter in the list and Command1 both go through
 * valaszt, which counts rows from 1, applies the choice and then releases the form. Esc and
 * Command2 release it without touching the set.
 */
#include "entry/rendez.h"

#include "foundation/base_controls.h"
#include "foundation/form_windows.h"
#include "foundation/key_codes.h"
#include "platform/rows/data_scope.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>

namespace tav {

namespace {

QString keyExpression(const ResultSet &set, int tag)
{
    const IndexTag *t = set.store()->tag(tag);
    return t ? t->expression() : QString();
}

}  // namespace

rendez::rendez(const std::shared_ptr<DataScope> &callerScope) : a_form(nullptr, callerScope)
{
    setObjectName(QStringLiteral("rendez"));
    setWindowTitle(QStringLiteral("Rendezettség"));
    set_ = dataScope().current();
    List1 = new QListWidget(this);
    const int tags = set_ ? set_->tagCount() : 0;
    int selected = 0;
    // Stays empty without a set, an active order or a key expression; the first row is then the
    // one selected.
    const QString currentKey = set_ && set_->orderNumber() > 0 ? keyExpression(*set_, set_->orderNumber()) : QString();
    for (int i = 1; i <= tags; ++i) {
        List1->addItem(set_->tagName(i).toLower());
        if (!currentKey.isEmpty() && keyExpression(*set_, i) == currentKey)
            selected = i - 1;
    }
    List1->addItem(QStringLiteral("Rögzítési sor"));
    List1->setCurrentRow(selected);
    List1->installEventFilter(this);

    auto *direction = new QGroupBox(this);
    Ascending = new QRadioButton(QStringLiteral("Emelkedő"), direction);
    Descending = new QRadioButton(QStringLiteral("Csökkenő"), direction);
    Ascending->setChecked(true);
    auto *directions = new QVBoxLayout(direction);
    directions->addWidget(Ascending);
    directions->addWidget(Descending);
    for (QRadioButton *r : {Ascending, Descending})
        r->installEventFilter(this);

    Command1 = new a_btn(QStringLiteral("Rendben"), this);
    Command2 = new a_btn(QStringLiteral("Mégse"), this);
    connect(Command1, &QPushButton::clicked, this, [this] { valaszt(List1->currentRow() + 1, keys::Enter); });
    connect(Command2, &QPushButton::clicked, this, &a_form::release);

    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Rendezettség:"), this), 0, 0);
    layout->addWidget(List1, 1, 0, 2, 1);
    layout->addWidget(direction, 1, 1);
    layout->addWidget(Command1, 3, 0);
    layout->addWidget(Command2, 3, 1);
    List1->setFocus();
}

void rendez::valaszt(int _kod, int nkeycode)
{
    if (nkeycode == keys::Enter) {
        apply(_kod);
        release();
    } else if (nkeycode == keys::Esc) {
        release();
    }
}

void rendez::apply(int choice)
{
    // With no current row in the list currentRow() is -1, so the choice arrives as 0 and is
    // dropped.
    if (!set_ || choice < 1)
        return;
    // The row after the tags is entry order: with 3 tags, choice 4 sets order 0 and the direction
    // plays no part.
    if (choice > set_->tagCount())
        set_->setOrder(0);
    else
        set_->setOrder(set_->tagName(choice), Descending->isChecked());
}

void rendez::run(const std::shared_ptr<DataScope> &scope)
{
    rendez *dialog = a_form::create(new rendez(scope));
    if (!dialog)
        return;
    // The dialog may be deleted while execModal runs, because release() sets it to delete on
    // close; the guarded pointer then prevents a second release.
    const QPointer<rendez> alive(dialog);
    execModal(dialog);
    if (alive)
        dialog->release();
}

bool rendez::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int code = keyPressOf(*static_cast<QKeyEvent *>(event)).code;
        if (watched == List1 && (code == keys::Enter || code == keys::Esc)) {
            valaszt(List1->currentRow() + 1, code);
            return true;
        }
        if (code == keys::Esc && (watched == Ascending || watched == Descending)) {
            release();
            return true;
        }
    }
    return a_form::eventFilter(watched, event);
}

}  // namespace tav
