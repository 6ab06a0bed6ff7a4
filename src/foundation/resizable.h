#pragma once
// The proportional resizer of a form (the base form's member Resizable1).
// When the form changes size, each control keeps the share of the form's
// height and width that it had: top and height as fractions of the form's
// height, left and width of its width. Text boxes and spinners keep their
// height; no control grows wider than the screen (the data-entry form's list
// grid `a_kgrid1`: the screen less 50).
//
// Which controls: the form's own controls of a resized kind; inside a
// container its controls, and inside a container within it those controls
// too (nothing deeper); on each page of a page frame the page's controls
// (containers there are sized but not walked into). Other kinds (option
// groups, lines, ...) keep their place and size. A container that lays out
// its own controls (it has a layout, as a command group has) is sized, and
// its controls stay where its layout puts them.
//
// Each control's shares are kept by the control itself, not by its place in
// the walk, so controls that the form adds or removes later do not shift the
// others: a control met for the first time is recorded against the form's
// size at the last adjustment, which is the size it was placed for.

#include <QHash>
#include <QPointer>
#include <QSize>
#include <QWidget>

namespace tav {

enum class control_kind {
    button, combo, container, check, listbox, grid, textbox, label, shape, editbox,
    pageframe, image, spinner,
    other,  //!< kept as it is (option groups and their buttons, lines, sliders, ...)
};

class resizable {
public:
    explicit resizable(QWidget *form);

    // A container with this property set true is sized but never walked
    // into: it places its own controls by hand (the date control).
    static const char *const kLaysOutItsChildren;

    // The kind of a widget, from its Qt class (the base controls are Qt
    // subclasses of the matching kind).
    static control_kind kindOf(const QWidget *control);

    // Records the form's present size as its designed size (on creation).
    void captureFormSize();
    int initialformheight() const { return initial_.height(); }
    int initialformwidth() const { return initial_.width(); }
    bool initialresize() const { return initialresize_; }

    // The form's resize step: places and sizes every resized control for
    // the form's present size, recording controls met for the first time.
    void adjustcontroll();
    // Forgets every record; the next adjustment records anew against the
    // form's size at that moment.
    void reset();

    // Leaves `control` alone (the base form's frame strips, which it places itself).
    void exclude(QWidget *control);
    // The screen width that caps the controls; 0 (the default) reads the
    // form's screen.
    void setScreenWidth(int width) { screenWidth_ = width; }

private:
    struct Shares {
        double top = 0, left = 0, height = 0, width = 0;
    };
    void visit(QWidget *control, int depth);
    void walkChildren(QWidget *container, int depth);
    void setsize(QWidget *control, const Shares &shares) const;
    int screenWidth() const;

    QWidget *form_;
    QSize initial_;
    QSize lastAdjusted_;
    bool initialresize_ = true;
    int screenWidth_ = 0;
    QHash<const QWidget *, Shares> acontrolstats_;
    QList<QPointer<QWidget>> excluded_;
};

}  // namespace tav
