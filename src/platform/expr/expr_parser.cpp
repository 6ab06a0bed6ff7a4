/*
 * Turns expression or statement text into a tree of nodes by recursive descent. The text is split
 * into tokens up front, and each precedence level parses its operands with the next tighter one,
 * down to literals, names, calls and parentheses. A level that fails returns null after recording
 * an error, and only the first error is kept, so callers just pass the null up. A statement is
 * first tried as an assignment, then reread from the start as an expression that must be a call.
 * The finished tree is handed out only if no error was recorded.
 */
#include "platform/expr/expr_parser.h"

#include "platform/expr/expr_lexer.h"

namespace tav {

QString ExprError::message() const
{
    // The reason goes in last, so a percent sign in quoted user text is not taken for a
    // placeholder.
    return QStringLiteral("Szintaktikai hiba a(z) %1. pozíción: %2").arg(position).arg(reason);
}

namespace expr {

namespace {

// Limits that keep evaluation and destruction of the tree off the end of the stack.
constexpr int kMaxNesting = 100;
// Needed besides the nesting limit: 1+1+1+... is parsed in a loop without nesting, yet each
// operator makes the tree one level deeper.
constexpr int kMaxDepth = 200;
// Dictionary expressions and filters are short; longer text is refused before
// it is split into tokens.
constexpr qsizetype kMaxLength = 65'535;

// Precedence, loosest first: OR, AND, NOT, comparisons, + -, %, * /, sign, ^.
class Parser {
public:
    // The text and the registry are held by reference and must outlive the parser.
    Parser(const QString &text, const FunctionRegistry &registry)
        : text_(text), tokens_(tokenize(text)), registry_(registry)
    {
    }

    ParseResult expression()
    {
        NodePtr root = parseOr();
        // The whole text must be used up: in "1 2" the 2 is reported as unexpected.
        if (root && !at(TokenKind::End))
            unexpected();
        return finish(std::move(root));
    }

    ParseResult statement()
    {
        NodePtr root = parseAssignment();
        // Null without an error means that the line is not an assignment. With an error it was
        // one, but a bad one, and rereading it as an expression would be pointless.
        if (!root && !failed()) {
            pos_ = 0;
            root = parseOr();
            if (root && !at(TokenKind::End))
                unexpected();
            else if (root && !root->isCall())
                fail(tokens_.front().pos, QStringLiteral("nem utasítás: értékadás vagy hívás kell"));
        }
        return finish(std::move(root));
    }

private:
    // Counts a level for as long as it is in scope, so early returns cannot leave the count too
    // high.
    struct Nesting {
        explicit Nesting(Parser &p) : p_(p) { ++p_.nesting_; }
        ~Nesting() { --p_.nesting_; }
        Parser &p_;
    };

    // A tree may exist even though an error was recorded, as with trailing tokens; it is dropped
    // here so that callers get either a root or an error.
    ParseResult finish(NodePtr root)
    {
        ParseResult r;
        r.error = error_;
        if (!failed()) {
            r.root = std::move(root);
            r.resultSlots = resultSlots_;
        }
        return r;
    }

    // Reading past the end repeats the last token, so lookahead needs no bounds checks. There must
    // be at least one token for this to work.
    const Token &peek(std::size_t ahead = 0) const { return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)]; }
    bool at(TokenKind kind) const { return peek().kind == kind; }
    // The position may run past the end, which the clamp here and in peek() absorbs. The reference
    // stays valid because the token list does not change after construction.
    const Token &take() { return tokens_[std::min(pos_++, tokens_.size() - 1)]; }
    // Position 0 means no error, which works because token positions count from 1. An error
    // recorded at 0 would go unnoticed.
    bool failed() const { return error_.position != 0; }

    std::nullptr_t fail(int pos, const QString &reason)
    {
        // The first error is nearest to the cause; later ones arise while the callers unwind. The
        // null return lets a parse method fail and leave in one statement.
        if (!failed())
            error_ = ExprError{pos, reason};
        return nullptr;
    }

