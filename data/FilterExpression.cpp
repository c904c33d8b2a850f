/*
 * Compiles a client-side filter text into a tree, ties it to the columns of a fetched table, and
 * evaluates it to one byte per row (1 kept, 0 dropped). Parsing is recursive descent: or over and,
 * and over not, not over comparisons, with limits on depth. bind must run against the table before
 * evaluate; it turns field names into column indices, folds literal-only parts into constants and
 * picks each comparison's domain from the column types. evaluate computes a mask for whole columns
 * at each node and combines them. A null cell makes every comparison and like false.
 */
#include "data/FilterExpression.h"

#include <QDateTime>
#include <QLocale>
#include <string_view>

#include "data/ColumnStore.h"
#include "data/DbError.h"

namespace filter {

// Types that Node holds; local to this file.
namespace impl {

enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

// Used when a literal stands left of a field: "0 < count" is turned into "count > 0".
Op mirrored(Op op) {
    switch (op) {
        case Op::Lt:
            return Op::Gt;
        case Op::Gt:
            return Op::Lt;
        case Op::Le:
            return Op::Ge;
        case Op::Ge:
            return Op::Le;
        default:
            return op;
    }
}

template <typename T>
int threeWay(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool holds(Op op, int c) {
    switch (op) {
        case Op::Eq:
            return c == 0;
        case Op::Ne:
            return c != 0;
        case Op::Lt:
            return c < 0;
        case Op::Gt:
            return c > 0;
        case Op::Le:
            return c <= 0;
        case Op::Ge:
            return c >= 0;
    }
    return false;
}

// The whole filter text goes into the message; the function never returns.
[[noreturn]] void syntaxError(const QString& text, const QString& what) {
    throw DbError(QStringLiteral("Ошибка в условии фильтра «%1»: %2").arg(text, what),
                  QStringLiteral("42601"));
}

// Numbers typed into filters and flags stored as text: '.' or ',' as the point, true/false.
bool parseNumber(QStringView s, double& v) {
    // The comma is tried only after the C-locale parse fails, so "12,5" gives 12.5. "true" and
    // "false" are matched in any case.
    s = s.trimmed();
    if (s.isEmpty()) return false;
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return v = 1, true;
    if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return v = 0, true;
    bool ok = false;
    v = QLocale::c().toDouble(s, &ok);
    if (!ok && s.contains(QLatin1Char(',')))
        v = QLocale::c().toDouble(s.toString().replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    return ok;
}

// A date or a timestamp as milliseconds on the scale of StoredColumn::dateTimeKey.
bool parseDateKey(const QString& s, qint64& key) {
    // Date-only formats are tried first, and a plain date gives the key of its midnight. So "d <=
    // 'date'" on a timestamp column keeps only that midnight of the last day, while "d >= 'date'"
    // keeps the whole first day.
    static const char* const dateFormats[] = {"dd.MM.yyyy", "yyyy-MM-dd", "d.M.yyyy"};
    static const char* const timeFormats[] = {"dd.MM.yyyy hh:mm:ss", "yyyy-MM-dd hh:mm:ss",
                                              "dd.MM.yyyy hh:mm", "yyyy-MM-dd hh:mm",
                                              "yyyy-MM-ddThh:mm:ss"};
    const QString t = s.trimmed();
    for (const char* f : dateFormats) {
        const QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid()) return key = d.toJulianDay() * StoredColumn::kDayMs, true;
    }
    for (const char* f : timeFormats) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid())
            return key = dt.date().toJulianDay() * StoredColumn::kDayMs +
                         dt.time().msecsSinceStartOfDay(),
                   true;
    }
    return false;
}

// A like pattern, folded, cut at its wildcards.
struct Pattern {
    // The literal pieces between wildcards, already folded. Empty pieces such as those from "%%"
    // are dropped.
    std::vector<std::u16string> segments;
    // False when the pattern begins with a wildcard, so the first piece may start anywhere in the
    // cell.
    bool anchoredStart = true;
    bool anchoredEnd = true;

