#pragma once
// The calculator: a small modal form that works like a pocket calculator from
// the keyboard or its buttons, keeps a memory, writes every operand and
// result onto a paper tape kept in kalk.dbf of the working folder, and hands
// a value back through the public variable rec_ker.
//
// kalk_engine is the calculator without its window (display, memory, the
// running result and the tape rows); kalkulator is the form around it.
//
// Choices of our own: a division by zero, and a result whose whole part does
// not fit the 10-character display, show "Hiba" and drop the running
// calculation (no result row is written; the operand's row stays); the next
// digit starts afresh and Ins hands back 0. A tape that cannot be opened
// exclusively is reported, and the calculator works on without a tape.

#include "foundation/control_host.h"
#include "platform/value/decimal.h"
#include "platform/value/value.h"

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;
class QTableView;

namespace tav {

class ResultSet;
class ResultSetModel;

// Number text of the calculator: `x` right-aligned in 10 characters with the
// decimals tizedes() asks for, no more than fit; nullopt when the whole part
// does not fit.
std::optional<QString> kalk_number_text(const Decimal &x);
// Decimals needed to write `x` (0 for a whole number; 11 - L when more than
// 10 - L would be needed, L the length of the whole part with its sign).
int tizedes(const Decimal &x);

class kalk_engine {
public:
    // What a key did to the calculator.
    enum class Outcome { Stay, HandBack, Cancel };

    // `tape`: the kalk set whose rows the engine appends; null for none.
    explicit kalk_engine(std::shared_ptr<ResultSet> tape = {});

    // One key by its system code (digits, '.', ',', + - * /, Enter, Tab,
    // Del, 'C', 'P', 'M', 'R', Esc, Ins); other keys change nothing.
    Outcome key(int code);
    // The buttons without a key of their own.
    void clearAll();    //!< "C": running result 0, pending '+', display "0"
    void clearEntry();  //!< "CE": display "0"

    const QString &display() const { return display_; }
    const QString &memory() const { return memory_; }
    Decimal eredmeny() const { return eredmeny_; }
    QChar last_op() const { return last_op_; }
    bool bev_veg() const { return bev_veg_; }
    // The display as a number (0 for "Hiba").
    Decimal displayValue() const;

    static QString errorText() { return QStringLiteral("Hiba"); }

private:
    void digit(QChar d);
    void point();
    void operation(std::optional<QChar> nextOperator);
    void tapeRow(const QString &muv, const QString &szamok);
    void fail();

    std::shared_ptr<ResultSet> tape_;
    QString display_ = QStringLiteral("0");
    QString memory_ = QStringLiteral("0");
    Decimal eredmeny_;
    QChar last_op_ = u'+';
    bool bev_veg_ = false;
};

class kalkulator : public QWidget, public control_host {
    Q_OBJECT
public:
    // Opens (or makes) kalk.dbf of the working folder, cut back to its last
    // 17 rows when it holds more than 30.
    explicit kalkulator(QWidget *parent = nullptr);
    ~kalkulator() override;

    // Shows the calculator modal; returns, and leaves in rec_ker, the display's
    // value after Ins, 0 after Esc, the running result when closed from the
    // title bar.
    static Value run(QWidget *parent = nullptr);

    const kalk_engine &engine() const { return engine_; }
    // The tape (kalk), null when kalk.dbf could not be opened.
    const std::shared_ptr<ResultSet> &tape() const { return tape_; }
    QLineEdit *displayBox() const { return display_; }
    QLineEdit *memoryBox() const { return memoryDisplay_; }
    QTableView *tapeGrid() const { return grid_; }
    // The button with `caption`; nullptr when none ("" is the hand-back button).
    QPushButton *button(const QString &caption) const;

    const colour_scheme &colours() const override { return colours_; }
    void release() override { close(); }

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    static std::shared_ptr<ResultSet> openTape();
    void press(int code);
    void refresh();
    void finish(const Decimal &result);

    colour_scheme colours_;
    std::shared_ptr<ResultSet> tape_;
    kalk_engine engine_;
    QLineEdit *display_;
    QLineEdit *memoryDisplay_;
    QTableView *grid_;
    ResultSetModel *model_ = nullptr;
    QWidget *keyReceiver_;
    bool finished_ = false;
};

}  // namespace tav
