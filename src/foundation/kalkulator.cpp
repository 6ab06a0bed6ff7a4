/*
 * Implements a left-to-right calculator as a key-driven engine with a window around it. Key events
 * and the buttons that have a key code both end in press(), which feeds one code to
 * kalk_engine::key() and either redraws the boxes and the tape or closes the window with a value.
 * The engine keeps the entry as text in display_, the running result in eredmeny_ and the operator
 * still to be applied in last_op_; bev_veg_ marks a finished entry that the next digit replaces.
 * Engine and window share one tape set, so rows the engine appends appear after refresh().
 */
#include "foundation/kalkulator.h"

#include "foundation/form_windows.h"
#include "foundation/key_codes.h"
#include "foundation/utility.h"
#include "platform/core/file_paths.h"
#include "platform/table/local_table.h"
#include "platform/state/public_variables.h"
#include "platform/rows/result_set.h"
#include "platform/rows/result_set_model.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace tav {

namespace {

constexpr int kWidth = 10;      // characters of the display and of a number text
constexpr int kTapeLimit = 30;  // a longer tape is cut back on opening
constexpr int kTapeCut = 14;    // ... by its first 14 rows

// The whole part with its sign, as the number text writes it.
QString wholePart(const Decimal &x)
{
    // The sign is put back by hand because -0.5 truncates to 0 and would lose it; the text is then
    // "-0", two characters that count against the display width.
    QString whole = x.truncated(0).abs().toString(0);
    if (x.isNegative())
        whole.prepend(u'-');
    return whole;
}

// The decimals `x` actually has (trailing zeros dropped).
int significantDecimals(const Decimal &x)
{
    int scale = x.scale();
    // Drops one decimal at a time as long as rounding leaves the value equal: 1.500 goes from
    // scale 3 to 1.
    while (scale > 0 && x.rounded(scale - 1) == x)
        --scale;
    return scale;
}

// The tape's column captions.
class tape_model : public ResultSetModel {
public:
    using ResultSetModel::ResultSetModel;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return section == 0 ? QStringLiteral("Művelet") : QStringLiteral("Érték");
        return ResultSetModel::headerData(section, orientation, role);
    }
};

}  // namespace

int tizedes(const Decimal &x)
{
    const int decimals = significantDecimals(x);
    if (decimals == 0)
        return 0;
    const int whole = int(wholePart(x).size());
    // With a one-character whole part, up to 9 decimals come back as counted and a longer fraction
    // gives 10; kalk_number_text() cuts this to the room left beside the decimal point.
    return decimals <= kWidth - whole ? decimals : kWidth + 1 - whole;
}

std::optional<QString> kalk_number_text(const Decimal &x)
{
    // Rounding to what fits can carry into the whole part (9.9999999999): try again.
    Decimal value = x;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int whole = int(wholePart(value).size());
        if (whole > kWidth)
            return std::nullopt;
        // The point takes one character too: whole part "12" leaves 7 decimals, and 9 or 10
        // characters leave none.
        const int room = whole >= kWidth - 1 ? 0 : kWidth - 1 - whole;
        const int decimals = std::min(tizedes(value), room);
        const Decimal shown = value.rounded(decimals);
        // 9.9999999999 rounds at 8 decimals to 10, whose whole part is longer, so the second pass
        // measures 10 again and writes it without decimals. 9999999999.6 grows to 11 characters
        // and gives nullopt on that pass.
        if (int(wholePart(shown).size()) == whole || attempt == 1) {
            const QString text = shown.toString(decimals);
            if (text.size() > kWidth)
                return std::nullopt;
            return text.rightJustified(kWidth);
        }
        value = shown;
    }
    return std::nullopt;
}

kalk_engine::kalk_engine(std::shared_ptr<ResultSet> tape) : tape_(std::move(tape)) {}

Decimal kalk_engine::displayValue() const
{
    return Decimal::parse(display_).value_or(Decimal());
}

