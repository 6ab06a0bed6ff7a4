#pragma once
// Dragging fields between the query builder's controls (the field grid, the
// chosen list, the sort list) inside the program: the press is followed until
// the pointer has moved past a threshold, and the release lands on the
// control under the pointer. No platform drag and drop is involved, so the
// lists behave the same on every screen, a virtual one included.

#include <QPoint>

class QWidget;

namespace tav {

class field_drop_target {
public:
    virtual ~field_drop_target() = default;
    // `source` let go of its dragged fields over `local` of this control.
    virtual void fieldsDropped(QWidget *source, const QPoint &local) = 0;
};

// The drop target under `global` in the window of `from`, with the point in
// its coordinates; nullptr when the pointer is over no target.
field_drop_target *dropTargetAt(QWidget *from, const QPoint &global, QPoint *local);

// A press of the left button, and whether the pointer has moved more than the
// threshold in either direction since.
class drag_tracker {
public:
    void press(const QPoint &at)
    {
        start_ = at;
        pressed_ = true;
        dragging_ = false;
    }
    // True once the drag has started.
    bool move(const QPoint &at, int threshold)
    {
        if (pressed_ && !dragging_ && (qAbs(at.x() - start_.x()) > threshold || qAbs(at.y() - start_.y()) > threshold))
            dragging_ = true;
        return dragging_;
    }
    // True when the release ends a drag.
    bool release()
    {
        const bool was = dragging_;
        pressed_ = dragging_ = false;
        return was;
    }
    bool dragging() const { return dragging_; }
    QPoint start() const { return start_; }

private:
    QPoint start_;
    bool pressed_ = false;
    bool dragging_ = false;
};

}  // namespace tav