    std::nullptr_t unexpected()
    {
        const Token &t = peek();
        // An Error token carries the lexer's message in its text, which says more than
        // "unexpected" would.
        if (t.kind == TokenKind::Error)
            return fail(t.pos, t.text);
        if (t.kind == TokenKind::End)
            return fail(t.pos, QStringLiteral("váratlan vége a kifejezésnek"));
        return fail(t.pos, QStringLiteral("váratlan elem: %1").arg(text_.mid(t.pos - 1, t.length)));
    }

    bool expect(TokenKind kind, const QString &what)
    {
        if (at(kind)) {
            ++pos_;
            return true;
        }
        // A broken token or the end of the text is reported as such, rather than as a missing
        // bracket.
        if (at(TokenKind::Error) || at(TokenKind::End))
            unexpected();
        else
            fail(peek().pos, QStringLiteral("hiányzó %1").arg(what));
        return false;
    }

    // Runs as operators and calls are built, so growth stops at the first node over the limit;
    // that node is freed with everything below it.
    NodePtr checked(NodePtr node)
    {
        if (node && node->depth() > kMaxDepth)
            return fail(node->pos(), QStringLiteral("túl összetett kifejezés"));
        return node;
    }

    template <class Next>
    NodePtr binaryLevel(Next next, std::initializer_list<std::pair<TokenKind, BinaryOp>> ops)
    {
        NodePtr left = (this->*next)();
        // The loop makes operators group from the left: 10 - 4 - 3 becomes (10 - 4) - 3. The node
        // takes the operator's position, not that of its left operand.
        while (left) {
            const auto it = std::find_if(ops.begin(), ops.end(), [&](const auto &o) { return at(o.first); });
            if (it == ops.end())
                break;
            const int pos = take().pos;
            NodePtr right = (this->*next)();
            if (!right)
                return nullptr;
            left = checked(std::make_unique<BinaryNode>(pos, it->second, std::move(left), std::move(right)));
        }
        return left;
    }

    // The loosest level, and therefore also the entry for parentheses, arguments and assigned
    // values. AND binds tighter, so a OR b AND c is a OR (b AND c).
    NodePtr parseOr() { return logicalLevel(TokenKind::Or, &Parser::parseAnd, false); }
    NodePtr parseAnd() { return logicalLevel(TokenKind::And, &Parser::parseNot, true); }

    // The same left-grouping loop as binaryLevel, for nodes that take an AND/OR flag in place of a
    // BinaryOp.
    NodePtr logicalLevel(TokenKind kind, NodePtr (Parser::*next)(), bool isAnd)
    {
        NodePtr left = (this->*next)();
        while (left && at(kind)) {
            const int pos = take().pos;
            NodePtr right = (this->*next)();
            if (!right)
                return nullptr;
            left = checked(std::make_unique<LogicalNode>(pos, isAnd, std::move(left), std::move(right)));
        }
        return left;
    }

    NodePtr parseNot()
    {
        // NOT covers a whole comparison: NOT a = b means NOT (a = b). Tighter levels do not come
        // back here, so 1 + NOT a is an error unless NOT is in parentheses.
        if (!at(TokenKind::Not))
            return parseComparison();
        // The guard must exist before the test, since the count includes this level. Signs,
        // parentheses and argument lists share the counter, so mixing them does not extend the
        // limit.
        Nesting guard(*this);
        if (nesting_ > kMaxNesting)
            return fail(peek().pos, QStringLiteral("túl mély beágyazás"));
        const int pos = take().pos;
        NodePtr operand = parseNot();
        return operand ? checked(std::make_unique<UnaryNode>(pos, UnaryOp::Not, std::move(operand))) : nullptr;
    }

