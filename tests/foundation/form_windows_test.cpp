/*
 * Shows one form inside an MDI area and one as a window of its own, then closes both and checks
 * that they are deleted. The area has to be registered with setFormArea before showForm is called.
 */
#include "form_fixture.h"
#include "foundation/a_form.h"
#include "foundation/form_windows.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace tav {
namespace {

using FormWindows = testing::FormTest;

TEST_F(FormWindows, FormsOpenInTheDocumentAreaUnlessTheyAreWindowsOfTheirOwn)
{
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    setFormArea(&area);

    QPointer<a_form> inside(a_form::create(new a_form));
    inside->resize(400, 300);
    showForm(inside);
    ASSERT_EQ(area.subWindowList().size(), 1);
    EXPECT_EQ(area.subWindowList().first()->widget(), inside.data());
    EXPECT_EQ(inside->size(), QSize(400, 300));  // the frame comes on top of the form's size

    QPointer<a_form> own(a_form::create(new a_form));
    own->ltoplevel = true;
    showForm(own);
    EXPECT_TRUE(own->isWindow());
    EXPECT_EQ(area.subWindowList().size(), 1);

    // Closing a form deletes it, inside the area or not.
    inside->release();
    own->close();
    // Deletion is only posted on closing and no event loop runs here, so the events are sent by
    // hand before the QPointers are checked for null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(inside.isNull());
    EXPECT_TRUE(own.isNull());
    EXPECT_TRUE(area.subWindowList().isEmpty());
    // The area is a local object, so the shared pointer to it is cleared before it is destroyed.
    setFormArea(nullptr);
    EXPECT_EQ(formArea(), nullptr);
}

}  // namespace
}  // namespace tav
