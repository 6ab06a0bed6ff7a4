/*
 * Keeps the user from resizing a form by its border. One event filter sits on the form and, while
 * the form is inside a document area, a second watch sits on its sub-window; a parent change moves
 * that watch. In a sub-window the mouse events on the frame are swallowed, whereas a top-level
 * window is put back to the last size the program gave it.
 */
#include "foundation/fixed_border.h"

#include <QAction>
#include <QEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QStyle>
#include <QTimer>

namespace tav {

fixed_border::fixed_border(QWidget *form) : QObject(form), form_(form), normalSize_(form->size())
{
    form_->installEventFilter(this);
    watchFrame();
}

void fixed_border::watchFrame()
{
    auto *sub = qobject_cast<QMdiSubWindow *>(form_->parentWidget());
    if (sub == frame_)
        return;
    if (frame_)
        frame_->removeEventFilter(this);
    frame_ = sub;
    if (!sub)
        return;
    sub->installEventFilter(this);
    if (QMenu *menu = sub->systemMenu()) {
        // The action is recognised by its text, so the string must go through the same translation
        // context that Qt uses for it.
        const QString size = QMdiSubWindow::tr("&Size");
        for (QAction *action : menu->actions())
            if (action->text() == size)
                menu->removeAction(action);
    }
}

bool fixed_border::onFrame(const QMdiSubWindow *sub, const QPoint &pos) const
{
    if (sub->isMaximized() || sub->isMinimized() || !sub->widget())
        return false;
    const QRect contents = sub->widget()->geometry();
    if (contents.contains(pos))
        return false;
    // The title bar (with its buttons) lies inside the frame, above the form.
    const int frame = sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
    // With a frame of 4, a width of 300 and the form starting at y 28, the title area is 292 by 24
    // from (4, 4): a press at (100, 10) passes, one at (2, 10) counts as frame.
    const QRect title(frame, frame, sub->width() - 2 * frame, contents.top() - frame);
    return !title.contains(pos);
}

bool fixed_border::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == form_) {
        if (event->type() == QEvent::ParentChange)
            watchFrame();
        else if (event->type() == QEvent::Resize && form_->isWindow()) {
            const auto *resize = static_cast<QResizeEvent *>(event);
            // Non-spontaneous resizes come from the program and become the size to keep, except
            // while maximised or full screen, whose size must not replace the normal one.
            if (!event->spontaneous()) {
                if (!(form_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
                    normalSize_ = resize->size();
            } else {
                // A maximise may tell its new state after its new size.
                QTimer::singleShot(0, this, &fixed_border::undoOutsideSize);
            }
        }
        return false;
    }
    if (watched == frame_) {
        auto *sub = qobject_cast<QMdiSubWindow *>(watched);
        // During destruction the object can still deliver events when it is no longer a
        // QMdiSubWindow.
        if (!sub)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const bool dragging = event->type() == QEvent::MouseMove && mouse->buttons() != Qt::NoButton;
            // Moves with a button down pass, so dragging the window by its title bar is not
            // interrupted when the pointer crosses the frame.
            return !dragging && onFrame(sub, mouse->position().toPoint());
        }
        case QEvent::HoverMove:
        case QEvent::HoverEnter:
            return onFrame(sub, static_cast<QHoverEvent *>(event)->position().toPoint());
        default:
            break;
        }
    }
    return false;
}

void fixed_border::undoOutsideSize()
{
    // Runs from the event loop, so the state is tested afresh: the window may have been maximised,
    // minimised or embedded since the resize.
    if (!form_->isWindow() || (form_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    if (form_->size() != normalSize_)
        form_->resize(normalSize_);
}

}  // namespace tav