kalk_engine::Outcome kalk_engine::key(int code)
{
    if (code >= '0' && code <= '9') {
        digit(QChar(code));
    } else if (code == '.' || code == ',') {
        point();
    } else if (code == keys::Tab) {
        if (display_ == errorText())
            display_ = QStringLiteral("0");
        display_ = display_.startsWith(u'-') ? display_.mid(1) : QStringLiteral("-") + display_;
    } else if (code == keys::Del) {
        if (display_ == errorText())
            display_.clear();
        display_.chop(1);
        // Deleting the last digit of "-5" would leave a bare sign, which is no number, so both
        // that and an empty text become "0".
        if (display_.isEmpty() || display_ == QLatin1String("-"))
            display_ = QStringLiteral("0");
    } else if (code == '+' || code == '-' || code == '*' || code == '/') {
        operation(QChar(code));
    } else if (code == keys::Enter) {
        operation(std::nullopt);
    } else if (code == 'C') {
        memory_ = QStringLiteral("0");
    } else if (code == 'P' || code == 'M') {
        // The error text does not parse, so a memory that overflowed counts as 0 in the next sum.
        // The stored text is trimmed because kalk_number_text() pads it to 10 characters.
        const Decimal m = Decimal::parse(memory_).value_or(Decimal());
        const Decimal sum = code == 'P' ? m + displayValue() : m - displayValue();
        memory_ = kalk_number_text(sum).value_or(errorText()).trimmed();
    } else if (code == 'R') {
        display_ = memory_;
    } else if (code == keys::Esc) {
        // finish() hands back eredmeny(), so Esc zeroes it here and Ins below puts the display's
        // value in it.
        eredmeny_ = Decimal();
        return Outcome::Cancel;
    } else if (code == keys::Ins) {
        eredmeny_ = displayValue();
        return Outcome::HandBack;
    }
    return Outcome::Stay;
}

void kalk_engine::digit(QChar d)
{
    if (bev_veg_ || display_ == errorText())
        display_ = QStringLiteral("0");
    // Replacing the zero instead of appending avoids leading zeros and keeps a sign set
    // beforehand: "-0" and 5 give "-5". At 10 characters, sign and point included, further digits
    // are dropped.
    if (display_ == QLatin1String("0") || display_ == QLatin1String("-0"))
        display_.replace(u'0', d);
    else if (display_.size() < kWidth)
        display_.append(d);
    bev_veg_ = false;
}

void kalk_engine::point()
{
    if (display_.size() >= kWidth && !bev_veg_)
        return;
    if (bev_veg_ || display_ == errorText())
        display_ = QStringLiteral("0");
    if (!display_.contains(u'.'))
        display_.append(u'.');
    bev_veg_ = false;
}

void kalk_engine::operation(std::optional<QChar> nextOperator)
{
    // Applies the pending operator while the new one waits for the next operand, so there is no
    // precedence: 2 + 3 * 4 = runs as 0+2, 2+3, 5*4 and shows 20. The operand's row is written
    // before the calculation, with the operator that precedes it, and so remains on the tape when
    // the calculation fails.
    const Decimal v = displayValue();
    tapeRow(last_op_, kalk_number_text(v).value_or(QString()));
    bev_veg_ = true;

    std::optional<Decimal> x;
    switch (last_op_.unicode()) {
    case u'+': x = eredmeny_ + v; break;
    case u'-': x = eredmeny_ - v; break;
    case u'*': x = (eredmeny_ * v).rounded(Decimal::kMaxScale / 2); break;
    default:
        // A zero divisor leaves x empty, which ends in fail() together with results too wide for
        // the display.
        if (!v.isZero())
            x = Decimal::divide(eredmeny_, v, Decimal::kMaxScale / 2);
        break;
    }
    const std::optional<QString> text = x ? kalk_number_text(*x) : std::nullopt;
    if (!text) {
        fail();
        return;
    }
    display_ = text->trimmed();
    if (nextOperator) {
        last_op_ = *nextOperator;
        eredmeny_ = *x;
        return;
    }
    // After "=" the result survives on the display alone. The next operator adds it to 0 through
    // the reset '+', so it becomes the first operand of a new calculation.
    tapeRow(QStringLiteral(" ="), *text);
    last_op_ = u'+';
    eredmeny_ = Decimal();
}