    void compile(const QString& pattern) {
        // Folding once here lets matches compare directly with cells folded by the same foldCase.
        const QString folded = foldCase(pattern);
        segments.clear();
        std::u16string current;
        for (QChar ch : folded) {
            if (ch == QLatin1Char('%') || ch == QLatin1Char('*')) {
                if (!current.empty()) segments.push_back(std::move(current));
                current.clear();
            } else {
                current.push_back(ch.unicode());
            }
        }
        if (!current.empty()) segments.push_back(std::move(current));
        anchoredStart =
            !(folded.startsWith(QLatin1Char('%')) || folded.startsWith(QLatin1Char('*')));
        anchoredEnd = !(folded.endsWith(QLatin1Char('%')) || folded.endsWith(QLatin1Char('*')));
    }

    bool matches(std::u16string_view s) const {
        // With no literal pieces, '' matches only an empty cell and a pattern made only of
        // wildcards matches every cell.
        if (segments.empty()) return (anchoredStart && anchoredEnd) ? s.empty() : true;
        size_t first = 0, last = segments.size();
        size_t pos = 0, limit = s.size();
        // Fixes the prefix, then the suffix, then finds each middle piece at its leftmost place
        // between them. For "a%b%c" on "axbyc": "a" takes position 0, "c" sets the limit to 4, and
        // "b" is found inside "xby", leaving pos at 3.
        if (anchoredStart) {
            const std::u16string& seg = segments.front();
            // A single piece anchored at both ends is a test of plain equality.
            if (segments.size() == 1 && anchoredEnd) return s == seg;
            if (s.substr(0, seg.size()) != seg) return false;
            pos = seg.size();
            first = 1;
        }
        if (anchoredEnd) {
            const std::u16string& seg = segments.back();
            // The suffix must start at or after the end of the prefix, so the two cannot overlap:
            // "ab%ba" does not match "aba".
            if (s.size() < pos + seg.size()) return false;
            if (s.substr(s.size() - seg.size()) != seg) return false;
            limit = s.size() - seg.size();
            --last;
        }
        // Taking each piece at its leftmost position is enough, since later pieces only need to
        // lie after earlier ones.
        for (size_t i = first; i < last; ++i) {
            const std::u16string& seg = segments[i];
            if (limit < pos + seg.size()) return false;
            const size_t at = s.substr(pos, limit - pos).find(seg);
            if (at == std::u16string_view::npos) return false;
            pos += at + seg.size();
        }
        return true;
    }
};

struct Operand {
    enum Kind { Field, Text, Number, Null } kind = Null;
    QString text;  // field name or text value
    double number = 0;
    // Set when the literal parsed as a whole qint64. This lets an Integer column compare exactly
    // rather than through a double.
    bool integral = false;
    qint64 integer = 0;
    // Filled in by bind; it stays -1 for literals.
    int column = -1;  // bound field
};

}  // namespace impl

using namespace impl;

struct Node {
    enum Kind { And, Or, Not, Compare, Like, IsNull, Constant } kind = Constant;
    std::unique_ptr<Node> left, right;
    Op op = Op::Eq;
    Operand a, b;
    // Turns is null into is not null, and like into not like.
    bool negate = false;
    // The answer of a Constant node, the same for every row.
    bool constant = false;
    Pattern pattern;
    // Set by bind: how a comparison is carried out.
    enum Domain { NumberDomain, IntegerDomain, TextDomain, DateDomain } domain = NumberDomain;
    double literalNumber = 0;
    qint64 literalKey = 0;  // integer or date key
    // The text literal folded once at bind time, so each row costs only a comparison of folded
    // text.
    QString literalFolded;
};

namespace {

// --- Parsing ----------------------------------------------------------------------------------

struct Token {
    enum Kind { End, Ident, String, Number, Operator, LParen, RParen, Minus } kind = End;
    QString text;
};

class Parser {
public:
    // The first token is read at once, so m_tok always holds the token that has not yet been
    // consumed.
    explicit Parser(const QString& text) : m_text(text) { advance(); }

