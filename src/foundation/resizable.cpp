/*
 * Scales a form's controls in proportion to the form. adjustcontroll() walks the widget tree
 * through walkChildren() and visit(), which records a control's shares when it first meets it, and
 * setsize() turns the shares into a new geometry. Recording divides by the size of the last
 * adjustment and placing multiplies by the present one, so captureFormSize() belongs before the
 * first resize; without it the first adjustment takes the size it finds as the designed one.
 */
#include "foundation/resizable.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>
#include <QSet>
#include <cmath>
#include <limits>

namespace tav {

namespace {

constexpr int kListGridMargin = 50;

bool isListGrid(const QWidget *control)
{
    return control->objectName().compare(QLatin1String("a_kgrid1"), Qt::CaseInsensitive) == 0;
}

// A container with a layout (a command group such as save_open) or one that
// says so places its own controls; sizing them too would fight its layout.
bool laysOutItsChildren(const QWidget *container)
{
    return container->layout() || container->property(resizable::kLaysOutItsChildren).toBool();
}

int rounded(double v)
{
    return static_cast<int>(std::lround(v));
}

}  // namespace

const char *const resizable::kLaysOutItsChildren = "tavLaysOutItsChildren";

resizable::resizable(QWidget *form) : form_(form) {}

// The order of the tests matters: radio buttons and check boxes are also QAbstractButtons, and
// labels, item views and text editors are also QFrames, so the narrower class has to be asked for
// first.
control_kind resizable::kindOf(const QWidget *control)
{
    if (qobject_cast<const QRadioButton *>(control) || qobject_cast<const QGroupBox *>(control))
        return control_kind::other;
    if (qobject_cast<const QCheckBox *>(control))
        return control_kind::check;
    if (qobject_cast<const QAbstractButton *>(control))
        return control_kind::button;
    if (qobject_cast<const QComboBox *>(control))
        return control_kind::combo;
    if (qobject_cast<const QLineEdit *>(control))
        return control_kind::textbox;
    if (qobject_cast<const QAbstractSpinBox *>(control))
        return control_kind::spinner;
    if (qobject_cast<const QTableView *>(control) || qobject_cast<const QTreeView *>(control))
        return control_kind::grid;
    if (qobject_cast<const QListView *>(control))
        return control_kind::listbox;
    if (qobject_cast<const QPlainTextEdit *>(control) || qobject_cast<const QTextEdit *>(control))
        return control_kind::editbox;
    if (const auto *label = qobject_cast<const QLabel *>(control))
        return label->pixmap().isNull() ? control_kind::label : control_kind::image;
    if (qobject_cast<const QTabWidget *>(control))
        return control_kind::pageframe;
    if (const auto *frame = qobject_cast<const QFrame *>(control)) {
        const QFrame::Shape shape = frame->frameShape();
        if (shape == QFrame::HLine || shape == QFrame::VLine)
            return control_kind::other;
        return control_kind::container;
    }
    // A plain widget holding controls is a container.
    if (control->metaObject() == &QWidget::staticMetaObject)
        return control_kind::container;
    // Subclasses of QWidget with a meta-object of their own end here unless a test above matched.
    return control_kind::other;
}

void resizable::captureFormSize()
{
    initial_ = form_->size();
    lastAdjusted_ = initial_;
}

void resizable::exclude(QWidget *control)
{
    excluded_.append(control);
}

void resizable::reset()
{
    acontrolstats_.clear();
    initialresize_ = true;
    // The next adjustment records the controls as they stand now.
    lastAdjusted_ = form_->size();
}

void resizable::adjustcontroll()
{
    if (!lastAdjusted_.isValid())
        captureFormSize();
    // Repainting is held back during the walk; the former state is restored at the end, so that a
    // form frozen by its caller stays frozen.
    const bool wasEnabled = form_->updatesEnabled();
    form_->setUpdatesEnabled(false);
    // Forget controls that are gone, so that a new one at the same address
    // is recorded afresh.
    const QList<QWidget *> present = form_->findChildren<QWidget *>();
    // The stored keys are compared as addresses only, since they may point to deleted widgets.
    const QSet<const QWidget *> alive(present.cbegin(), present.cend());
    for (auto it = acontrolstats_.begin(); it != acontrolstats_.end();)
        it = alive.contains(it.key()) ? std::next(it) : acontrolstats_.erase(it);
    walkChildren(form_, 1);
    // Set after the walk, because visit() still needs the previous size to record new controls.
    lastAdjusted_ = form_->size();
    initialresize_ = false;
    form_->setUpdatesEnabled(wasEnabled);
}

void resizable::walkChildren(QWidget *container, int depth)
{
    for (QObject *child : container->children()) {
        auto *control = qobject_cast<QWidget *>(child);
        // Child windows such as dialogs are placed on the screen, not inside the form, and are
        // passed over.
        if (control && !control->isWindow())
            visit(control, depth);
    }
}

void resizable::visit(QWidget *control, int depth)
{
    for (const QPointer<QWidget> &excluded : excluded_)
        if (excluded == control)
            return;
    const control_kind kind = kindOf(control);
    if (kind == control_kind::other)
        return;

    auto it = acontrolstats_.find(control);
    if (it == acontrolstats_.end()) {
        // A control at left 100 and 200 wide on an 800 wide form gets the shares 0.125 and 0.25;
        // at 1200 it lands at 150, 300 wide. Nested controls use the form's size too, though their
        // geometry is relative to the parent. The 1 prevents a division by zero.
        const double h = std::max(1, lastAdjusted_.height());
        const double w = std::max(1, lastAdjusted_.width());
        const QRect g = control->geometry();
        it = acontrolstats_.insert(control, Shares{g.top() / h, g.left() / w, g.height() / h, g.width() / w});
    }
    setsize(control, *it);

    // The form's containers are walked two levels deep; page frames one page level.
    if (kind == control_kind::container && depth < 3 && !laysOutItsChildren(control)) {
        // The form's own controls have depth 1, those in a container 2, those in a container
        // within it 3, where the walk ends.
        walkChildren(control, depth + 1);
    } else if (kind == control_kind::pageframe && depth == 1) {
        auto *pages = static_cast<QTabWidget *>(control);
        for (int i = 0; i < pages->count(); ++i) {
            for (QObject *child : pages->widget(i)->children()) {
                auto *onPage = qobject_cast<QWidget *>(child);
                if (onPage && !onPage->isWindow() && !laysOutItsChildren(pages->widget(i)))
                    visit(onPage, 3);  // sized, not walked into
            }
        }
    }
}

void resizable::setsize(QWidget *control, const Shares &shares) const
{
    const double h = form_->height();
    const double w = form_->width();
    // On a 1920 wide screen the list grid stops at 1870, other controls at 1920.
    const int cap = screenWidth() - (isListGrid(control) ? kListGridMargin : 0);
    const int width = std::min(rounded(w * shares.width), cap);
    const control_kind kind = kindOf(control);
    const bool keepsHeight = kind == control_kind::textbox || kind == control_kind::spinner;
    const int height = keepsHeight ? control->height() : rounded(h * shares.height);
    // Computed from the stored shares, not from the present geometry, so rounding does not add up
    // over many resizes.
    control->setGeometry(rounded(w * shares.left), rounded(h * shares.top), width, height);
}

int resizable::screenWidth() const
{
    if (screenWidth_ > 0)
        return screenWidth_;
    const QScreen *screen = form_->screen();
    // Without a screen the widths are in effect uncapped.
    return screen ? screen->geometry().width() : std::numeric_limits<int>::max();
}

}  // namespace tav