    NodePtr parseComparison()
    {
        // Comparisons chain from the left as well: 1 < 2 < 3 parses as (1 < 2) < 3, a logical
        // against a number, which binary() rejects as a type mismatch.
        return binaryLevel(&Parser::parseAdditive,
                           {{TokenKind::Equal, BinaryOp::Equal},
                            {TokenKind::ExactEqual, BinaryOp::ExactEqual},
                            {TokenKind::NotEqual, BinaryOp::NotEqual},
                            {TokenKind::Less, BinaryOp::Less},
                            {TokenKind::Greater, BinaryOp::Greater},
                            {TokenKind::LessEqual, BinaryOp::LessEqual},
                            {TokenKind::GreaterEqual, BinaryOp::GreaterEqual},
                            {TokenKind::Dollar, BinaryOp::Contains}});
    }

    NodePtr parseAdditive()
    {
        return binaryLevel(&Parser::parseModulo, {{TokenKind::Plus, BinaryOp::Add}, {TokenKind::Minus, BinaryOp::Subtract}});
    }

    // Unlike in C, % is looser than * and /: 10 % 3 * 2 is 10 % 6, or 4.
    NodePtr parseModulo() { return binaryLevel(&Parser::parseMultiplicative, {{TokenKind::Percent, BinaryOp::Modulo}}); }

    NodePtr parseMultiplicative()
    {
        return binaryLevel(&Parser::parseSigned, {{TokenKind::Star, BinaryOp::Multiply}, {TokenKind::Slash, BinaryOp::Divide}});
    }

    // A sign applies to a whole power: -2^2 is -4.
    NodePtr parseSigned()
    {
        if (!at(TokenKind::Minus) && !at(TokenKind::Plus))
            return parsePower();
        // Coming back to this level allows repeated signs such as - -2.
        return signed_(&Parser::parseSigned);
    }

    // The operand level decides how far the sign reaches: parseSigned takes in a whole power,
    // parseExponent a single exponent.
    NodePtr signed_(NodePtr (Parser::*operand)())
    {
        Nesting guard(*this);
        if (nesting_ > kMaxNesting)
            return fail(peek().pos, QStringLiteral("túl mély beágyazás"));
        const Token &sign = take();
        const UnaryOp op = sign.kind == TokenKind::Minus ? UnaryOp::Negate : UnaryOp::Plus;
        NodePtr value = (this->*operand)();
        return value ? checked(std::make_unique<UnaryNode>(sign.pos, op, std::move(value))) : nullptr;
    }

    // Powers group from the left: 2^3^2 is 64. The exponent may carry a sign.
    NodePtr parsePower() { return binaryLevel(&Parser::parseExponent, {{TokenKind::Power, BinaryOp::Power}}); }

    NodePtr parseExponent()
    {
        // The sign belongs to this exponent alone, so 2^-1^2 is (2^-1)^2, or 0.25. A leading sign
        // of the base has already been taken by parseSigned.
        if (at(TokenKind::Minus) || at(TokenKind::Plus))
            return signed_(&Parser::parseExponent);
        return parsePrimary();
    }

    NodePtr parsePrimary()
    {
        const Token &t = peek();
        switch (t.kind) {
        case TokenKind::Number:
        case TokenKind::Date:
        case TokenKind::Logical:
            ++pos_;
            return std::make_unique<LiteralNode>(t.pos, t.value);
        case TokenKind::String:
            ++pos_;
            return std::make_unique<LiteralNode>(t.pos, Value::character(t.text));
        case TokenKind::Null:
            ++pos_;
            return std::make_unique<LiteralNode>(t.pos, Value());
        case TokenKind::LParen: {
            // Parentheses add no node to the tree, so only this count limits a run like ((((1)))).
            Nesting guard(*this);
            if (nesting_ > kMaxNesting)
                return fail(t.pos, QStringLiteral("túl mély beágyazás"));
            ++pos_;
            NodePtr inner = parseOr();
            if (!inner || !expect(TokenKind::RParen, QStringLiteral("')'")))
                return nullptr;
            return inner;
        }
        case TokenKind::Name:
            // One token of lookahead separates a function call from a name. A method call such as
            // This.m(args) has a dot there and is handled by parseNameChain.
            if (peek(1).kind == TokenKind::LParen)
                return parseCall();
            return parseNameChain(true);
        default: return unexpected();
        }
    }

