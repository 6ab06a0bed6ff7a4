/*
 * Holds the colours and font of the controls, fills them from a variable file and puts colour
 * pairs on widgets. Loading starts from the defaults and passes every variable of the file to the
 * setter by name, and the getter answers to the same names. Colours cross that boundary as packed
 * numbers and are kept as QColor. The paint functions work through the widget's palette and do not
 * depend on a scheme object.
 */
#include "foundation/colour_scheme.h"

#include "foundation/widget_properties.h"
#include "platform/core/file_paths.h"
#include "platform/files/mem_file.h"

#include <QFileInfo>

#include <QPalette>
#include <QWidget>

namespace tav {

namespace {

struct ColourMember {
    const char *name;
    QColor colour_scheme::*member;
};

// Pairs each colour's name with a pointer to its member, so that get and set walk one table and
// cannot disagree about the names.
constexpr ColourMember colourMembers[] = {
    {"color_read_b", &colour_scheme::color_read_b},   {"color_read_f", &colour_scheme::color_read_f},
    {"color_write_b", &colour_scheme::color_write_b}, {"color_write_f", &colour_scheme::color_write_f},
    {"color_aktiv_b", &colour_scheme::color_aktiv_b}, {"color_aktiv_f", &colour_scheme::color_aktiv_f},
};

void paint(QWidget *control, QPalette::ColorGroup group, const QColor &back, const QColor &fore)
{
    // Starting from the control's present palette keeps the groups not painted here: setting the
    // disabled colours leaves the enabled ones alone, and the other way round.
    QPalette palette = control->palette();
    // Any group but Disabled means both Active and Inactive, so an enabled control keeps its
    // colours when its window is not the active one.
    const auto groups = group == QPalette::Disabled
                            ? QList<QPalette::ColorGroup>{QPalette::Disabled}
                            : QList<QPalette::ColorGroup>{QPalette::Active, QPalette::Inactive};
    for (QPalette::ColorGroup g : groups) {
        palette.setColor(g, QPalette::Base, back);
        palette.setColor(g, QPalette::Text, fore);
        palette.setColor(g, QPalette::Button, back);
        palette.setColor(g, QPalette::ButtonText, fore);
        palette.setColor(g, QPalette::WindowText, fore);
    }
    control->setPalette(palette);
}

}  // namespace

colour_scheme colour_scheme::load(const QString &folder)
{
    colour_scheme scheme;
    const QString path = resolvePath(folder, fileName());
    if (!QFileInfo::exists(path))
        return scheme;
    const auto variables = readMemFile(path);
    if (!variables)
        return colour_scheme{};
    // The result of set is ignored on purpose of the loop's flow: a variable with an unknown name
    // or a value of the wrong kind is passed over, and the remaining ones are still read.
    for (const MemVariable &variable : variables.value())
        scheme.set(variable.name, variable.value);
    return scheme;
}

std::optional<Value> colour_scheme::get(const QString &name) const
{
    for (const ColourMember &m : colourMembers)
        if (isPropertyName(name, m.name))
            return Value::number(colourNumber(this->*m.member));
    if (isPropertyName(name, "color_fontname"))
        return Value::character(color_fontname);
    if (isPropertyName(name, "color_fontsize"))
        return Value::number(color_fontsize);
    if (isPropertyName(name, "color_background"))
        return Value::character(color_background);
    return std::nullopt;
}

bool colour_scheme::set(const QString &name, const Value &value)
{
    for (const ColourMember &m : colourMembers) {
        if (isPropertyName(name, m.name)) {
            if (!value.isNumeric())
                return false;
            this->*m.member = fromColourNumber(value.toInt());
            return true;
        }
    }
    if (isPropertyName(name, "color_fontsize")) {
        // QFont::setPointSize needs a size above zero, so zero and negative numbers are refused
        // and the former size stays.
        if (!value.isNumeric() || value.toInt() <= 0)
            return false;
        color_fontsize = int(value.toInt());
        return true;
    }
    // Stays null when the name is neither of the two text variables, which the next test turns
    // into a refusal.
    QString colour_scheme::*textMember = isPropertyName(name, "color_fontname")     ? &colour_scheme::color_fontname
                                         : isPropertyName(name, "color_background") ? &colour_scheme::color_background
                                                                        : nullptr;
    if (!textMember || !value.isText())
        return false;
    this->*textMember = value.text().trimmed();
    return true;
}

QFont colour_scheme::font() const
{
    QFont f(color_fontname);
    f.setPointSize(color_fontsize);
    return f;
}

QColor colour_scheme::fromColourNumber(qint64 number)
{
    // Red is the lowest byte: 33023 is 255 + 256 * 128, giving red 255, green 128 and blue 0. Bits
    // above the third byte are dropped.
    return QColor(int(number & 0xFF), int((number >> 8) & 0xFF), int((number >> 16) & 0xFF));
}

qint64 colour_scheme::colourNumber(const QColor &colour)
{
    // The reverse of fromColourNumber for opaque colours; the alpha channel has no place in the
    // number and is lost.
    return colour.red() + 256 * colour.green() + 65536 * qint64(colour.blue());
}

void paintControl(QWidget *control, const QColor &back, const QColor &fore)
{
    paint(control, QPalette::Active, back, fore);
}

void paintControlDisabled(QWidget *control, const QColor &back, const QColor &fore)
{
    paint(control, QPalette::Disabled, back, fore);
}

}  // namespace tav