void kalk_engine::fail()
{
    display_ = errorText();
    eredmeny_ = Decimal();
    last_op_ = u'+';
    bev_veg_ = true;
}

void kalk_engine::clearAll()
{
    eredmeny_ = Decimal();
    last_op_ = u'+';
    display_ = QStringLiteral("0");
}

void kalk_engine::clearEntry()
{
    // The pending operator and the running result stay, so 12 + 5, CE, 7 = gives 19.
    display_ = QStringLiteral("0");
}

void kalk_engine::tapeRow(const QString &muv, const QString &szamok)
{
    if (tape_)
        tape_->append({Value::character(muv), Value::character(szamok)});
}

std::shared_ptr<ResultSet> kalkulator::openTape()
{
    const QString path = resolvePath(QDir::currentPath(), QStringLiteral("kalk.dbf"));
    TableOpenResult opened;
    if (!QFileInfo::exists(path)) {
        Field muv{QStringLiteral("muv"), Type::Character, 3};
        Field szamok{QStringLiteral("szamok"), Type::Character, 12};
        opened = LocalTable::create(path, {muv, szamok}, TableOpenMode::Exclusive);
        if (opened.ok())
            ResultSet(QStringLiteral("kalk"), opened.store).appendBlank();
    } else {
        opened = LocalTable::open(path, {TableOpenMode::Exclusive});
    }
    if (!opened.ok()) {
        messagebox2(opened.error.message, msgbox::IconStop);
        return nullptr;
    }
    auto tape = std::make_shared<ResultSet>(QStringLiteral("kalk"), opened.store);
    if (tape->recCount() > kTapeLimit) {
        // Records keep their numbers while they are only marked as deleted, so 1 to 14 can be
        // visited in turn; pack() then removes them, leaving 17 of 31.
        for (int recno = 1; recno <= kTapeCut; ++recno)
            if (tape->go(recno))
                tape->deleteRecord();
        tape->pack();
    }
    tape->goBottom();
    return tape;
}