    // Anything left after a complete or-expression is an error, for example the trailing 6 in
    // "id=5 6".
    std::unique_ptr<Node> parseAll() {
        auto node = orExpr();
        if (m_tok.kind != Token::End)
            syntaxError(m_text, QStringLiteral("лишний текст «%1»").arg(m_tok.text));
        return node;
    }

private:
    // Keywords are identifier tokens matched in any case: "AND", "And" and "and" are the same
    // keyword.
    bool isKeyword(const char* word) const {
        return m_tok.kind == Token::Ident &&
               m_tok.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    // The parser and every walk over the tree recurse once per level: a text nested deeper
    // than any filter of the windows (a paste of thousands of brackets) would overflow the
    // stack. Brackets and "not" count as levels; so does each link of an and/or chain, which
    // makes a tree as deep as it is long, so the links of the whole text are counted.
    static constexpr int kMaxNesting = 200;
    static constexpr int kMaxChain = 1000;

    void tooDeep() const {
        // The message shows at most the first 60 characters of the text.
        const QString shown = m_text.size() > 60 ? m_text.left(60) + QStringLiteral("…") : m_text;
        throw DbError(QStringLiteral("Условие фильтра «%1» слишком сложное: больше %2 вложенных "
                                     "скобок или больше %3 связок and/or")
                          .arg(shown)
                          .arg(kMaxNesting)
                          .arg(kMaxChain),
                      QStringLiteral("54001"));
    }

    // Left-associative: "a or b or c" becomes ((a or b) or c). Each operand is an and-chain, which
    // is what makes and bind tighter.
    std::unique_ptr<Node> orExpr() {
        auto left = andExpr();
        while (isKeyword("or")) {
            if (++m_links > kMaxChain) tooDeep();
            advance();
            auto node = std::make_unique<Node>();
            node->kind = Node::Or;
            node->left = std::move(left);
            node->right = andExpr();
            left = std::move(node);
        }
        return left;
    }

    std::unique_ptr<Node> andExpr() {
        auto left = notExpr();
        while (isKeyword("and")) {
            if (++m_links > kMaxChain) tooDeep();
            advance();
            auto node = std::make_unique<Node>();
            node->kind = Node::And;
            node->left = std::move(left);
            node->right = notExpr();
            left = std::move(node);
        }
        return left;
    }

    // A leading not covers only the next not-expression: "not a=1 and b=2" is (not a=1) and b=2.
    std::unique_ptr<Node> notExpr() {
        if (isKeyword("not")) {
            advance();
            // The guard lives until the return, so it counts this level while the inner text is
            // parsed. It releases the level afterwards, and also when a throw unwinds the stack.
            Level level(*this);
            auto node = std::make_unique<Node>();
            node->kind = Node::Not;
            node->left = notExpr();
            return node;
        }
        if (m_tok.kind == Token::LParen) {
            advance();
            Level level(*this);
            auto inner = orExpr();
            if (m_tok.kind != Token::RParen)
                syntaxError(m_text, QStringLiteral("нет закрывающей скобки"));
            advance();
            // A bracket leaves no node of its own; the inner tree is returned as it is.
            return inner;
        }
        return comparison();
    }

    struct Level {
        Parser& parser;
        explicit Level(Parser& p) : parser(p) {
            if (++parser.m_nesting > kMaxNesting) parser.tooDeep();
        }
        ~Level() { --parser.m_nesting; }
    };

    // After the first operand the parser expects one of three forms: is [not] null, [not] like
    // followed by a quoted text, or an operator followed by a second operand.
    std::unique_ptr<Node> comparison() {
        auto node = std::make_unique<Node>();
        node->a = operand();
        if (isKeyword("is")) {
            advance();
            node->kind = Node::IsNull;
            if (isKeyword("not")) {
                node->negate = true;
                advance();
            }
            if (!isKeyword("null")) syntaxError(m_text, QStringLiteral("после is ожидается null"));
            advance();
            return node;
        }
        // This not is the "x not like" form; a not in front of a comparison has already been taken
        // by notExpr.
        if (isKeyword("not") || isKeyword("like")) {
            if (isKeyword("not")) {
                node->negate = true;
                advance();
                if (!isKeyword("like"))
                    syntaxError(m_text, QStringLiteral("после not ожидается like"));
            }
            advance();
            node->kind = Node::Like;
            node->b = operand();
            if (node->b.kind != Operand::Text)
                syntaxError(m_text, QStringLiteral("после like ожидается текст в кавычках"));
            return node;
        }
        if (m_tok.kind != Token::Operator)
            syntaxError(m_text,
                        m_tok.kind == Token::End
                            ? QStringLiteral("условие не закончено")
                            : QStringLiteral("ожидается сравнение, а не «%1»").arg(m_tok.text));
        const QString op = m_tok.text;
        // "<>" and "!=" both reach the final Ne case; advance has already turned "==" into "=".
        node->op = op == QLatin1String("=")    ? Op::Eq
                   : op == QLatin1String("<")  ? Op::Lt
                   : op == QLatin1String(">")  ? Op::Gt
                   : op == QLatin1String("<=") ? Op::Le
                   : op == QLatin1String(">=") ? Op::Ge
                                               : Op::Ne;
        advance();
        node->kind = Node::Compare;
        node->b = operand();
        // When a literal stands left of a field, the two are swapped and the operator mirrored, so
        // bind can treat the field as coming first. Two fields, or two literals, stay as written.
        if (node->a.kind != Operand::Field && node->b.kind == Operand::Field) {
            std::swap(node->a, node->b);
            node->op = mirrored(node->op);
        }
        return node;
    }

    Operand operand() {
        Operand o;
        bool negative = false;
        // A minus is accepted only in front of a number and is joined to its digits, so "-5"
        // becomes the integer -5.
        if (m_tok.kind == Token::Minus) {
            negative = true;
            advance();
            if (m_tok.kind != Token::Number)
                syntaxError(m_text, QStringLiteral("после минуса ожидается число"));
        }
        switch (m_tok.kind) {
            case Token::Number: {
                const QString digits = negative ? QLatin1Char('-') + m_tok.text : m_tok.text;
                o.kind = Operand::Number;
                bool ok = false;
                // Whole numbers are read as qint64 first. "1.5" fails that and is read as a
                // C-locale double, while "1.2.3" fails both and is refused.
                o.integer = digits.toLongLong(&ok);
                o.integral = ok;
                o.number = ok ? double(o.integer) : QLocale::c().toDouble(digits, &ok);
                if (!ok) syntaxError(m_text, QStringLiteral("неверное число «%1»").arg(digits));
                break;
            }
            case Token::String:
                o.kind = Operand::Text;
                o.text = m_tok.text;
                break;
            case Token::Ident:
                if (isKeyword("null")) {
                    o.kind = Operand::Null;
                } else if (isKeyword("true") || isKeyword("false")) {
                    o.kind = Operand::Number;
                    o.integral = true;
                    o.integer = isKeyword("true") ? 1 : 0;
                    o.number = double(o.integer);
                } else if (isKeyword("and") || isKeyword("or") || isKeyword("not") ||
                           isKeyword("like") || isKeyword("is")) {
                    syntaxError(
                        m_text,
                        QStringLiteral("ожидается поле или значение, а не «%1»").arg(m_tok.text));
                } else {
                    o.kind = Operand::Field;
                    o.text = m_tok.text;
                }
                break;
            case Token::End:
                syntaxError(m_text, QStringLiteral("условие не закончено"));
            default:
                syntaxError(
                    m_text,
                    QStringLiteral("ожидается поле или значение, а не «%1»").arg(m_tok.text));
        }
        // Every branch that gets this far consumes the operand's token; the error branches never
        // return.
        advance();
        return o;
    }

    // Skips blanks and reads one token; at the end of the text it leaves an End token.
    void advance() {
        const qsizetype n = m_text.size();
        while (m_pos < n && m_text.at(m_pos).isSpace()) ++m_pos;
        m_tok = Token();
        if (m_pos >= n) return;
        const QChar c = m_text.at(m_pos);
        const qsizetype start = m_pos;
        // A doubled quote inside quoted text stands for one quote, and the outer quotes are
        // dropped, so 'a''b' yields a'b.
        if (c == QLatin1Char('\'')) {
            QString value;
            ++m_pos;
            for (;;) {
                if (m_pos >= n) syntaxError(m_text, QStringLiteral("не закрыта кавычка"));
                const QChar ch = m_text.at(m_pos++);
                if (ch == QLatin1Char('\'')) {
                    if (m_pos < n && m_text.at(m_pos) == QLatin1Char('\'')) {
                        value += QLatin1Char('\'');
                        ++m_pos;
                        continue;
                    }
                    break;
                }
                value += ch;
            }
            m_tok = {Token::String, value};
        } else if (c == QLatin1Char('[') || c == QLatin1Char('"')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
            const qsizetype end = m_text.indexOf(close, m_pos + 1);
            if (end < 0) syntaxError(m_text, QStringLiteral("не закрыто имя поля"));
            m_tok = {Token::Ident, m_text.mid(m_pos + 1, end - m_pos - 1)};
            m_pos = end + 1;
        } else if (c.isDigit() ||
                   (c == QLatin1Char('.') && m_pos + 1 < n && m_text.at(m_pos + 1).isDigit())) {
            while (m_pos < n &&
                   (m_text.at(m_pos).isDigit() || m_text.at(m_pos) == QLatin1Char('.')))
                ++m_pos;
            m_tok = {Token::Number, m_text.mid(start, m_pos - start)};
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            while (m_pos < n &&
                   (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == QLatin1Char('_')))
                ++m_pos;
            m_tok = {Token::Ident, m_text.mid(start, m_pos - start)};
        } else if (c == QLatin1Char('(')) {
            ++m_pos;
            m_tok = {Token::LParen, QStringLiteral("(")};
        } else if (c == QLatin1Char(')')) {
            ++m_pos;
            m_tok = {Token::RParen, QStringLiteral(")")};
        } else if (c == QLatin1Char('-')) {
            ++m_pos;
            m_tok = {Token::Minus, QStringLiteral("-")};
        } else if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>') ||
                   c == QLatin1Char('!')) {
            ++m_pos;
            // One extra character is taken after the first: '=', or '>' after '<'. This gives
            // "<=", ">=", "<>", "==" and "!="; a lone '!' is refused below.
            if (m_pos < n && (m_text.at(m_pos) == QLatin1Char('=') ||
                              (c == QLatin1Char('<') && m_text.at(m_pos) == QLatin1Char('>'))))
                ++m_pos;
            QString op = m_text.mid(start, m_pos - start);
            if (op == QLatin1String("!"))
                syntaxError(m_text, QStringLiteral("неизвестный знак «!»"));
            if (op == QLatin1String("==")) op = QStringLiteral("=");
            m_tok = {Token::Operator, op};
        } else {
            syntaxError(m_text, QStringLiteral("неизвестный знак «%1»").arg(c));
        }
    }

