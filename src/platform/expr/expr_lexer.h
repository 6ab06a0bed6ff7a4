#pragma once
// Splits expression text into tokens. Positions are 1-based character
// positions in the text, as syntax errors report them.

#include "platform/value/value.h"

#include <QString>
#include <vector>

namespace tav {

enum class TokenKind {
    End,
    Number,     //!< value holds the number
    String,     //!< text holds the contents
    Date,       //!< value holds the date or datetime
    Logical,    //!< value holds .T. or .F.
    Null,       //!< .NULL. or NULL
    Name,       //!< text holds the name as written
    Dot,
    LParen,
    RParen,
    Comma,
    Plus,
    Minus,
    Star,
    Slash,
    Power,      //!< ^ or **
    Percent,
    Equal,      //!< =
    ExactEqual, //!< ==
    NotEqual,   //!< <> # !=
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    Dollar,
    And,
    Or,
    Not,
    Error,      //!< text holds the reason
};

struct Token {
    TokenKind kind = TokenKind::End;
    int pos = 1;     //!< 1-based
    int length = 0;  //!< characters of the source it spans
    QString text;
    Value value;
};

// Tokenises the whole text; the last token is End, or Error at the first fault.
std::vector<Token> tokenize(const QString &text);

}  // namespace tav
