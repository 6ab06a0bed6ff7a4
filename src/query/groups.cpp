/*
 * Builds a dialog filled from the current row and writes the edits back to it. The constructor
 * lays out the controls by fixed positions and loads them from the row, so the connections that
 * follow only have to handle later changes. Typing a group letter switches the three check boxes
 * that depend on it on or off. Nothing entered in these controls reaches the row before confirm;
 * the cancel button closes without it.
 */
#include "query/groups.h"

#include "foundation/base_controls.h"

#include <QButtonGroup>
#include <QRadioButton>

namespace tav {

groups::groups(const FormArguments &, QWidget *parent, std::shared_ptr<DataScope> callerScope)
    : layout_dialog(parent, std::move(callerScope))
{
    setObjectName(QStringLiteral("groups"));
    setWindowTitle(QStringLiteral("Csoportosítás"));
    resize(400, 250);
    auto *nevLabel = new v_label(QStringLiteral("Az oszlop neve"), this);
    nevLabel->setGeometry(10, 10, 110, 22);
    nev = new a_textboxd(this);
    nev->setGeometry(130, 10, 250, 22);
    nev->setText(row().text(QStringLiteral("fejlec")));

    auto *jelLabel = new v_label(QStringLiteral("Csoportjel:"), this);
    jelLabel->setGeometry(10, 38, 110, 22);
    csoportjel = new a_textbox(this);
    csoportjel->setGeometry(130, 38, 30, 22);
    csoportjel->setMaxLength(1);
    // The stored value may be longer, blank or in lower case: "ab" shows as "A".
    csoportjel->setText(row().text(QStringLiteral("_group")).left(1).toUpper());
    // Letters turn to upper case as they are typed.
    connect(csoportjel, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Setting the text from code does not emit textEdited, so this handler does not call
        // itself again.
        if (text != text.toUpper())
            csoportjel->setText(text.toUpper());
    });

    auto *rendLabel = new v_label(QStringLiteral("Rendezettség:"), this);
    rendLabel->setGeometry(10, 66, 110, 22);
    rendezettseg = new QButtonGroup(this);
    const QStringList directions{QStringLiteral("▲ Emelkedő"), QStringLiteral("▼ Csökkenő")};
    for (int i = 0; i < 2; ++i) {
        auto *option = new QRadioButton(directions[i], this);
        option->move(130 + 120 * i, 66);
        option->adjustSize();
        rendezettseg->addButton(option, i + 1);
    }
    // The button ids are one higher than the stored value: 0 selects id 1, 1 selects id 2. Another
    // value, say 5, finds no button, and the first one is checked, so one direction is chosen from
    // the start.
    if (QAbstractButton *b = rendezettseg->button(row().number(QStringLiteral("asc_desc")) + 1))
        b->setChecked(true);
    else
        rendezettseg->button(1)->setChecked(true);

    kulonlap = new a_check(QStringLiteral("Minden csoport külön lapon"), this);
    kulonlap->move(10, 98);
    kulonlap->adjustSize();
    kulonlap->setChecked(row().flag(QStringLiteral("pagebreak")));
    lapszam = new a_check(QStringLiteral("Lapszámozás 1-el indul minden csoport után"), this);
    lapszam->move(10, 122);
    lapszam->adjustSize();
    lapszam->setChecked(row().flag(QStringLiteral("resetpage")));
    kiiras = new a_check(QStringLiteral("Csoport kiírása új oldal esetén"), this);
    kiiras->move(10, 146);
    kiiras->adjustSize();
    // Needed once by hand, as the letter was set before the signal below was connected.
    enableGroupOptions();
    connect(csoportjel, &QLineEdit::textChanged, this, &groups::enableGroupOptions);

    kalkulacio = new a_btn(QStringLiteral("Kalkuláció"), this);
    kalkulacio->setGeometry(10, 210, 90, 28);
    rendben = new a_btn_ok(this);
    rendben->setGeometry(200, 210, 90, 28);
    megse = new a_btn(QStringLiteral("Mégse"), this);
    megse->setGeometry(296, 210, 90, 28);
    connect(kalkulacio, &QAbstractButton::clicked, this,
            [this] { openOnSameRow(QStringLiteral("calcul"), {QStringLiteral("riport végén")}); });
    connect(rendben, &QAbstractButton::clicked, this, &groups::confirm);
    connect(megse, &QAbstractButton::clicked, this, &a_form::release);
}

void groups::enableGroupOptions()
{
    // A letter of spaces counts as none, which matches the blank that confirm stores for an
    // ungrouped column.
    const bool grouped = !csoportjel->text().trimmed().isEmpty();
    for (QCheckBox *box : {kulonlap, lapszam, kiiras})
        box->setEnabled(grouped);
}

void groups::confirm()
{
    const QString letter = csoportjel->text().trimmed().toUpper();
    // No group is stored as one space, not as an empty text. The constructor and
    // enableGroupOptions accept it, since the letter is trimmed before it is tested.
    row().setText(QStringLiteral("_group"), letter.isEmpty() ? QStringLiteral(" ") : letter);
    row().setFlag(QStringLiteral("pagebreak"), kulonlap->isChecked());
    row().setFlag(QStringLiteral("resetpage"), lapszam->isChecked());
    // The reverse of the load: id 1 is stored as 0, id 2 as 1.
    row().setNumber(QStringLiteral("asc_desc"), rendezettseg->checkedId() - 1);
    release();
}

}  // namespace tav
