/*
 * Turns expression text into a list of tokens in one forward scan. tokenize() runs a Lexer, whose
 * loop asks for one token at a time until the end or the first error; the first one or two
 * characters decide how each token is read. The shared state is the read position: it moves past
 * blanks and otherwise only when a token is made, so the readers look ahead with local indexes and
 * can give up without undoing anything. Literals become values here, so a date that does not exist
 * is already an error at this stage.
 */
#include "platform/expr/expr_lexer.h"

#include "platform/expr/expr_ops.h"

#include <QRegularExpression>

#include <cmath>

namespace tav {

namespace {

bool isNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isNamePart(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Numbers beyond the exact range are kept as floating point.
Value numberValue(const QString &literal, bool floating)
{
    // A literal with an exponent skips the exact form even when it would fit.
    if (!floating) {
        if (const auto d = Decimal::parse(literal); d && expr::isExactRange(*d))
            return Value::number(*d);
    }
    return Value::floating(literal.toDouble());
}

// Reads the inside of {...}: '^' optional, 'yyyy.mm.dd' ('-' or '/' also),
// then optionally 'hh:mm[:ss]'. Blank or separators only give the empty value.
std::optional<Value> dateValue(QString body)
{
    body = body.trimmed();
    if (body.startsWith(u'^'))
        body = body.mid(1).trimmed();
    static const QRegularExpression emptyForm(QStringLiteral("^[./\\-: ]*$"));
    // A colon among the separators tells the two empty values apart: {} and {^ . . } give an empty
    // date, { : } an empty datetime.
    if (emptyForm.match(body).hasMatch())
        return body.contains(u':') ? Value::dateTime(DateTime()) : Value::date(Date());
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})[./\\-](\\d{1,2})[./\\-](\\d{1,2})(?:[ T,]+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    const auto m = form.match(body);
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern checks only the shape, so 2024.02.30 gets this far and is refused by QDate.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    if (m.captured(4).isEmpty())
        return Value::date(Date(date));
    // Seconds may be left out: {2024.01.05 8:30} gives 8 * 3600 + 30 * 60 = 30600 seconds, passed
    // on as 30600000 milliseconds since midnight.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
    if (!time.isValid())
        return std::nullopt;
    return Value::dateTime(DateTime::fromParts(Date(date), time.msecsSinceStartOfDay()));
}

class Lexer {
public:
    explicit Lexer(const QString &text) : s_(text) {}

    // The loop ends because End and Error are the only tokens of length 0; every other one moves
    // the position forward.
    std::vector<Token> run()
    {
        std::vector<Token> out;
        for (;;) {
            Token t = next();
            const bool stop = t.kind == TokenKind::End || t.kind == TokenKind::Error;
            out.push_back(std::move(t));
            if (stop)
                return out;
        }
    }

private:
    // Past the end this gives a null character, which is no letter, digit or operator, so
    // lookahead needs no bounds check.
    QChar at(qsizetype i) const { return i < s_.size() ? s_[i] : QChar(); }

    Token make(TokenKind kind, qsizetype start, qsizetype length)
    {
        Token t;
        t.kind = kind;
        t.pos = int(start) + 1;
        t.length = int(length);
        // This is what consumes the text: the next read starts right after this token. `start` is
        // 0-based, while `pos` above is 1-based.
        i_ = start + length;
        return t;
    }

    Token error(qsizetype start, const QString &reason)
    {
        Token t = make(TokenKind::Error, start, 0);
        t.text = reason;
        return t;
    }

    // .T. .F. .Y. .N. .NULL. .AND. .OR. .NOT. at i_.
    std::optional<Token> dottedWord()
    {
        // Nothing is consumed on failure, so next() can read the same dot as a plain Dot, as in
        // alias.field.
        qsizetype j = i_ + 1;
        while (j < s_.size() && s_[j].isLetter())
            ++j;
        if (at(j) != u'.' || j == i_ + 1)
            return std::nullopt;
        const QString word = s_.mid(i_ + 1, j - i_ - 1).toUpper();
        const qsizetype length = j - i_ + 1;
        auto logical = [&](bool b) {
            Token t = make(TokenKind::Logical, i_, length);
            t.value = Value::logical(b);
            return t;
        };
        if (word == u"T" || word == u"Y")
            return logical(true);
        if (word == u"F" || word == u"N")
            return logical(false);
        if (word == u"NULL")
            return make(TokenKind::Null, i_, length);
        if (word == u"AND")
            return make(TokenKind::And, i_, length);
        if (word == u"OR")
            return make(TokenKind::Or, i_, length);
        if (word == u"NOT")
            return make(TokenKind::Not, i_, length);
        return std::nullopt;
    }

