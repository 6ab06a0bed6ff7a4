/*
 * Lets the user drag chess pieces between squares and keeps the board, the move list and the turn
 * in step. A babu starts the drag; the bluefield it lands on checks the turn, writes the move
 * through the chess_host found among its ancestors, and places the piece. Since the picture
 * includes the colour of the square, a piece that changes square colour is replaced by a new
 * widget. Code that calls drop must therefore go on with the piece it returns.
 */
#include "foundation/chess_pieces.h"

#include "foundation/utility.h"
#include "platform/rows/result_set.h"
#include "platform/ui/ui_host.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>

namespace tav {

namespace {

// The castlings: the king's move, the rook's move and the text.
struct Castling {
    // Squares are numbered 1 to 64 along the rows from a1, so 5 is e1, 8 is h1 and 61 is e8. In
    // the first row the king goes from e1 to g1 and the rook from h1 to f1.
    int kingFrom, kingTo, rookFrom, rookTo;
    const char *text;
};
constexpr Castling castlings[] = {
    {5, 7, 8, 6, "0-0"},
    {5, 3, 1, 4, "0-0-0"},
    {61, 63, 64, 62, "0-0"},
    {61, 59, 57, 60, "0-0-0"},
};

// The picture for the other square colour: dark ('B') squares have a 'b'
// before the extension.
QString pictureFor(const QString &picture, QChar squareColour)
{
    const QFileInfo info(picture);
    QString stem = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    // QFileInfo reports "." as the folder of a bare file name. Such a name stays bare, while one
    // written with "./" keeps its folder.
    const QString folder = info.path() == QLatin1String(".") && !picture.startsWith(QLatin1String("./"))
                               ? QString()
                               : info.path() + QLatin1Char('/');
    const bool dark = squareColour == u'B';
    // The ending is the sole mark of a dark picture: "wk.bmp" becomes "wkb.bmp" for a dark square
    // and back again for a light one. The stem of a light picture must therefore not end in b
    // itself.
    if (stem.endsWith(u'b', Qt::CaseInsensitive) && !dark)
        stem.chop(1);
    else if (!stem.endsWith(u'b', Qt::CaseInsensitive) && dark)
        stem.append(u'b');
    return folder + stem + suffix;
}

}  // namespace

babu::babu(const QString &name, const QString &picture, QWidget *parent)
    : QLabel(parent), picture_(picture), pixmap_(picture)
{
    setObjectName(name);
    setAcceptDrops(true);
}

void babu::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (pixmap_.isNull())
        return;
    QPainter painter(this);
    // The proportions are kept and the rest is split evenly: a picture scaled to 40 by 60 in a
    // piece of 60 by 60 is drawn 10 pixels from the left.
    const QPixmap scaled = pixmap_.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
}

void babu::mousePressEvent(QMouseEvent *event)
{
    pressedAt_ = event->position().toPoint();
    dragging_ = false;
    event->accept();
}

void babu::mouseMoveEvent(QMouseEvent *event)
{
    // A drag starts only after the pointer has moved the system's drag distance with the left
    // button down, so a slightly shaky click still counts as a click.
    if (!(event->buttons() & Qt::LeftButton) || dragging_ ||
        (event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance())
        return;
    dragging_ = true;
    auto *drag = new QDrag(this);
    auto *data = new QMimeData;
    // The name is carried just to give the drag its format; the receiving square takes the piece
    // itself from the event's source.
    data->setData(mimeType(), objectName().toUtf8());
    drag->setMimeData(data);
    drag->setPixmap(grab());
    // exec returns after the drop, which may already have hidden this piece and marked it for
    // deletion, so no member is used afterwards.
    drag->exec(Qt::MoveAction);
}

void babu::mouseReleaseEvent(QMouseEvent *event)
{
    // A click without a drag shows the name of the piece.
    if (!dragging_ && event->button() == Qt::LeftButton)
        uiHost().notice(objectName(), 0, NoticeMode::NoWait);
    dragging_ = false;
}

void babu::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(mimeType()))
        event->acceptProposedAction();
}

void babu::dropEvent(QDropEvent *event)
{
    // A drop onto a piece belongs to the piece's container.
    if (parentWidget())
        QApplication::sendEvent(parentWidget(), event);
}

bluefield::bluefield(const QString &name, QWidget *parent) : QFrame(parent)
{
    setObjectName(name);
    setAcceptDrops(true);
}