    // Held by reference, so the parser must not outlive its text, as when it is used as a
    // temporary in Expression::parse.
    const QString& m_text;
    qsizetype m_pos = 0;
    Token m_tok;
    int m_nesting = 0;  // brackets and "not" open at the current token
    int m_links = 0;    // "and"/"or" of the whole text
};

// --- Binding ----------------------------------------------------------------------------------

[[noreturn]] void bindError(const QString& what) {
    throw DbError(QStringLiteral("Ошибка в условии фильтра: %1").arg(what),
                  QStringLiteral("42703"));
}

void bindOperand(Operand& o, const ColumnTable& table) {
    if (o.kind != Operand::Field) return;
    // A single unknown field makes the whole bind fail, leaving no partly bound tree in use.
    o.column = table.indexOf(o.text);
    if (o.column < 0) bindError(QStringLiteral("нет поля «%1»").arg(o.text));
}

bool isDateLike(FieldType t) { return t == FieldType::Date || t == FieldType::DateTime; }

// The value of a literal compared with another literal, decided once.
bool constantCompare(const Node& n) {
    const Operand& a = n.a;
    const Operand& b = n.b;
    // null on either side makes the result false, even with '='. Two texts compare folded, so
    // 'A'='a' holds. A text beside a number is read as a number, and a text that cannot be read
    // gives false.
    if (a.kind == Operand::Null || b.kind == Operand::Null) return false;
    if (a.kind == Operand::Text && b.kind == Operand::Text)
        return holds(n.op, foldCase(a.text).compare(foldCase(b.text)));
    double x = a.number, y = b.number;
    if (a.kind == Operand::Text && !parseNumber(a.text, x)) return false;
    if (b.kind == Operand::Text && !parseNumber(b.text, y)) return false;
    return holds(n.op, threeWay(x, y));
}

// Rewrites the tree in place: literal-only parts become Constant, "= null" becomes IsNull, and
// each comparison with a field gets the domain that evaluate will use.
void bindNode(Node& n, const ColumnTable& table) {
    switch (n.kind) {
        case Node::And:
        case Node::Or:
            bindNode(*n.left, table);
            bindNode(*n.right, table);
            return;
        case Node::Not:
            bindNode(*n.left, table);
            return;
        case Node::Constant:
            return;
        case Node::IsNull:
            bindOperand(n.a, table);
            if (n.a.kind != Operand::Field) {
                n.kind = Node::Constant;
                // "null is null" becomes true and "5 is null" becomes false; negate flips both.
                n.constant = (n.a.kind == Operand::Null) != n.negate;
            }
            return;
        case Node::Like:
            bindOperand(n.a, table);
            n.pattern.compile(n.b.text);
            if (n.a.kind != Operand::Field) {
                // A literal on the left is matched once here. A number is matched as
                // QString::number prints it, so 5 like '5%' holds. null never matches, even under
                // not.
                const QString s =
                    foldCase(n.a.kind == Operand::Text ? n.a.text : QString::number(n.a.number));
                const bool m = n.pattern.matches(std::u16string_view(
                    reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())));
                n.kind = Node::Constant;
                n.constant = n.a.kind != Operand::Null && m != n.negate;
            }
            return;
        case Node::Compare:
            break;
    }
    bindOperand(n.a, table);
    bindOperand(n.b, table);
    if (n.a.kind != Operand::Field) {  // two literals
        n.constant = constantCompare(n);
        n.kind = Node::Constant;
        return;
    }
    if (n.b.kind == Operand::Null) {  // "= null" as "is null", "<> null" as "is not null"
        if (n.op == Op::Eq || n.op == Op::Ne) {
            n.kind = Node::IsNull;
            n.negate = n.op == Op::Ne;
        } else {
            n.kind = Node::Constant;
            n.constant = false;
        }
        return;
    }
    const StoredColumn& ca = table.columns[n.a.column];
    const FieldType ta = ca.type();
    if (n.b.kind == Operand::Field) {
        const FieldType tb = table.columns[n.b.column].type();
        // Two fields compare as text only when both are text, and as dates only when both are
        // dates. A date beside any other type is refused. Every other pair compares as numbers,
        // with text cells read as numbers row by row.
        if (ta == FieldType::Text && tb == FieldType::Text)
            n.domain = Node::TextDomain;
        else if (isDateLike(ta) && isDateLike(tb))
            n.domain = Node::DateDomain;
        else if (isDateLike(ta) || isDateLike(tb))
            bindError(QStringLiteral("дату нельзя сравнить с полем «%1»")
                          .arg(isDateLike(ta) ? n.b.text : n.a.text));
        else
            n.domain = Node::NumberDomain;
        return;
    }
    // A field and a literal.
    if (isDateLike(ta)) {
        // A date column accepts only a quoted date text. Anything else is refused at bind time
        // rather than silently filtering out every row.
        if (n.b.kind != Operand::Text || !parseDateKey(n.b.text, n.literalKey))
            bindError(QStringLiteral("поле «%1» сравнивается не с датой").arg(ca.name()));
        n.domain = Node::DateDomain;
    } else if (ta == FieldType::Text && n.b.kind == Operand::Text) {
        n.domain = Node::TextDomain;
        n.literalFolded = foldCase(n.b.text);
    } else {
        // A text field beside a number literal also ends up here: each cell is read as a number,
        // so a flag "1" equals the literal 1.
        double v = n.b.number;
        if (n.b.kind == Operand::Text && !parseNumber(n.b.text, v))
            bindError(QStringLiteral("поле «%1» сравнивается не с числом: «%2»")
                          .arg(ca.name(), n.b.text));
        n.literalNumber = v;
        n.domain = Node::NumberDomain;
        // Only an Integer column with a whole-number literal compares as qint64, exactly even
        // beyond 2^53. id='5' or id=5.5 compares as double.
        if (ta == FieldType::Integer && n.b.kind == Operand::Number && n.b.integral) {
            n.domain = Node::IntegerDomain;
            n.literalKey = n.b.integer;
        }
    }
}