// tape_ has to be declared before engine_, since members are initialised in declaration order and
// the engine takes its copy of the pointer from tape_.
kalkulator::kalkulator(QWidget *parent)
    : QWidget(parent),
      tape_(openTape()),
      engine_(tape_),
      display_(new QLineEdit(QStringLiteral("0"), this)),
      memoryDisplay_(new QLineEdit(QStringLiteral("0"), this)),
      grid_(new QTableView(this)),
      keyReceiver_(new QPushButton(this))
{
    setWindowTitle(QStringLiteral("Kalkulátor"));
    for (QLineEdit *box : {display_, memoryDisplay_}) {
        // Boxes, grid and buttons refuse the focus so that it stays on keyReceiver_; keys which
        // that button leaves unhandled travel up to event().
        box->setFocusPolicy(Qt::NoFocus);
        box->setAlignment(Qt::AlignRight);
        box->setReadOnly(true);
        paintControl(box, colours_.color_write_b, colours_.color_write_f);
    }
    paintControl(memoryDisplay_, colours_.color_read_b, colours_.color_read_f);
    QFont big = display_->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    display_->setFont(big);

    grid_->setFocusPolicy(Qt::NoFocus);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    if (tape_) {
        model_ = new tape_model(tape_, this);
        grid_->setModel(model_);
    }

    keyReceiver_->setFixedSize(0, 0);
    keyReceiver_->setFocusPolicy(Qt::StrongFocus);

    // Caption and the key it stands for; 0 for the two clear buttons.
    struct Button {
        const char16_t *caption;
        int code;
        int row, column;
    };
    static const Button buttons[] = {
        {u"MC", 'C', 0, 0}, {u"MR", 'R', 0, 1}, {u"M+", 'P', 0, 2}, {u"M-", 'M', 0, 3}, {u"C", 0, 0, 4},
        {u"7", '7', 1, 0},  {u"8", '8', 1, 1},  {u"9", '9', 1, 2},  {u"/", '/', 1, 3},  {u"CE", 0, 1, 4},
        {u"4", '4', 2, 0},  {u"5", '5', 2, 1},  {u"6", '6', 2, 2},  {u"*", '*', 2, 3},  {u"+/-", keys::Tab, 2, 4},
        {u"1", '1', 3, 0},  {u"2", '2', 3, 1},  {u"3", '3', 3, 2},  {u"-", '-', 3, 3},  {u"", keys::Ins, 3, 4},
        {u"0", '0', 4, 0},  {u",", '.', 4, 1},  {u"=", keys::Enter, 4, 2}, {u"+", '+', 4, 3},
    };
    auto *keypad = new QGridLayout;
    keypad->setSpacing(3);
    for (const Button &b : buttons) {
        const QString caption = QString::fromUtf16(b.caption);
        auto *button = new QPushButton(caption, this);
        // button() finds the widget by this name, so captions have to be unique; the empty one
        // gives "btn_".
        button->setObjectName(QStringLiteral("btn_") + caption);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        button->setMinimumSize(40, 30);
        if (caption.isEmpty()) {
            button->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
            button->setToolTip(QStringLiteral("Érték átadása"));
        }
        const int code = b.code;
        connect(button, &QPushButton::clicked, this, [this, code, caption] {
            if (code != 0)
                press(code);
            else {
                caption == QLatin1String("C") ? engine_.clearAll() : engine_.clearEntry();
                refresh();
            }
            keyReceiver_->setFocus();
        });
        keypad->addWidget(button, b.row, b.column);
    }

    auto *memoryRow = new QHBoxLayout;
    memoryRow->addWidget(new QLabel(QStringLiteral("Memória"), this));
    memoryRow->addWidget(memoryDisplay_);
    auto *left = new QVBoxLayout;
    left->addWidget(display_);
    left->addLayout(memoryRow);
    left->addLayout(keypad);
    left->addWidget(keyReceiver_);
    auto *all = new QHBoxLayout(this);
    all->addLayout(left);
    all->addWidget(grid_, 1);
    resize(520, 260);
    keyReceiver_->setFocus();
    refresh();
}

kalkulator::~kalkulator() = default;

QPushButton *kalkulator::button(const QString &caption) const
{
    return findChild<QPushButton *>(QStringLiteral("btn_") + caption);
}

Value kalkulator::run(QWidget *parent)
{
    kalkulator calculator(parent);
    execModal(&calculator);
    return publicVariables().rec_ker;
}

bool kalkulator::event(QEvent *e)
{
    // Every key goes to the calculator, Tab and Esc included.
    if (e->type() == QEvent::KeyPress) {
        // Handled before QWidget::event(), which would use Tab to move the focus. Function keys
        // are swallowed without effect.
        const KeyPress key = keyPressOf(*static_cast<QKeyEvent *>(e));
        if (!key.isFunctionKey)
            press(key.code);
        return true;
    }
    if (e->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the key as an ordinary key press instead of
        // triggering a shortcut.
        e->accept();
        return true;
    }
    return QWidget::event(e);
}

void kalkulator::press(int code)
{
    switch (engine_.key(code)) {
    case kalk_engine::Outcome::Stay:
        refresh();
        break;
    case kalk_engine::Outcome::HandBack:
    case kalk_engine::Outcome::Cancel:
        finish(engine_.eredmeny());
        break;
    }
}

void kalkulator::refresh()
{
    display_->setText(engine_.display());
    memoryDisplay_->setText(engine_.memory());
    if (model_) {
        model_->refresh();
        grid_->scrollToBottom();
    }
}

void kalkulator::finish(const Decimal &result)
{
    // Set before close(), which calls closeEvent(): the flag tells it that rec_ker already has its
    // value.
    finished_ = true;
    publicVariables().rec_ker = Value::number(result);
    close();
}

void kalkulator::closeEvent(QCloseEvent *event)
{
    // Closed from the title bar: the running result goes back.
    if (!finished_)
        publicVariables().rec_ker = Value::number(engine_.eredmeny());
    finished_ = true;
    event->accept();
}

}  // namespace tav