// The column comes from the remainder and the row from the quotient: 13 gives 12 % 8 = 4, so 'e',
// and 1 + 12 / 8 = 2, so "e2". The number must be from 1 to 64.
QString bluefield::squareName(int number)
{
    return QString(QChar(u'a' + (number - 1) % 8)) + QString::number(1 + (number - 1) / 8);
}

chess_host *bluefield::host() const
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *h = dynamic_cast<chess_host *>(w))
            return h;
    return nullptr;
}

void bluefield::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(babu::mimeType()))
        event->acceptProposedAction();
}

void bluefield::dropEvent(QDropEvent *event)
{
    // The source is null for a drag from another program, and the cast fails for other widgets;
    // both are ignored like a refused move.
    auto *piece = qobject_cast<babu *>(event->source());
    if (piece && drop(piece))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Returns nullptr, with nothing moved or written, when there is no host or the other side is to
// move. Otherwise the result is the widget now standing on this square, which need not be the one
// passed in.
babu *bluefield::drop(babu *piece)
{
    chess_host *chess = host();
    if (!chess)
        return nullptr;
    if (piece->colour() != chess->who_steps()) {
        messagebox2(QStringLiteral("Nem te lépsz!"), msgbox::IconStop);
        return nullptr;
    }
    // The starting square has to be read now, because indul is overwritten further down.
    const int from = piece->indul;
    const int to = number();
    QString move;
    for (const Castling &c : castlings) {
        // A castling is recognised by the king's two squares alone, and the host is asked to move
        // the rook before the king is placed.
        if (piece->pieceLetter() == u'K' && from == c.kingFrom && to == c.kingTo) {
            chess->lep_tablan(c.rookFrom, c.rookTo);
            move = (piece->colour() == u'W' ? chess->st() : QString()) + QString::fromLatin1(c.text);
        }
    }
    if (move.isEmpty()) {
        // The letter 'G' is left out of the text: such a piece going from 13 to 29 is written
        // "e2-e4", while a king's move reads "Ke1-e2".
        const QString letter = piece->pieceLetter() == u'G' ? QString() : QString(piece->pieceLetter());
        move = letter + squareName(from) + QLatin1Char('-') + squareName(to);
    }
    // The text is written only if a new row was added; otherwise it would overwrite the move in
    // the current row. Without a move table the piece still moves.
    if (ResultSet *moves = chess->allas(); moves && moves->appendBlank())
        moves->replace(QStringLiteral("lepbetu"), Value::character(move));
    chess->refreshMoves();

    // indul and the geometry are set before repainted runs, since it copies both to the new
    // widget. The square's geometry fits the piece only if the two share a parent.
    piece->indul = to;
    piece->setGeometry(geometry());
    piece->raise();
    babu *onSquare = piece->squareColour() == colour() ? piece : repainted(piece);

    // The step count grows after the second side has moved, so one step covers a move of each: in
    // step 1 White's move leaves it at 1 and Black's makes it 2.
    if (chess->who_steps() == u'W') {
        chess->set_who_steps(u'B');
    } else {
        chess->set_steps(chess->steps() + 1);
        chess->set_who_steps(u'W');
    }
    return onSquare;
}

babu *bluefield::repainted(babu *piece)
{
    QWidget *board = piece->parentWidget();
    const QString prefix = piece->objectName().left(2);
    QString name;
    // A name is two characters of prefix, a digit and the square colour. The lowest digit not used
    // by another direct child of the board is taken, which keeps like pieces apart.
    for (int digit = 1; digit <= 8 && name.isEmpty(); ++digit) {
        const QString candidate = prefix + QString::number(digit) + colour();
        // The piece being replaced gives its name up.
        const QWidget *holder = board ? board->findChild<QWidget *>(candidate, Qt::FindDirectChildrenOnly) : nullptr;
        if (!holder || holder == piece)
            name = candidate;
    }
    if (name.isEmpty())
        name = prefix + QLatin1Char('9') + colour();
    auto *replacement = new babu(name, pictureFor(piece->picture(), colour()), board);
    replacement->indul = piece->indul;
    replacement->setGeometry(piece->geometry());
    // A child added to a window that is already visible stays hidden until it is shown explicitly.
    replacement->show();
    replacement->raise();
    // The old piece lives on until the event loop deletes it, so it gives up its name at once and
    // cannot be found in place of a living piece. Deleting it directly would destroy it while its
    // own drag is still running.
    piece->setObjectName(QString());
    piece->hide();
    piece->deleteLater();
    return replacement;
}

}  // namespace tav
