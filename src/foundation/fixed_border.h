#pragma once
// The fixed border of a form: the user cannot drag the form's border, while
// the program may still size it and the user may still maximise it.
//
// As a sub-window of the document area, presses and hovers on the frame
// around the title bar and the form never reach the sub-window (so no drag
// and no sizing cursor), and its system menu offers no "Size". As a window of
// its own, a size the window system sets while the window is neither
// maximised nor full screen is undone: the size the program gave stands.

#include <QObject>
#include <QPointer>
#include <QSize>

class QMdiSubWindow;
class QWidget;

namespace tav {

class fixed_border : public QObject {
public:
    // Guards `form` from now on, wherever it is shown; owned by the form.
    explicit fixed_border(QWidget *form);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchFrame();
    bool onFrame(const QMdiSubWindow *sub, const QPoint &pos) const;
    void undoOutsideSize();

    QWidget *form_;
    // A QObject pointer: the sub-window may be part way through its destruction.
    QPointer<QObject> frame_;
    QSize normalSize_;
};

}  // namespace tav