// --- Evaluation -------------------------------------------------------------------------------

using Mask = std::vector<uint8_t>;

std::u16string_view foldedCell(const ColumnTable& table, const std::vector<char16_t>& folded,
                               int column, int row) {
    // This relies on the folded text sharing the column's offsets, so row r spans off[r] to
    // off[r+1].
    const auto& off = table.columns[column].offsets();
    return std::u16string_view(folded.data() + off[row], off[row + 1] - off[row]);
}

// A number from any kind of cell: numbers as they are, texts parsed (flags are "1"/"0").
bool numberAt(const StoredColumn& c, int row, double& v) {
    if (c.isNull(row)) return false;
    switch (c.type()) {
        case FieldType::Integer:
            return v = double(c.integer(row)), true;
        case FieldType::Decimal:
            return v = c.decimal(row), true;
        case FieldType::Text:
            return parseNumber(c.text(row), v);
        default:
            return false;
    }
}

// A row gets 1 only when its cells are non-null and cmp holds. Null rows stay 0 under any
// operator, so "x <> 5" drops the nulls as well.
template <typename Cmp>
void fill(Mask& out, int rows, const StoredColumn& a, const StoredColumn* b, Cmp cmp) {
    for (int r = 0; r < rows; ++r) out[r] = !a.isNull(r) && (!b || !b->isNull(r)) && cmp(r);
}