    Token number()
    {
        const qsizetype start = i_;
        qsizetype j = i_;
        while (at(j).isDigit())
            ++j;
        // A dot followed by a letter is left alone, so 5.AND. splits into 5 and AND, while 5. and
        // 5.25 are each one number.
        if (at(j) == u'.' && !at(j + 1).isLetter()) {
            ++j;
            while (at(j).isDigit())
                ++j;
        }
        bool floating = false;
        if ((at(j) == u'e' || at(j) == u'E')) {
            // `k` looks ahead and `j` follows only when a digit is found, so in 2e+ the number
            // ends after the 2.
            qsizetype k = j + 1;
            if (at(k) == u'+' || at(k) == u'-')
                ++k;
            if (at(k).isDigit()) {
                while (at(k).isDigit())
                    ++k;
                j = k;
                floating = true;
            }
        }
        Token t = make(TokenKind::Number, start, j - start);
        t.value = numberValue(s_.mid(start, j - start), floating);
        return t;
    }

    // There is no escape: the first closing character ends the text. The delimiters count in the
    // length but not in the contents, so 'abc' spans 5 characters and holds 3.
    Token quoted(QChar close, TokenKind kind, const QString &unterminated)
    {
        const qsizetype start = i_;
        const qsizetype end = s_.indexOf(close, start + 1);
        if (end < 0)
            return error(start, unterminated);
        Token t = make(kind, start, end - start + 1);
        t.text = s_.mid(start + 1, end - start - 1);
        return t;
    }

    Token next()
    {
        while (i_ < s_.size() && (s_[i_] == u' ' || s_[i_] == u'\t' || s_[i_] == u'\r' || s_[i_] == u'\n'))
            ++i_;
        if (i_ >= s_.size())
            return make(TokenKind::End, i_, 0);
        const QChar c = s_[i_];
        const QChar n = at(i_ + 1);
        if (isNameStart(c)) {
            qsizetype j = i_;
            while (j < s_.size() && isNamePart(s_[j]))
                ++j;
            const QString word = s_.mid(i_, j - i_);
            const QString upper = word.toUpper();
            // Keywords match in any letter case, so they cannot serve as bare names; the token's
            // text keeps the spelling as written.
            const TokenKind kind = upper == u"AND" ? TokenKind::And
                : upper == u"OR"                   ? TokenKind::Or
                : upper == u"NOT"                  ? TokenKind::Not
                : upper == u"NULL"                 ? TokenKind::Null
                                                   : TokenKind::Name;
            Token t = make(kind, i_, j - i_);
            t.text = word;
            return t;
        }
        // Must come before the test for a lone dot, so that .5 is read as a number.
        if (c.isDigit() || (c == u'.' && n.isDigit()))
            return number();
        if (c == u'.') {
            if (auto t = dottedWord())
                return *t;
            return make(TokenKind::Dot, i_, 1);
        }
        if (c == u'\'' || c == u'"')
            return quoted(c, TokenKind::String, QStringLiteral("lezáratlan szöveg"));
        if (c == u'[')
            return quoted(u']', TokenKind::String, QStringLiteral("lezáratlan szöveg"));
        if (c == u'{') {
            const qsizetype start = i_;
            Token t = quoted(u'}', TokenKind::Date, QStringLiteral("lezáratlan dátum"));
            if (t.kind == TokenKind::Error)
                return t;
            const auto v = dateValue(t.text);
            // quoted() has already moved past the closing brace; the error goes back to the
            // opening one and reports that position.
            if (!v)
                return error(start, QStringLiteral("érvénytelen dátum"));
            t.value = *v;
            t.text.clear();
            return t;
        }
        // The characters of a two-character operator must be adjacent: <> is one token, while < >
        // gives two.
        switch (c.unicode()) {
        case u'(': return make(TokenKind::LParen, i_, 1);
        case u')': return make(TokenKind::RParen, i_, 1);
        case u',': return make(TokenKind::Comma, i_, 1);
        case u'+': return make(TokenKind::Plus, i_, 1);
        case u'-': return make(TokenKind::Minus, i_, 1);
        case u'*': return n == u'*' ? make(TokenKind::Power, i_, 2) : make(TokenKind::Star, i_, 1);
        case u'/': return make(TokenKind::Slash, i_, 1);
        case u'^': return make(TokenKind::Power, i_, 1);
        case u'%': return make(TokenKind::Percent, i_, 1);
        case u'$': return make(TokenKind::Dollar, i_, 1);
        case u'#': return make(TokenKind::NotEqual, i_, 1);
        case u'=': return n == u'=' ? make(TokenKind::ExactEqual, i_, 2) : make(TokenKind::Equal, i_, 1);
        case u'!': return n == u'=' ? make(TokenKind::NotEqual, i_, 2) : make(TokenKind::Not, i_, 1);
        case u'<':
            if (n == u'>')
                return make(TokenKind::NotEqual, i_, 2);
            return n == u'=' ? make(TokenKind::LessEqual, i_, 2) : make(TokenKind::Less, i_, 1);
        case u'>': return n == u'=' ? make(TokenKind::GreaterEqual, i_, 2) : make(TokenKind::Greater, i_, 1);
        default: break;
        }
        return error(i_, QStringLiteral("váratlan karakter: %1").arg(c));
    }

    // Only a reference, so the text must outlive the Lexer; in tokenize() it does, as the Lexer is
    // gone when the call returns.
    const QString &s_;
    qsizetype i_ = 0;
};

}  // namespace

std::vector<Token> tokenize(const QString &text)
{
    return Lexer(text).run();
}

}  // namespace tav
