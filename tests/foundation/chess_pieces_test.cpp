/*
 * Plays moves on a 64-square board by dropping babu pieces on bluefield squares. The form is at
 * once the window that owns squares and pieces and the chess_host through which a drop reads and
 * passes the turn, raises the step counter, writes the move list and moves the rook in castling.
 * The host methods just store or record, so the tests can read the effects of each drop from the
 * form's fields.
 */
#include "../platform/result_set_fixture.h"
#include "form_fixture.h"
#include "foundation/a_form.h"
#include "foundation/chess_pieces.h"
#include "platform/rows/result_set.h"

namespace tav {
namespace {

using ChessPieces = testing::FormTest;

// Squares run from 1 at a1 along each rank to 64 at h8. For 1 the sum is 0 + 0, even and dark; for
// 2 it is 1 + 0 and for 9 it is 0 + 1, both odd and light.
QChar squareColour(int n)
{
    return ((n - 1) % 8 + (n - 1) / 8) % 2 == 0 ? u'B' : u'W';  // a1 is dark
}

class chess_form : public a_form, public chess_host {
public:
    chess_form()
    {
        resize(400, 400);
        moves = ResultSet::create(QStringLiteral("allas"), {testing::field("lepbetu", Type::Character, 12)});
        for (int n = 1; n <= 64; ++n) {
            // The name joins colour and two-digit number, as in Bfield01 for a1. The form is the
            // parent and so owns the square.
            auto *square = new bluefield(QString(squareColour(n)) + QStringLiteral("field") +
                                             QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')),
                                         this);
            // Rank 1 lies at the bottom: square 13 is column 4, row 1, so x is 160 and y is (7 -
            // 1) * 40 = 240.
            square->setGeometry(((n - 1) % 8) * 40, (7 - (n - 1) / 8) * 40, 40, 40);
            squares[n] = square;
        }
    }
    // The last letter of the name has to match the colour of square at, because a drop on the
    // other colour replaces the piece. indul holds the square the piece stands on.
    babu *piece(const char *name, int at)
    {
        auto *p = new babu(QString::fromLatin1(name), QStringLiteral("pictures/wk.bmp"), this);
        p->indul = at;
        p->setGeometry(squares[at]->geometry());
        return p;
    }

    QChar who_steps() const override { return turn; }
    void set_who_steps(QChar colour) override { turn = colour; }
    int steps() const override { return counter; }
    void set_steps(int steps) override { counter = steps; }
    void lep_tablan(int from, int to) override { rookMoves.append(QStringLiteral("%1>%2").arg(from).arg(to)); }
    ResultSet *allas() override { return moves.get(); }
    void refreshMoves() override { ++refreshes; }
    QString st() const override { return QStringLiteral("1. "); }

    QStringList moveTexts() const
    {
        QStringList texts;
        // Record numbers start at 1 and store rows at 0, hence recno - 1; the trim removes the
        // padding of the 12-character field.
        for (int recno : moves->visibleRecnos())
            texts.append(text::rtrim(moves->store()->value(recno - 1, 0).text()));
        return texts;
    }

    // One slot more than there are squares, so that the square number is the index; slot 0 stays
    // null.
    bluefield *squares[65] = {};
    std::shared_ptr<ResultSet> moves;
    QChar turn = u'W';
    int counter = 1;
    QStringList rookMoves;
    int refreshes = 0;
};

TEST_F(ChessPieces, MovesAreWrittenAndTheTurnPasses)
{
    std::unique_ptr<chess_form> board(a_form::create(new chess_form));
    EXPECT_EQ(bluefield::squareName(13), QStringLiteral("e2"));
    EXPECT_EQ(board->squares[29]->number(), 29);

    babu *pawn = board->piece("WG1W", 13);
    babu *moved = board->squares[29]->drop(pawn);
    EXPECT_EQ(moved, pawn);
    EXPECT_EQ(pawn->indul, 29);
    EXPECT_EQ(pawn->geometry(), board->squares[29]->geometry());
    EXPECT_EQ(board->turn, QChar(u'B'));
    // The counter counts full moves: it stays at 1 after White and becomes 2 once Black has moved.
    EXPECT_EQ(board->counter, 1);

    // Not Black's piece's turn after Black moved.
    babu *knight = board->squares[46]->drop(board->piece("BH1W", 63));
    // g8 is light and f6 dark, so the returned piece may be a new object; the test goes on with
    // that one and not with the piece it dropped.
    ASSERT_NE(knight, nullptr);
    EXPECT_EQ(board->turn, QChar(u'W'));
    EXPECT_EQ(board->counter, 2);
    EXPECT_EQ(board->squares[30]->drop(knight), nullptr);
    ASSERT_EQ(ui_.messages(), testing::qsl({"Nem te lépsz!"}));
    EXPECT_EQ(ui_.calls()[0].style, 16);

    babu *king = board->piece("WK1B", 5);
    // The king going from 5 to 7 is castling, so the rook on 8 must go to 6; Black's king from 61
    // to 59 likewise takes the rook from 57 to 60.
    board->squares[7]->drop(king);
    EXPECT_EQ(board->rookMoves, testing::qsl({"8>6"}));
    babu *blackKing = board->piece("BK1W", 61);
    board->squares[59]->drop(blackKing);
    EXPECT_EQ(board->rookMoves, testing::qsl({"8>6", "57>60"}));
    EXPECT_EQ(board->moveTexts(), testing::qsl({"e2-e4", "Hg8-f6", "1. 0-0", "0-0-0"}));
    // Four accepted moves, four refreshes: the refused drop neither refreshes nor writes a row.
    EXPECT_EQ(board->refreshes, 4);
}

TEST_F(ChessPieces, APieceOnASquareOfTheOtherColourGetsThePictureForIt)
{
    std::unique_ptr<chess_form> board(a_form::create(new chess_form));
    board->piece("WH1B", 1)->setObjectName(QStringLiteral("WH1W"));  // the name the new piece must avoid
    babu *knight = board->piece("WH2W", 2);                          // b1 is light
    babu *moved = board->squares[19]->drop(knight);                  // c3 is dark
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, knight);
    EXPECT_EQ(moved->objectName(), QStringLiteral("WH1B"));
    EXPECT_EQ(moved->picture(), QStringLiteral("pictures/wkb.bmp"));
    EXPECT_EQ(moved->indul, 19);

    // A white piece with a dark-square picture on a light square gets the light picture too.
    board->turn = u'W';
    // The first drop passed the turn to Black, so without the reset to White above this one would
    // be refused. WH1W is taken on the board, which is why the number becomes 2.
    babu *back = board->squares[36]->drop(moved);  // d5 is light
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->objectName(), QStringLiteral("WH2W"));
    EXPECT_EQ(back->picture(), QStringLiteral("pictures/wk.bmp"));
}

}  // namespace
}  // namespace tav