Mask evaluateCompare(const Node& n, const ColumnTable& table) {
    const int rows = table.rows;
    Mask out(rows, 0);
    const StoredColumn& a = table.columns[n.a.column];
    const StoredColumn* b = n.b.kind == Operand::Field ? &table.columns[n.b.column] : nullptr;
    const Op op = n.op;
    switch (n.domain) {
        // bind picks this domain only for a field compared with a literal, so there is never a
        // second column here.
        case Node::IntegerDomain: {
            const qint64 lit = n.literalKey;
            fill(out, rows, a, nullptr,
                 [&](int r) { return holds(op, threeWay(a.integer(r), lit)); });
            break;
        }
        case Node::NumberDomain: {
            const double lit = n.literalNumber;
            fill(out, rows, a, b, [&](int r) {
                double x, y = lit;
                // A text cell that cannot be read as a number leaves its row at 0.
                if (!numberAt(a, r, x) || (b && !numberAt(*b, r, y))) return false;
                return holds(op, threeWay(x, y));
            });
            break;
        }
        case Node::DateDomain: {
            const qint64 lit = n.literalKey;
            fill(out, rows, a, b, [&](int r) {
                return holds(op, threeWay(a.dateTimeKey(r), b ? b->dateTimeKey(r) : lit));
            });
            break;
        }
        case Node::TextDomain: {
            const auto& fa = table.folded(n.a.column);
            const std::vector<char16_t>* fb = b ? &table.folded(n.b.column) : nullptr;
            const std::u16string_view lit(
                reinterpret_cast<const char16_t*>(n.literalFolded.utf16()),
                size_t(n.literalFolded.size()));
            fill(out, rows, a, b, [&](int r) {
                const std::u16string_view x = foldedCell(table, fa, n.a.column, r);
                const std::u16string_view y = fb ? foldedCell(table, *fb, n.b.column, r) : lit;
                // The order is by UTF-16 code unit of the folded text, not by a locale collation.
                const int c = x.compare(y);
                return holds(op, c < 0 ? -1 : (c > 0 ? 1 : 0));
            });
            break;
        }
    }
    return out;
}