    bool parseArguments(std::vector<NodePtr> &args)
    {
        Nesting guard(*this);
        if (nesting_ > kMaxNesting) {
            fail(peek().pos, QStringLiteral("túl mély beágyazás"));
            return false;
        }
        if (!expect(TokenKind::LParen, QStringLiteral("'('")))
            return false;
        // An empty list is accepted only right after the opening bracket. In f(1,) the comma calls
        // for another expression and the bracket is reported as unexpected.
        if (at(TokenKind::RParen)) {
            ++pos_;
            return true;
        }
        for (;;) {
            NodePtr arg = parseOr();
            if (!arg)
                return false;
            args.push_back(std::move(arg));
            if (at(TokenKind::Comma)) {
                ++pos_;
                continue;
            }
            return expect(TokenKind::RParen, QStringLiteral("')' vagy ','"));
        }
    }

    NodePtr parseCall()
    {
        const Token &name = take();
        std::vector<NodePtr> args;
        if (!parseArguments(args))
            return nullptr;
        const QString upper = name.text.toUpper();
        // Handled before the registry is asked, so a registered function of this name would not be
        // reached. It gets a node of its own and takes no result slot.
        if (foldName(name.text) == u"iif") {
            if (args.size() != 3)
                return fail(name.pos, QStringLiteral("hibás argumentumszám: IIF"));
            return checked(std::make_unique<IifNode>(name.pos, std::move(args[0]), std::move(args[1]), std::move(args[2])));
        }
        auto function = registry_.find(name.text);
        if (!function)
            return fail(name.pos, QStringLiteral("ismeretlen függvény: %1").arg(upper));
        const int count = int(args.size());
        // kAnyArgs removes the upper bound only; the minimum still applies.
        if (count < function->minArgs || (function->maxArgs != FunctionEntry::kAnyArgs && count > function->maxArgs))
            return fail(name.pos, QStringLiteral("hibás argumentumszám: %1").arg(upper));
        // The arguments are parsed by now, so inner calls have the lower slots: in F(G(1)), G gets
        // 0, F gets 1, and the tree reports 2 slots.
        return checked(std::make_unique<CallNode>(name.pos, resultSlots_++, std::move(function), std::move(args)));
    }

    // name, m.name, alias.name, ThisForm.a.b, This.m(args)
    NodePtr parseNameChain(bool allowCall)
    {
        // Not redundant: the targets of STORE come here without a prior check, and so does
        // whatever follows a comma in their list.
        if (!at(TokenKind::Name))
            return unexpected();
        const int pos = peek().pos;
        QStringList parts{foldName(take().text)};
        while (at(TokenKind::Dot)) {
            ++pos_;
            if (!at(TokenKind::Name))
                return unexpected();
            parts.append(foldName(take().text));
        }
        // Assignment targets pass false, so a bracket after them is left for the caller to reject.
        const bool call = allowCall && at(TokenKind::LParen);
        std::vector<NodePtr> args;
        if (call && !parseArguments(args))
            return nullptr;
        const QString &root = parts.front();
        if (root == u"thisform" || root == u"this") {
            if (parts.size() == 1)
                return fail(pos, QStringLiteral("az objektum maga nem érték: %1").arg(root));
            const ObjectRoot which = root == u"this" ? ObjectRoot::This : ObjectRoot::ThisForm;
            // The root is dropped from the path because `which` already says it; ThisForm.a.b
            // passes on a and b.
            return checked(std::make_unique<ObjectNode>(pos, which, parts.mid(1), call, std::move(args)));
        }
        if (call)
            return fail(pos, QStringLiteral("csak objektum metódusa hívható így: %1").arg(parts.join(u'.')));
        // Tested before the prefix, so a lone m is an ordinary name and only m.x means a variable.
        if (parts.size() == 1)
            return std::make_unique<NameNode>(pos, root);
        if (parts.size() > 2)
            return fail(pos, QStringLiteral("érvénytelen név: %1").arg(parts.join(u'.')));
        if (root == u"m")
            return std::make_unique<VariableNode>(pos, parts[1]);
        return std::make_unique<FieldNode>(pos, root, parts[1]);
    }

