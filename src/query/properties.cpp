/*
 * Edits the layout of one report element and previews it on a sample label. The constructor builds
 * the controls, then loadRow() fills them from the current row and pushes the same values to the
 * sample. After that each change goes through changepropvalue() or showSample() to the sample
 * alone, and the row is written by save() when the user confirms. confirm() can also copy the
 * shared settings to the other columns and to the FIELD row of `def_rep`; it relies on save()
 * writing to whichever row is current, so the selected area and record position matter.
 */
#include "query/properties.h"

#include "foundation/base_controls.h"
#include "foundation/bound_control.h"
#include "foundation/utility.h"
#include "query/placed_controls.h"
#include "platform/rows/data_scope.h"
#include "platform/rows/result_set.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QToolButton>

namespace tav {

namespace {

// Left edge of the input column and of the sample when the spacing is 0; showSample() adds the
// spacing to it.
constexpr int kSampleLeft = 130;

// Width in hundredths: the arrows reach 0 to 300, typing goes up to 800.
class width_spinner : public a_spinner {
public:
    explicit width_spinner(QWidget *parent) : a_spinner(parent) { setRange(0, 800); }
    // Replaces the normal stepping, which would stop at the range's 800. From a typed 500 an arrow
    // up gives 300, because the result is clamped after the step.
    void stepBy(int steps) override { setValue(std::clamp(value() + steps * singleStep(), 0, 300)); }
};

// A picture button that stays down while its style or option is on.
QToolButton *toggleButton(const QString &picture, const QString &tip, QWidget *parent, int x, int y)
{
    QToolButton *button = pictureButton(picture, tip, parent, x, y);
    button->setCheckable(true);
    // Focus comes by the Tab key only, so a mouse click leaves the focus in the box the user was
    // typing in.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// Three exclusive picture options with the codes 1 to 3.
QButtonGroup *optionGroup(const QStringList &texts, const QStringList &tips, QWidget *parent, int x, int y)
{
    // A button group is exclusive by default. Codes start at 1 because checkedId() gives -1 for no
    // choice, and save() writes a code only when it is above 0.
    auto *group = new QButtonGroup(parent);
    for (int i = 0; i < 3; ++i)
        group->addButton(toggleButton(texts[i], tips[i], parent, x + 28 * i, y), i + 1);
    return group;
}

const QList<int> kSizes{8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// Picks a sample that looks like the column's data: a number for N and Y, a date for D and T, a
// word for the rest. The type letters must be capitals to match.
QString sampleText(const QString &fieldType)
{
    if (fieldType == QLatin1String("N") || fieldType == QLatin1String("Y"))
        return QStringLiteral("9999.9");
    if (fieldType == QLatin1String("D") || fieldType == QLatin1String("T"))
        return QStringLiteral("2003.01.01");
    return QStringLiteral("Minta");
}

// Selects `text` in `box`, adding it when the list lacks it, so that a stored
// value the list does not offer survives a save.
void selectOrAdd(QComboBox *box, const QString &text)
{
    // Nothing stored: the box keeps the entry it already shows.
    if (text.isEmpty())
        return;
    // This match ignores case, so a stored "courier new" selects "Courier New" instead of adding a
    // second entry.
    int index = box->findText(text, Qt::MatchFixedString);
    if (index < 0) {
        box->addItem(text);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

}  // namespace

properties::properties(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope)
    : layout_dialog(parent, std::move(callerScope))
{
    setObjectName(QStringLiteral("properties"));
    setWindowTitle(QStringLiteral("Tulajdonságok beállítása"));
    resize(470, 330);
    // Must be known before buildControls(), which hides the column-only controls by it, and before
    // loadRow(), which picks the sample text by it.
    fieldList_ = row().isFieldList();
    buildControls(arguments.value(1).toInt() == 2);
    nev->setText(arguments.value(0).toString());
    // Comes last because it sets values in the controls and lets their connected handlers update
    // the sample.
    loadRow();
}

// Creates and connects the controls without reading the row. Both modes get the full set, and what
// does not apply is hidden, so loadRow() and save() need no null checks.
void properties::buildControls(bool textList)
{
    placedCaption(QStringLiteral("Az oszlop neve"), this, 10, 10);
    nev = new a_textboxd(this);
    nev->setGeometry(kSampleLeft, 10, 200, 22);
    placedCaption(QStringLiteral("Az oszlop fejléce"), this, 10, 38);
    // The heading and the mask are written into the column as their boxes are
    // left, whichever button closes the dialog.
    auto *heading = new a_textbox(this);
    heading->setControlSource(QStringLiteral("kivmezo.lekfej"));
    fejlec = heading;
    fejlec->setGeometry(kSampleLeft, 38, 200, 22);
    minta = new QLabel(this);
    minta->setFrameShape(QFrame::Box);
    // Without this a label does not paint its own background, and the chosen background colour
    // would not show.
    minta->setAutoFillBackground(true);
    minta->setGeometry(kSampleLeft, 64, 100, 30);

    placedCaption(QStringLiteral("Betű típusa"), this, 10, 104);
    betu = new QComboBox(this);
    betu->addItems(QFontDatabase::families());
    betu->setGeometry(kSampleLeft, 104, 200, 24);
    meret = new QComboBox(this);
    for (int size : kSizes)
        meret->addItem(QString::number(size));
    meret->setGeometry(kSampleLeft + 206, 104, 60, 24);
    // Hidden but still filled: in a text list loadRow() and save() go on using both boxes, so font
    // and size are written there too.
    betu->setVisible(!textList);
    meret->setVisible(!textList);

    const QStringList styleTexts{QStringLiteral("V"), QStringLiteral("D"), QStringLiteral("A"), QStringLiteral("Á")};
    const QStringList styleTips{QStringLiteral("Vastag betű..."), QStringLiteral("Dőlt betű.."),
                                QStringLiteral("Aláhúzott..."), QStringLiteral("Áthúzott...")};
    // The order bold, italic, underline, strike-through is shared with the name arrays below and
    // in loadRow() and save(); changing it in one place would write a style into the wrong field.
    for (int i = 0; i < 4; ++i) {
        stilus[i] = toggleButton(styleTexts[i], styleTips[i], this, kSampleLeft + 28 * i, 134);
        // Each button wears the style it switches, and only that one.
        QFont f = stilus[i]->font();
        f.setBold(i == 0);
        f.setItalic(i == 1);
        f.setUnderline(i == 2);
        f.setStrikeOut(i == 3);
        stilus[i]->setFont(f);
    }

    placedCaption(QStringLiteral("Színek"), this, 10, 164);
    auto *fore = new QToolButton(this);
    fore->setToolTip(QStringLiteral("ForeColor..."));
    fore->setText(QStringLiteral("A"));
    fore->setGeometry(kSampleLeft, 164, 26, 24);
    auto *back = new QToolButton(this);
    back->setToolTip(QStringLiteral("BackColor..."));
    back->setText(QStringLiteral("▒"));
    back->setGeometry(kSampleLeft + 28, 164, 26, 24);
    // The colours reach the sample only: the report keeps none.
    connect(fore, &QToolButton::clicked, this, [this] {
        // A cancelled colour dialog returns an invalid colour, and the sample then keeps the one
        // it has.
        const QColor c = QColorDialog::getColor(minta->palette().color(QPalette::WindowText), this);
        if (c.isValid())
            changepropvalue(QStringLiteral("ForeColor"), c);
    });
    connect(back, &QToolButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(minta->palette().color(QPalette::Window), this);
        if (c.isValid())
            changepropvalue(QStringLiteral("BackColor"), c);
    });

    placedCaption(QStringLiteral("Orientáció"), this, 240, 164, 80);
    // The button order gives the stored codes: 1 left, 2 right, 3 centre, as changepropvalue()
    // reads them.
    orientacio = optionGroup({QStringLiteral("◧"), QStringLiteral("◨"), QStringLiteral("▣")},
                             {QStringLiteral("Balra zár"), QStringLiteral("Jobbra zár"), QStringLiteral("Középre zár")},
                             this, 320, 164);

    placedCaption(QStringLiteral("Mező szélessége"), this, 10, 196);
    szelesseg = new width_spinner(this);
    szelesseg->setGeometry(kSampleLeft, 196, 70, 24);

    auto *szokozLabel = placedCaption(QStringLiteral("Szóköz"), this, 240, 196, 60);
    szokoz = new a_spinner(this);
    szokoz->setRange(0, 800);
    szokoz->setSingleStep(10);
    szokoz->setGeometry(300, 196, 70, 24);
    auto *tizedLabel = placedCaption(QStringLiteral("Karakter/10"), this, 374, 196, 90);
    auto *elozoLabel = placedCaption(QStringLiteral("Előző mező"), this, 240, 226, 60);
    elozo = new a_textboxd(this);
    elozo->setGeometry(300, 226, 160, 22);

    placedCaption(QStringLiteral("Maszk"), this, 10, 226);
    auto *mask = new a_textbox(this);
    mask->setControlSource(QStringLiteral("kivmezo.picturepar"));
    maszk = mask;
    maszk->setGeometry(kSampleLeft, 226, 100, 22);

    // Sits on the same spot as the font box; the mode shows one or the other, so they never
    // overlap on screen.
    betuszelesseg = optionGroup({QStringLiteral("⇔"), QStringLiteral("⇒"), QStringLiteral("↔")},
                                {QStringLiteral("Széles betűk"), QStringLiteral("Keskeny betűk"),
                                 QStringLiteral("Normál betűk")},
                                this, kSampleLeft, 104);
    // A button group is not a widget and cannot be hidden as a whole, so its buttons are hidden
    // singly.
    for (QAbstractButton *b : betuszelesseg->buttons())
        b->setVisible(textList);

    specialis = new a_btn(QStringLiteral("Speciális"), this);
    specialis->setGeometry(10, 290, 90, 28);
    kalkulacio = new a_btn(QStringLiteral("Kalkuláció"), this);
    kalkulacio->setGeometry(106, 290, 90, 28);
    rendben = new a_btn_ok(this);
    rendben->setGeometry(270, 290, 90, 28);
    megse = new a_btn(QStringLiteral("Mégse"), this);
    megse->setGeometry(366, 290, 90, 28);

    // Only a column of the query has a total, a print condition and a gap before it.
    for (QWidget *w : std::initializer_list<QWidget *>{specialis, kalkulacio, szokoz, szokozLabel, tizedLabel,
                                                        elozoLabel, elozo})
        w->setVisible(fieldList_);
    // The title and mask boxes follow the field list: editing a format row
    // must not change some column's heading or mask.
    fejlec->setVisible(fieldList_);
    maszk->setVisible(fieldList_);

    connect(specialis, &QAbstractButton::clicked, this, [this] { openOnSameRow(QStringLiteral("printwhen")); });
    connect(kalkulacio, &QAbstractButton::clicked, this, [this] { openOnSameRow(QStringLiteral("calcul")); });
    connect(rendben, &QAbstractButton::clicked, this, &properties::confirm);
    connect(megse, &QAbstractButton::clicked, this, &a_form::release);

    // Connected after the lists were filled, so that adding the entries does not run through the
    // sample.
    connect(betu, &QComboBox::currentTextChanged, this,
            [this](const QString &name) { changepropvalue(QStringLiteral("FontName"), name); });
    connect(meret, &QComboBox::currentTextChanged, this,
            [this](const QString &size) { changepropvalue(QStringLiteral("FontSize"), size.toInt()); });
    const char *styleProperties[] = {"FontBold", "FontItalic", "FontUnderline", "FontStrikethru"};
    for (int i = 0; i < 4; ++i)
        connect(stilus[i], &QAbstractButton::toggled, this, [this, name = QString::fromLatin1(styleProperties[i])](
                                                                bool on) { changepropvalue(name, on); });
    // This signal comes from user clicks and not from setChecked(), which is why loadRow() passes
    // the stored alignment to the sample itself.
    connect(orientacio, &QButtonGroup::idClicked, this,
            [this](int code) { changepropvalue(QStringLiteral("Alignment"), code); });
    // Width and spacing share one handler because both decide where the sample and the heading box
    // stand.
    connect(szelesseg, &QSpinBox::valueChanged, this, [this] { showSample(); });
    connect(szokoz, &QSpinBox::valueChanged, this, [this] { showSample(); });
}

// Fills the controls from the current row, replacing missing values by defaults, then brings the
// sample in line. It writes nothing to the row itself.
void properties::loadRow()
{
    const layout_row &r = row();
    refreshBoundControls(this);
    minta->setText(fieldList_ ? sampleText(r.text(QStringLiteral("field_type"))) : QStringLiteral("Minta"));

    selectOrAdd(betu, r.text(QStringLiteral("fontname")));
    const int size = r.number(QStringLiteral("fontsize"));
    // A missing size shows as 10. A stored size outside the list, such as 13, is added to it.
    selectOrAdd(meret, QString::number(size > 0 ? size : 10));
    const char *styles[] = {"fontbold", "fontitalic", "fontunder", "fontstrike"};
    for (int i = 0; i < 4; ++i)
        stilus[i]->setChecked(r.flag(QString::fromLatin1(styles[i])));
    // button() gives null for a code outside 1 to 3, for example the 0 of a row never set; no
    // option is then down, and save() leaves the field as it was.
    if (QAbstractButton *b = orientacio->button(r.number(QStringLiteral("alighment"))))
        b->setChecked(true);
    if (QAbstractButton *b = betuszelesseg->button(r.number(QStringLiteral("fontwidth"))))
        b->setChecked(true);
    const int width = r.number(QStringLiteral("width"));
    // Whole hundreds only: a stored 8550 shows as 85 and is saved as 8500. A width of 0 or less
    // shows as 100, which is saved as 10000.
    szelesseg->setValue(width > 0 ? width / 100 : 100);
    szokoz->setValue(r.number(QStringLiteral("interval")) / 100);

    // Applied explicitly, because a control that already held the stored value sends no change
    // signal and the sample would miss it.
    changepropvalue(QStringLiteral("FontName"), betu->currentText());
    changepropvalue(QStringLiteral("FontSize"), meret->currentText().toInt());
    const char *styleProperties[] = {"FontBold", "FontItalic", "FontUnderline", "FontStrikethru"};
    for (int i = 0; i < 4; ++i)
        changepropvalue(QString::fromLatin1(styleProperties[i]), stilus[i]->isChecked());
    // With no option down this passes -1, which changepropvalue() treats as left.
    changepropvalue(QStringLiteral("Alignment"), orientacio->checkedId());
    showSample();
}

// Works on the row that is current at the call, so confirm() can move through a table and call it
// for each row. It must not move the record pointer itself, or that loop would skip or repeat
// rows.
void properties::save(bool all)
{
    const layout_row &r = row();
    // An empty choice never replaces a stored font or size.
    if (!betu->currentText().isEmpty())
        r.setText(QStringLiteral("fontname"), betu->currentText());
    if (const int size = meret->currentText().toInt(); size > 0)
        r.setNumber(QStringLiteral("fontsize"), size);
    const char *styles[] = {"fontbold", "fontitalic", "fontunder", "fontstrike"};
    // Styles are written even when off, so that clearing a style on the edited column also clears
    // it on the others.
    for (int i = 0; i < 4; ++i)
        r.setFlag(QString::fromLatin1(styles[i]), stilus[i]->isChecked());
    // With no button down the id is -1, and the stored font width stays.
    if (betuszelesseg->checkedId() > 0)
        r.setNumber(QStringLiteral("fontwidth"), betuszelesseg->checkedId());
    // What follows belongs to the edited element alone. When the settings are spread to other
    // columns, each of those keeps its own width, alignment and spacing.
    if (!all)
        return;
    r.setNumber(QStringLiteral("width"), qint64(szelesseg->value()) * 100);
    if (orientacio->checkedId() > 0)
        r.setNumber(QStringLiteral("alighment"), orientacio->checkedId());
    r.setNumber(QStringLiteral("interval"), qint64(szokoz->value()) * 100);
}

// Saves the edited row in full, then on request copies the shared settings to all columns and to
// the default for later ones, and closes the dialog.
void properties::confirm()
{
    // Before the question and the loop, while the edited row is still the current one.
    save(true);
    // For a `def_rep` row the first test fails and the question is not asked.
    if (fieldList_
        && messagebox2(QStringLiteral("Minden mezőre ezeket a beállítsokat szeretné?"), msgbox::Question)
               == msgbox::AnswerYes) {
        ResultSet *fields = row().set();
        // The loop below runs off the end of the table, so the position is kept here to return to.
        const int edited = fields->recno();
        // The field list may be filtered to one table's columns; without this the loop would reach
        // only those.
        fields->clearFilter();
        for (fields->goTop(); !fields->eof(); fields->skip())
            save(false);
        fields->go(edited);
        DataScope &scope = dataScope();
        // Remembered because save() needs `def_rep` selected below, while the caller expects the
        // field list.
        const QString fieldListAlias = scope.currentAlias();
        // Also updates the FIELD row, from which QueryBuilder::fillFieldDefaults() takes the font
        // of columns added later. When `def_rep` is not open this step is skipped.
        if (const std::shared_ptr<ResultSet> formats = scope.set(QStringLiteral("def_rep"))) {
            for (formats->goTop(); !formats->eof(); formats->skip()) {
                if (text::equalsTrimmed(formats->value(QStringLiteral("field_name")).value_or(Value::null()).text().toUpper(),
                                  QStringLiteral("FIELD"))) {
                    // Selecting the area turns row() to the FIELD row the loop stands on;
                    // otherwise save() would write into the field list again.
                    scope.select(QStringLiteral("def_rep"));
                    save(false);
                    // One FIELD row is enough; any further one is left alone.
                    break;
                }
            }
        }
        // Runs even when no FIELD row was found, so the dialog always closes with the field list
        // selected.
        scope.select(fieldListAlias);
    }
    release();
}

// The spinner values serve directly as pixels: width 85 and spacing 20 put the sample at 150 with
// a width of 85. The heading box moves along, so it stays lined up with the sample.
void properties::showSample()
{
    const int width = szelesseg->value();
    const int left = kSampleLeft + szokoz->value();
    changepropvalue(QStringLiteral("Width"), width);
    changepropvalue(QStringLiteral("Left"), left);
    fejlec->setGeometry(left, fejlec->y(), width, fejlec->height());
}

// Takes copies of the sample's font and palette, changes the one named part and sets both back, so
// the other properties survive. Names match in any case. An unknown name, or a font size of 0 or
// less, falls through the chain and changes nothing.
void properties::changepropvalue(const QString &property, const QVariant &value)
{
    QFont f = minta->font();
    QPalette p = minta->palette();
    const QString name = property.toLower();
    if (name == QLatin1String("fontname"))
        f.setFamily(value.toString());
    else if (name == QLatin1String("fontsize") && value.toInt() > 0)
        f.setPointSize(value.toInt());
    else if (name == QLatin1String("fontbold"))
        f.setBold(value.toBool());
    else if (name == QLatin1String("fontitalic"))
        f.setItalic(value.toBool());
    else if (name == QLatin1String("fontunderline"))
        f.setUnderline(value.toBool());
    else if (name == QLatin1String("fontstrikethru"))
        f.setStrikeOut(value.toBool());
    else if (name == QLatin1String("alignment")) {
        // Code 2 is right and 3 is centre; anything else, including -1, counts as left. The
        // vertical centring has to be added each time, since the call replaces the whole
        // alignment.
        const int code = value.toInt();
        minta->setAlignment((code == 2 ? Qt::AlignRight : code == 3 ? Qt::AlignHCenter : Qt::AlignLeft)
                            | Qt::AlignVCenter);
    } else if (name == QLatin1String("forecolor"))
        p.setColor(QPalette::WindowText, value.value<QColor>());
    else if (name == QLatin1String("backcolor"))
        p.setColor(QPalette::Window, value.value<QColor>());
    else if (name == QLatin1String("width"))
        minta->resize(value.toInt(), minta->height());
    else if (name == QLatin1String("left"))
        minta->move(value.toInt(), minta->y());
    // Done for every property; after a change of width, position or alignment it sets the same
    // font and palette again.
    minta->setFont(f);
    minta->setPalette(p);
}

}  // namespace tav
