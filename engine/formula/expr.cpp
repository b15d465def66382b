/*
 * Parses formula text into an ExprNode tree and type-checks it. ExprScanner turns the characters
 * into one node per token, each with its 1-based position. Parser builds the tree by recursive
 * descent, one method per precedence level, and each binary operator node owns a left and a right
 * child. @IF nodes also own a condition, read by if_arguments as soon as the token is scanned.
 * parse_expression reports the error node earliest in the text, requires the remaining text to be
 * empty, refuses a bare string and runs type_check. Only on success does tree receive the root.
 */
#include "formula/expr.h"

#include <cctype>

#include "common/real6.h"

namespace engine {
namespace {

using NodePtr = std::unique_ptr<ExprNode>;

// Used when a complete expression is followed by more text that is not itself an error token.
constexpr const char *kEndOfLine = "Unexpected end-of-line in algebraic expression";
constexpr const char *kSimpleString = "Algebraic expression evaluated as a simple string";
constexpr const char *kIncompatible = "Incompatible data types operations in algebraic expression";
constexpr const char *kInvalidOperand = "Invalid operand";

NodePtr make_node(ExprKind kind, int position, std::string text = {}) {
    auto node = std::make_unique<ExprNode>();
    node->kind = kind;
    node->position = position;
    node->text = std::move(text);
    return node;
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Changes ASCII letters only; it is used to match function words whatever their letter case.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Recursive-descent parser over the formula text; the scanner hands out one
// node per token, and the parser reads the arguments of @IF into its node.
class Parser {
public:
    explicit Parser(std::string_view text) : scanner_(text) {}

    NodePtr expression() {
        // This is the lowest level. & and | share one precedence and group from the left, so A&B|C
        // parses as (A&B)|C.
        NodePtr left = comparison();
        while (scanner_.next_is("&|")) {
            NodePtr op = scan();
            op->left = std::move(left);
            op->right = comparison();
            left = std::move(op);
        }
        return left;
    }

    NodePtr scan() {
        // Every token passes through here, so an @IF token always comes back with its three
        // arguments already parsed.
        NodePtr token = scanner_.next();
        return token->kind == ExprKind::If ? if_arguments(std::move(token)) : std::move(token);
    }

private:
    NodePtr comparison() {
        NodePtr left = sum();
        while (scanner_.next_is("<=>")) {
            NodePtr op = scan();
            // A symbol run that is not a valid comparison replaces the whole tree built so far
            // with its error node, and first_error then finds that node.
            if (!is_comparison(op->kind)) return op;  // a faulty symbol run: an error node
            op->left = std::move(left);
            op->right = sum();
            left = std::move(op);
        }
        return left;
    }

    NodePtr sum() {
        // Sums are built from products, so 1+2*3 parses as Add(1, Multiply(2, 3)).
        NodePtr left = product();
        while (scanner_.next_is("+-")) {
            NodePtr op = scan();
            op->left = std::move(left);
            op->right = product();
            left = std::move(op);
        }
        return left;
    }

    NodePtr product() {
        NodePtr left = operand();
        while (scanner_.next_is("*/")) {
            NodePtr op = scan();
            op->left = std::move(left);
            op->right = operand();
            left = std::move(op);
        }
        return left;
    }

    NodePtr operand() {
        NodePtr token = scan();
        switch (token->kind) {
            case ExprKind::Open: {
                NodePtr inner = expression();
                // The offset is saved so that a token which is not ")" can be rewound and scanned
                // again by an outer level. The error takes that token's position.
                const std::size_t before = scanner_.offset();
                NodePtr close = scan();
                if (close->kind != ExprKind::Close) {
                    scanner_.set_offset(before);
                    return make_node(ExprKind::Error, close->position, "closing parenthasis");
                }
                return inner;
            }
            case ExprKind::Number:
            case ExprKind::String:
            case ExprKind::Identifier:
            case ExprKind::If:
            case ExprKind::File:
            case ExprKind::Error:  // keeps the scanner's own message
                return token;
            // An operator, ")" or the end of text where an operand is needed becomes an error
            // node; for example, "1+*2" gives "Invalid operand" at position 3.
            default:
                return make_node(ExprKind::Error, token->position, kInvalidOperand);
        }
    }

    NodePtr error_here(const char *message) {
        // The position is the 1-based offset of the next unread character.
        return make_node(ExprKind::Error, static_cast<int>(scanner_.offset()) + 1, message);
    }

    // The arguments of @IF, after "@IF(": condition, value if true and value
    // if false, separated by commas and closed by ")".
    NodePtr if_arguments(NodePtr node) {
        // A missing separator drops the @IF node and its parsed parts in favour of an error at the
        // current offset.
        node->condition = expression();
        if (!scanner_.take(',')) return error_here("Missing comma");
        node->left = expression();
        if (!scanner_.take(',')) return error_here("Missing comma");
        node->right = expression();
        if (!scanner_.take(')')) return error_here("IF Missing closing paren");
        return node;
    }

    ExprScanner scanner_;
};

// The error node of the tree found first in the text, if any.
const ExprNode *first_error(const ExprNode *node) {
    // All three children are searched and the smallest position wins, so the reported error is the
    // leftmost in the text, whatever its depth in the tree.
    if (!node) return nullptr;
    if (node->kind == ExprKind::Error) return node;
    const ExprNode *best = nullptr;
    for (const ExprNode *child : {node->condition.get(), node->left.get(), node->right.get()}) {
        const ExprNode *e = first_error(child);
        if (e && (!best || e->position < best->position)) best = e;
    }
    return best;
}

// Identifiers, @IF and @FILE results count as numbers; only a String literal does not.
bool is_numeric_operand(ExprKind kind) {
    return kind == ExprKind::Number || kind == ExprKind::Identifier || is_arithmetic(kind) || kind == ExprKind::If ||
           kind == ExprKind::File;
}

// Arithmetic takes numeric operands on both sides; comparisons and the
// logical operators take two strings or two non-strings. The rule is the
// same for either side, so A>B+1 passes exactly when B+1<A does.
bool type_check(const ExprNode &node, ExprError &error) {
    // The string child of @FILE is not checked.
    if (node.kind == ExprKind::File) return true;
    if (node.kind == ExprKind::If)
        return type_check(*node.condition, error) && type_check(*node.left, error) && type_check(*node.right, error);
    // Leaves such as numbers, strings, identifiers and errors always pass.
    if (!node.left || !node.right) return true;
    if (!type_check(*node.left, error) || !type_check(*node.right, error)) return false;
    bool ok = true;
    // For example, "A"+1 fails because a string is not numeric, and "A"=B fails because only one
    // side is a string.
    if (is_arithmetic(node.kind))
        ok = is_numeric_operand(node.left->kind) && is_numeric_operand(node.right->kind);
    else
        ok = (node.left->kind == ExprKind::String) == (node.right->kind == ExprKind::String);
    // The error takes the operator's position.
    if (!ok) error = {kIncompatible, node.position};
    return ok;
}

}  // namespace

NodePtr ExprScanner::next() {
    skip_blanks();
    // Positions are 1-based; the end of the text also gets a position, one past the last
    // character.
    const int position = static_cast<int>(pos_) + 1;
    if (pos_ >= text_.size()) return make_node(ExprKind::End, position);
    const char c = text_[pos_];
    // A leading point starts a number, so ".5" reads as 0.5.
    if (is_digit(c) || c == '.') return number(position);
    switch (c) {
        case '*':
            ++pos_;
            return make_node(ExprKind::Multiply, position, "*");
        case '+':
            ++pos_;
            return make_node(ExprKind::Add, position, "+");
        case '-':
            ++pos_;
            return make_node(ExprKind::Subtract, position, "-");
        case '/':
            ++pos_;
            return make_node(ExprKind::Divide, position, "/");
        case '&':
            ++pos_;
            return make_node(ExprKind::And, position, "&");
        case '|':
            ++pos_;
            return make_node(ExprKind::Or, position, "|");
        case '(':
            ++pos_;
            return make_node(ExprKind::Open, position, "(");
        case ')':
            ++pos_;
            return make_node(ExprKind::Close, position, ")");
        case '<':
        case '=':
        case '>':
            return comparison_symbol(position);
        case '"':
            return string(position);
        case '@':
            return Tok_Convert_Function(position);
        default:
            break;
    }
    if (is_letter(c) || c == '_') return identifier(position);
    // The unknown character is consumed, so scanning goes on past it.
    ++pos_;
    return make_node(ExprKind::Error, position, std::string("Invalid symbol ") + c);
}

bool ExprScanner::take(char c) {
    skip_blanks();
    if (pos_ >= text_.size() || text_[pos_] != c) return false;
    ++pos_;
    return true;
}

// Only looks at the character, so a function after an operand is never
// scanned twice.
bool ExprScanner::next_is(std::string_view symbols) {
    // It looks without consuming, and the chosen parser level then takes the symbol through scan.
    skip_blanks();
    return pos_ < text_.size() && symbols.find(text_[pos_]) != std::string_view::npos;
}

void ExprScanner::skip_blanks() {
    while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
}

// There is no sign or exponent. For example, "12.25" gives whole 12, fraction 25 and scale 100, so
// 12.25. "1.2.3" reads 1.2, and the remaining ".3" is a second Number, which parse_expression
// reports as an unexpected end-of-line at position 4.
NodePtr ExprScanner::number(int position) {
    double whole = 0;
    while (pos_ < text_.size() && is_digit(text_[pos_])) whole = whole * 10 + (text_[pos_++] - '0');
    double fraction = 0, scale = 1;
    if (pos_ < text_.size() && text_[pos_] == '.') {
        ++pos_;
        while (pos_ < text_.size() && is_digit(text_[pos_])) {
            fraction = fraction * 10 + (text_[pos_++] - '0');
            scale *= 10;
        }
    }
    NodePtr node = make_node(ExprKind::Number, position);
    node->value = round_real6(whole + fraction / scale);
    return node;
}

NodePtr ExprScanner::comparison_symbol(int position) {
    // The whole run of <, = and > characters is one symbol, so "<>" is NotEqual while "=<", "=>"
    // and "<<" give "Invalid comparison".
    std::size_t end = pos_;
    while (end < text_.size() && (text_[end] == '<' || text_[end] == '=' || text_[end] == '>')) ++end;
    std::string run(text_.substr(pos_, end - pos_));
    pos_ = end;
    static const struct {
        const char *symbol;
        ExprKind kind;
    } kSymbols[] = {{"<", ExprKind::Less},
                    {">", ExprKind::Greater},
                    {"<=", ExprKind::LessEqual},
                    {">=", ExprKind::GreaterEqual},
                    {"=", ExprKind::Equal},
                    {"<>", ExprKind::NotEqual}};
    for (const auto &s : kSymbols)
        if (run == s.symbol) return make_node(s.kind, position, run);
    return make_node(ExprKind::Error, position, "Invalid comparison " + run);
}

NodePtr ExprScanner::string(int position) {
    ++pos_;  // the opening quote
    // There is no escape: the string ends at the next double quote. An unterminated string
    // consumes the rest of the text.
    const std::size_t close = text_.find('"', pos_);
    if (close == std::string_view::npos) {
        pos_ = text_.size();
        return make_node(ExprKind::Error, position, "Unterminated string");
    }
    NodePtr node = make_node(ExprKind::String, position, std::string(text_.substr(pos_, close - pos_)));
    pos_ = close + 1;
    return node;
}

NodePtr ExprScanner::identifier(int position) {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && (is_letter(text_[pos_]) || is_digit(text_[pos_]) || text_[pos_] == '_')) ++pos_;
    return make_node(ExprKind::Identifier, position, std::string(text_.substr(start, pos_ - start)));
}

bool ExprScanner::word_follows(std::string_view word) const {
    // It compares without consuming, against an uppercase word, so "@if(" and "@If(" both match.
    if (text_.size() - pos_ < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (upper(text_[pos_ + i]) != word[i]) return false;
    return true;
}

NodePtr ExprScanner::error_here(const char *message) const {
    return make_node(ExprKind::Error, static_cast<int>(pos_) + 1, message);
}

// The scanner step for @IF and @FILE (the at sign is at pos_).
NodePtr ExprScanner::Tok_Convert_Function(int position) {
    ++pos_;
    // IF is tried first; "@IFX(" matches IF and then fails on the missing parenthesis.
    if (word_follows("IF")) {
        pos_ += 2;
        if (pos_ >= text_.size() || text_[pos_] != '(') return error_here("IF missing leading paren");
        ++pos_;
        return make_node(ExprKind::If, position, "IF");
    }
    if (word_follows("FILE")) {
        pos_ += 4;
        if (pos_ >= text_.size() || text_[pos_] != '(') return error_here("FILE missing leading paren");
        ++pos_;
        // The string's position is that of the character opening it.
        const int string_position = static_cast<int>(pos_) + 1;
        // The character after the parenthesis opens the string, whatever it is.
        if (pos_ < text_.size()) ++pos_;
        // For example, @FILE("a.dat") gives the string child a.dat.
        const std::size_t close = pos_ < text_.size() ? text_.find('"', pos_) : std::string_view::npos;
        if (close == std::string_view::npos) return error_here("FILE parameter not valid string");
        NodePtr node = make_node(ExprKind::File, position, "FILE");
        node->left = make_node(ExprKind::String, string_position, std::string(text_.substr(pos_, close - pos_)));
        pos_ = close + 1;
        if (!take(')')) return error_here("FILE Missing closing paren");
        return node;
    }
    // This is reached when neither IF nor FILE follows the at sign.
    return make_node(ExprKind::Error, position, "Tok_Convert_Function never processed");
}

// For example, "Missing comma at position 9".
std::string ExprError::text() const { return message + " at position " + std::to_string(position); }

bool is_arithmetic(ExprKind kind) {
    return kind == ExprKind::Multiply || kind == ExprKind::Add || kind == ExprKind::Subtract ||
           kind == ExprKind::Divide;
}

bool is_comparison(ExprKind kind) {
    return kind == ExprKind::Less || kind == ExprKind::Greater || kind == ExprKind::LessEqual ||
           kind == ExprKind::GreaterEqual || kind == ExprKind::Equal || kind == ExprKind::NotEqual;
}

bool is_logical(ExprKind kind) { return kind == ExprKind::And || kind == ExprKind::Or; }

bool parse_expression(std::string_view text, std::unique_ptr<ExprNode> &tree, ExprError &error) {
    // The reset comes first so that every failure leaves tree empty.
    tree.reset();
    Parser parser(text);
    NodePtr root = parser.expression();
    // Errors inside the tree are reported before any trailing text.
    if (const ExprNode *e = first_error(root.get())) {
        error = {e->text, e->position};
        return false;
    }
    NodePtr rest = parser.scan();
    // For example, "1 2" stops after 1 and fails with the end-of-line message at position 3. An
    // Error token keeps its own message.
    if (rest->kind != ExprKind::End) {
        error = {rest->kind == ExprKind::Error ? rest->text : kEndOfLine, rest->position};
        return false;
    }
    // A lone string literal is refused, while a string inside a comparison is allowed.
    if (root->kind == ExprKind::String) {
        error = {kSimpleString, root->position};
        return false;
    }
    if (!type_check(*root, error)) return false;
    tree = std::move(root);
    return true;
}

}  // namespace engine
