/*
 * Checks access to control properties by the names and values that the system's forms use, with
 * emphasis on the translation of input masks to Qt's mask language. Properties are set and read
 * back through the same pair of functions, and the underlying Qt widget is then checked to show
 * that the value really arrived.
 */
#include "form_fixture.h"
#include "foundation/base_controls.h"
#include "foundation/widget_properties.h"

namespace tav {
namespace {

using WidgetProperties = testing::FormTest;

TEST(WidgetPropertiesMask, SystemMasksInQtSpelling)
{
    // In the expected masks "9" becomes "0" and "X" becomes "x". "!" affects only the next
    // character, so ">" switches capitals on and "!" switches them off again: "!XX" gives ">x!xx".
    // The ending "; " makes the blank the filler for empty places.
    const struct {
        const char *system;
        const char *qt;
    } cases[] = {
        {"", ""},
        {"9999.99.99", "0000.00.00; "},
        {"XXX", "xxx; "},
        {"!XX", ">x!xx; "},
        {"###", "###; "},
        {"A-9", "\\A-0; "},  // a letter of Qt's mask language stands for itself
    };
    for (const auto &c : cases)
        EXPECT_EQ(qtInputMask(QString::fromLatin1(c.system)), QString::fromLatin1(c.qt)) << c.system;
}

TEST_F(WidgetProperties, AMaskOfXOnlyLimitsTheLengthAndKeepsTypedBlanks)
{
    a_textbox box;
    // Seven X accept anything, so the mask acts as a length limit: "Nagy Anna" is cut to "Nagy
    // An", its blank kept. The property still reads back as it was set.
    ASSERT_TRUE(setWidgetProperty(&box, QStringLiteral("InputMask"), Value::character(QStringLiteral("XXXXXXX"))));
    box.setText(QStringLiteral("Nagy Anna"));
    EXPECT_EQ(box.text(), QStringLiteral("Nagy An"));
    EXPECT_EQ(widgetProperty(&box, QStringLiteral("InputMask"))->text(), QStringLiteral("XXXXXXX"));
    ASSERT_TRUE(setWidgetProperty(&box, QStringLiteral("InputMask"), Value::character(QStringLiteral("!9"))));
    // The first place turns "a" into "A", the second takes the digit 1, and the 2 finds no place
    // left.
    box.setText(QStringLiteral("a12"));
    EXPECT_EQ(box.text(), QStringLiteral("A1")) << "another mask works as Qt's";
    ASSERT_TRUE(setWidgetProperty(&box, QStringLiteral("InputMask"), Value::character(QString())));
    box.setText(QStringLiteral("Nagy Anna Mária"));
    EXPECT_EQ(box.text(), QStringLiteral("Nagy Anna Mária")) << "no mask, no limit";
}

TEST_F(WidgetProperties, ControlsAreReachedByPropertyName)
{
    a_textbox box;
    a_check check;
    a_btn button(QStringLiteral("Ment"));
    struct Case {
        QWidget *widget;
        const char *name;
        Value value;
    };
    const Case cases[] = {
        {&box, "value", Value::character(QStringLiteral("Kovács"))},
        {&box, "ReadOnly", Value::logical(true)},
        {&box, "Enabled", Value::logical(false)},
        {&box, "Left", Value::number(15)},
        {&box, "Width", Value::number(120)},
        {&box, "ForeColor", Value::number(255)},
        {&box, "InputMask", Value::character(QStringLiteral("!XXX"))},
        {&check, "Value", Value::number(1)},
        {&button, "Caption", Value::character(QStringLiteral("Rendben"))},
        {&button, "ToolTipText", Value::character(QStringLiteral("Mentés"))},
        {&button, "FontBold", Value::logical(true)},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        ASSERT_TRUE(setWidgetProperty(c.widget, name, c.value)) << c.name;
        // Read back straight after each set, since later cases change the same box again. Names
        // match in either case, as "value" and "Value" show.
        const std::optional<Value> back = widgetProperty(c.widget, name);
        ASSERT_TRUE(back.has_value()) << c.name;
        EXPECT_EQ(back->toDisplayString(), c.value.toDisplayString()) << c.name;
    }
    // Qt reports the filler character only when it isn't a blank, so the ending "; " is absent
    // here.
    EXPECT_EQ(box.inputMask(), QStringLiteral(">x!xxx"));
    EXPECT_TRUE(check.isChecked());
    // Wrong kinds and unknown names change nothing.
    EXPECT_FALSE(setWidgetProperty(&box, QStringLiteral("Width"), Value::character(QStringLiteral("x"))));
    // A control refuses a property it doesn't have, even though other controls accept that name.
    EXPECT_FALSE(setWidgetProperty(&button, QStringLiteral("ReadOnly"), Value::logical(true)));
    EXPECT_FALSE(setWidgetProperty(&box, QStringLiteral("Caption"), Value::character(QStringLiteral("x"))));
    EXPECT_EQ(widgetProperty(&button, QStringLiteral("Nincs")), std::nullopt);
    // The refused text value has left the width from the case list in place.
    EXPECT_EQ(box.width(), 120);
}

}  // namespace
}  // namespace tav