Mask evaluateLike(const Node& n, const ColumnTable& table) {
    const int rows = table.rows;
    Mask out(rows, 0);
    const StoredColumn& a = table.columns[n.a.column];
    const Pattern& p = n.pattern;
    // Under not like, matching rows get 0 and non-matching rows 1. Null rows are skipped and stay
    // 0 either way.
    const uint8_t hit = n.negate ? 0 : 1;
    if (a.type() == FieldType::Text) {
        const auto& folded = table.folded(n.a.column);
        const auto& off = a.offsets();
        const char16_t* base = folded.data();
        // The search box's two shapes, 'x%' and '%x%', without the general matcher.
        if (p.segments.size() == 1 && !p.anchoredEnd) {
            const std::u16string_view needle = p.segments.front();
            const bool prefix = p.anchoredStart;
            for (int r = 0; r < rows; ++r) {
                if (a.isNull(r)) continue;
                const std::u16string_view s(base + off[r], off[r + 1] - off[r]);
                const bool m =
                    prefix ? (s.size() >= needle.size() && s.substr(0, needle.size()) == needle)
                           : s.find(needle) != std::u16string_view::npos;
                out[r] = m ? hit : uint8_t(1 - hit);
            }
            return out;
        }
        for (int r = 0; r < rows; ++r) {
            if (a.isNull(r)) continue;
            out[r] = p.matches(std::u16string_view(base + off[r], off[r + 1] - off[r]))
                         ? hit
                         : uint8_t(1 - hit);
        }
        return out;
    }
    // A non-text column is matched on its display text, so id like '12%' also works on numbers.
    for (int r = 0; r < rows; ++r) {
        if (a.isNull(r)) continue;
        const QString s = foldCase(a.display(r));
        const bool m = p.matches(
            std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())));
        out[r] = m ? hit : uint8_t(1 - hit);
    }
    return out;
}