    // name = expr, or STORE expr TO a, b; nullptr (without an error) when the
    // line is not an assignment.
    NodePtr parseAssignment()
    {
        const Token &first = peek();
        // STORE is not a reserved word: before =, a dot or an opening bracket it is an ordinary
        // name, so store = 1 assigns to a variable called store.
        if (first.kind == TokenKind::Name && foldName(first.text) == u"store" && peek(1).kind != TokenKind::Equal
            && peek(1).kind != TokenKind::Dot && peek(1).kind != TokenKind::LParen) {
            ++pos_;
            NodePtr value = parseOr();
            if (!value)
                return nullptr;
            // TO is an ordinary name as well. The value ends in front of it because a name cannot
            // directly follow a complete operand.
            if (!at(TokenKind::Name) || foldName(peek().text) != u"to")
                return fail(peek().pos, QStringLiteral("hiányzó TO"));
            ++pos_;
            std::vector<NodePtr> targets;
            // The loop condition itself steps over the comma, so after a trailing comma
            // parseNameChain reports the missing name.
            do {
                NodePtr target = parseNameChain(false);
                if (!target)
                    return nullptr;
                targets.push_back(std::move(target));
            } while (at(TokenKind::Comma) && (++pos_, true));
            if (!at(TokenKind::End))
                return unexpected();
            return std::make_unique<AssignNode>(first.pos, std::move(targets), std::move(value));
        }
        // Looks ahead over name.name... without moving pos_, so that a line which proves not to be
        // an assignment is left untouched. The direct indexing relies on the last token being
        // neither a name nor a dot.
        std::size_t end = pos_;
        if (peek().kind != TokenKind::Name)
            return nullptr;
        ++end;
        while (tokens_[end].kind == TokenKind::Dot && tokens_[end + 1].kind == TokenKind::Name)
            end += 2;
        if (tokens_[end].kind != TokenKind::Equal)
            return nullptr;
        NodePtr target = parseNameChain(false);
        if (!target)
            return nullptr;
        const int pos = take().pos;  // '='
        // Only the first = assigns; later ones compare. x = 1 = 2 stores the result of 1 = 2.
        NodePtr value = parseOr();
        if (!value)
            return nullptr;
        if (!at(TokenKind::End))
            return unexpected();
        // Filled by push_back because an initializer list would have to copy the node, and a
        // unique_ptr cannot be copied.
        std::vector<NodePtr> targets;
        targets.push_back(std::move(target));
        return std::make_unique<AssignNode>(pos, std::move(targets), std::move(value));
    }

    const QString &text_;
    std::vector<Token> tokens_;
    const FunctionRegistry &registry_;
    std::size_t pos_ = 0;
    int nesting_ = 0;
    // The next free slot for a call, and so in the end the number of slots the result reports.
    int resultSlots_ = 0;
    ExprError error_;
};

}  // namespace

ParseResult parseExpression(const QString &text, const FunctionRegistry &registry)
{
    // Position 1 rather than 0, because 0 would read as no error.
    if (text.size() > kMaxLength)
        return ParseResult{nullptr, ExprError{1, QStringLiteral("túl hosszú kifejezés")}};
    return Parser(text, registry).expression();
}

ParseResult parseStatement(const QString &text, const FunctionRegistry &registry)
{
    if (text.size() > kMaxLength)
        return ParseResult{nullptr, ExprError{1, QStringLiteral("túl hosszú kifejezés")}};
    // Each call gets a fresh parser, so no position, count or error carries over from an earlier
    // text.
    return Parser(text, registry).statement();
}

}  // namespace expr
}  // namespace tav
