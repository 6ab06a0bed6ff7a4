#pragma once
// Pieces and squares of a chess board, for a chess form of the module
// programs. The form implements chess_host: whose turn it is, the move
// counter, moving a rook when the king castles, and the move list.
//
// A piece's object name is its colour ('W' or 'B'), its piece letter ('G'
// pawn, 'K' king, ...), a digit and the colour of the square its picture is
// drawn for; a square's object name begins with its colour letter and holds
// its number (1 to 64, a1 = 1, h8 = 64) in characters 7 and 8.

#include <QLabel>
#include <QFrame>
#include <QPixmap>
#include <QString>

namespace tav {

class ResultSet;
class babu;

class chess_host {
public:
    virtual ~chess_host() = default;
    virtual QChar who_steps() const = 0;          //!< 'W' or 'B'
    virtual void set_who_steps(QChar colour) = 0;
    virtual int steps() const = 0;                //!< move counter
    virtual void set_steps(int steps) = 0;
    virtual void lep_tablan(int from, int to) = 0;  //!< moves the rook of a castling
    virtual ResultSet *allas() = 0;               //!< the move list (column `lepbetu`)
    virtual void refreshMoves() = 0;              //!< shows the move list again
    virtual QString st() const { return {}; }     //!< put before White's castling text
};

// A piece: its picture keeps its proportions; dragged with the mouse onto a square.
class babu : public QLabel {
    Q_OBJECT
public:
    // `picture`: the picture file for the square colour the name ends with.
    babu(const QString &name, const QString &picture, QWidget *parent = nullptr);

    int indul = 0;  //!< the number of its square
    const QString &picture() const { return picture_; }
    QChar colour() const { return nameChar(0); }
    QChar pieceLetter() const { return nameChar(1); }
    QChar squareColour() const { return nameChar(int(objectName().size()) - 1); }

    static QString mimeType() { return QStringLiteral("application/x-tav-babu"); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QChar nameChar(int i) const { return i >= 0 && i < objectName().size() ? objectName().at(i) : QChar(); }

    QString picture_;
    QPixmap pixmap_;
    QPoint pressedAt_;
    bool dragging_ = false;
};

class bluefield : public QFrame {
    Q_OBJECT
public:
    explicit bluefield(const QString &name, QWidget *parent = nullptr);

    QChar colour() const { return objectName().isEmpty() ? QChar() : objectName().at(0); }
    int number() const { return objectName().mid(6, 2).toInt(); }

    // A piece dropped on the square: refused with "Nem te lépsz!" when it is
    // not its colour's turn; otherwise the move is written to the move list,
    // the piece stands on the square (a piece whose picture is drawn for the
    // other square colour is replaced by one with the right picture) and the
    // turn passes. Returns the piece now on the square, nullptr when refused.
    babu *drop(babu *piece);

    // 'e2' for square 13.
    static QString squareName(int number);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    chess_host *host() const;
    babu *repainted(babu *piece);
};

}  // namespace tav
