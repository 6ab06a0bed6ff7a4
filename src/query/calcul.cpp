/*
 * Builds the dialog that picks a report column's total and stores the pick as a code in the row
 * being edited. The constructor reads the column's name, type and present code from row();
 * "Rendben" writes the new code back and closes, "Mégse" closes without writing. Button ids are
 * the code plus one. The dialog's caption decides which of the two totals is edited.
 */
#include "query/calcul.h"

#include "foundation/base_controls.h"

#include <QButtonGroup>
#include <QRadioButton>

namespace tav {

calcul::calcul(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope)
    : layout_dialog(parent, std::move(callerScope))
{
    setObjectName(QStringLiteral("calcul"));
    setWindowTitle(QStringLiteral("Kalkuláció"));
    resize(330, 260);
    cim = new v_label(arguments.isEmpty() ? QStringLiteral("Mező kalkulációja")
                                          : QStringLiteral("Mező kalkulációja a riport végén"),
                      this);
    cim->setGeometry(10, 10, 300, 22);
    auto *nevLabel = new v_label(QStringLiteral("Az oszlop neve"), this);
    nevLabel->setGeometry(10, 36, 100, 22);
    nev = new a_textboxd(this);
    nev->setGeometry(110, 36, 200, 22);
    nev->setText(row().text(QStringLiteral("fejlec")));

    // Only numbers have sums, averages and extremes.
    const QString type = row().text(QStringLiteral("field_type")).toUpper();
    const bool numeric = type == QLatin1String("Y") || type == QLatin1String("N") || type == QLatin1String("I");
    opciok = new QButtonGroup(this);
    const QStringList texts{QStringLiteral("Semmi"),   QStringLiteral("Tételszám"), QStringLiteral("Felösszegzés"),
                            QStringLiteral("Átlag"),   QStringLiteral("Minimum"),   QStringLiteral("Maximum")};
    for (int i = 0; i < texts.size(); ++i) {
        auto *option = new QRadioButton(texts[i], this);
        // Check boxes and options are as wide as their text: a click beside the text ticks nothing.
        option->move(20, 66 + 24 * i);
        option->adjustSize();
        // "Semmi" and "Tételszám" stay open to columns of other types, since rows can be counted
        // whatever they hold.
        option->setEnabled(numeric || i < 2);
        opciok->addButton(option, i + 1);
    }
    // Code 3 looks up button 4, "Átlag". A code outside the list finds no button, and a sum stored
    // for a text column finds a disabled one; both fall back to "Semmi".
    if (QAbstractButton *stored = opciok->button(row().number(column()) + 1); stored && stored->isEnabled())
        stored->setChecked(true);
    else
        opciok->button(1)->setChecked(true);

    rendben = new a_btn_ok(this);
    rendben->setGeometry(130, 220, 90, 28);
    megse = new a_btn(QStringLiteral("Mégse"), this);
    megse->setGeometry(226, 220, 90, 28);
    connect(rendben, &QAbstractButton::clicked, this, [this] {
        row().setNumber(column(), opciok->checkedId() - 1);
        release();
    });
    connect(megse, &QAbstractButton::clicked, this, &a_form::release);
}

QString calcul::column() const
{
    // Reads the caption set in the constructor, so rewording its ending would send the code to the
    // other column.
    return cim->text().endsWith(u"végén") ? QStringLiteral("totaltype2") : QStringLiteral("totaltype");
}

}  // namespace tav
