#pragma once
// The colour scheme of the forms: three colour pairs (read-only, editable,
// focused) and the font of every base control, read from szinek.mem of the
// working folder by the base form's Load, else the defaults below.
//
// Colour numbers in the files and tables are packed R + 256 G + 65536 B.

#include "platform/value/value.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

class QWidget;

namespace tav {

struct colour_scheme {
    QColor color_read_b{255, 255, 0};    //!< back of disabled and read-only controls
    QColor color_read_f{0, 0, 0};        //!< their fore colour
    QColor color_write_b{255, 255, 255};  //!< back of editable controls without the focus
    QColor color_write_f{0, 0, 0};
    QColor color_aktiv_b{255, 255, 255};  //!< back of the control that has the focus
    QColor color_aktiv_f{0, 0, 0};
    QString color_fontname = QStringLiteral("Arial");
    int color_fontsize = 10;
    QString color_background;  //!< file name of the forms' background picture; '' none

    // szinek.mem of `folder`; the defaults when the file is missing or
    // cannot be read. Variables the file lacks keep their defaults.
    static colour_scheme load(const QString &folder);
    static QString fileName() { return QStringLiteral("szinek.mem"); }

    // One of the scheme's variables by name (letter case ignored): colours as
    // colour numbers. nullopt for a name that is not one of them.
    std::optional<Value> get(const QString &name) const;
    // Sets a variable by name; false for an unknown name or a value of the
    // wrong kind (a colour needs a number, the font name a text).
    bool set(const QString &name, const Value &value);

    QFont font() const;

    static QColor fromColourNumber(qint64 number);
    static qint64 colourNumber(const QColor &colour);

    friend bool operator==(const colour_scheme &, const colour_scheme &) = default;
};

// Paints `control` (its text area: base and text roles, and the button roles
// of buttons and combo boxes) in `back`/`fore`.
void paintControl(QWidget *control, const QColor &back, const QColor &fore);
// The colours `control` shows while it is disabled.
void paintControlDisabled(QWidget *control, const QColor &back, const QColor &fore);

}  // namespace tav