// Each node builds a full mask, and both sides of and/or are always evaluated; nothing is cut
// short.
Mask evaluateNode(const Node& n, const ColumnTable& table) {
    const int rows = table.rows;
    switch (n.kind) {
        case Node::And: {
            Mask l = evaluateNode(*n.left, table);
            const Mask r = evaluateNode(*n.right, table);
            for (int i = 0; i < rows; ++i) l[i] &= r[i];
            return l;
        }
        case Node::Or: {
            Mask l = evaluateNode(*n.left, table);
            const Mask r = evaluateNode(*n.right, table);
            for (int i = 0; i < rows; ++i) l[i] |= r[i];
            return l;
        }
        case Node::Not: {
            Mask m = evaluateNode(*n.left, table);
            // Flips every byte, including rows that were 0 because of a null: "not x=5" keeps the
            // null rows, while "x<>5" drops them.
            for (auto& v : m) v ^= 1;
            return m;
        }
        case Node::Constant:
            return Mask(rows, n.constant ? 1 : 0);
        case Node::IsNull: {
            Mask m(rows);
            const StoredColumn& c = table.columns[n.a.column];
            for (int i = 0; i < rows; ++i) m[i] = c.isNull(i) != n.negate;
            return m;
        }
        case Node::Like:
            return evaluateLike(n, table);
        case Node::Compare:
            return evaluateCompare(n, table);
    }
    return Mask(rows, 0);
}

}  // namespace

// Defined here, where Node is a complete type, as the std::unique_ptr root needs for its deleter.
Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

Expression Expression::parse(const QString& text) {
    Expression e;
    // A blank text becomes a single always-true constant, which needs no bind.
    if (text.trimmed().isEmpty()) {
        e.m_root = std::make_unique<Node>();
        e.m_root->kind = Node::Constant;
        e.m_root->constant = true;
        return e;
    }
    e.m_root = Parser(text).parseAll();
    return e;
}

// The indices fixed into the tree belong to this table, so bind must run before evaluate on the
// same table.
void Expression::bind(const ColumnTable& table) {
    if (m_root) bindNode(*m_root, table);
}

std::vector<uint8_t> Expression::evaluate(const ColumnTable& table) const {
    // A missing root lets every row pass.
    if (!m_root) return Mask(table.rows, 1);
    return evaluateNode(*m_root, table);
}

}  // namespace filter
