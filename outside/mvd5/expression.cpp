/*
 * Evaluates arithmetic text by recursive descent, one method per grammar level, each calling the
 * next tighter one: logical, comparison, sum, product, unary, then operand, which recurses into
 * logical for a parenthesised group. All levels share the text and one read position, advance it
 * as they consume, and return false at the first thing they cannot read. run then insists that the
 * whole text was consumed. next_variable does not use this evaluator; it steps through a formula
 * with the image algebra's own scanner.
 */
#include "expression.h"

#include <cmath>
#include <memory>

#include "formula/expr.h"

namespace mvd5 {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Recursive descent over the text; every level loops so that its operators
// group from the left.
class Evaluator {
public:
    explicit Evaluator(std::string_view text) : text_(text) {}

    // Trailing blanks are allowed but nothing else: in "1 2" parsing stops after "1", so the
    // position falls short of the end and the text is refused.
    bool run(double &value) {
        if (!logical(value)) return false;
        skip_blanks();
        return pos_ == text_.size();
    }

private:
    // Only spaces and tabs count as blanks; a newline is left unread and so fails the expression.
    void skip_blanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    }
    char peek() {
        skip_blanks();
        return pos_ < text_.size() ? text_[pos_] : '\0';
    }

    bool logical(double &value) {
        if (!comparison(value)) return false;
        for (char op = peek(); op == '&' || op == '|'; op = peek()) {
            ++pos_;
            double right = 0;
            if (!comparison(right)) return false;
            // Any value above 0 counts as true and the result is 1 or 0: "2 & -1" gives 0, "0.5 |
            // 0" gives 1.
            value = op == '&' ? (value > 0 && right > 0) : (value > 0 || right > 0);
        }
        return true;
    }

    // The comparison operator at the current place, or empty.
    std::string_view comparison_operator() {
        skip_blanks();
        // Takes the whole run of < = > characters so that "<=" is read as one token, and a run
        // such as "=<" or "<<" is refused below rather than read as two operators.
        std::size_t n = 0;
        while (pos_ + n < text_.size() && (text_[pos_ + n] == '<' || text_[pos_ + n] == '=' || text_[pos_ + n] == '>'))
            ++n;
        return text_.substr(pos_, n);
    }

    bool comparison(double &value) {
        if (!sum(value)) return false;
        for (std::string_view op = comparison_operator(); !op.empty(); op = comparison_operator()) {
            if (op != "<" && op != ">" && op != "<=" && op != ">=" && op != "=" && op != "<>") return false;
            pos_ += op.size();
            double right = 0;
            if (!sum(right)) return false;
            bool holds = op == "<"    ? value < right
                         : op == ">"  ? value > right
                         : op == "<=" ? value <= right
                         : op == ">=" ? value >= right
                         : op == "="  ? value == right
                                      : value != right;
            // Comparisons chain from the left on the 0 or 1 result: "3 > 2 > 1" is (1 > 1), so 0.
            value = holds ? 1 : 0;
        }
        return true;
    }

    bool sum(double &value) {
        if (!product(value)) return false;
        for (char op = peek(); op == '+' || op == '-'; op = peek()) {
            ++pos_;
            double right = 0;
            if (!product(right)) return false;
            value = op == '+' ? value + right : value - right;
        }
        return true;
    }

    bool product(double &value) {
        if (!unary(value)) return false;
        for (char op = peek(); op == '*' || op == '/'; op = peek()) {
            ++pos_;
            double right = 0;
            if (!unary(right)) return false;
            // Division by zero fails the whole expression instead of giving an infinite result.
            if (op == '/' && right == 0) return false;
            value = op == '*' ? value * right : value / right;
        }
        return true;
    }

    bool unary(double &value) {
        char c = peek();
        // Signs bind tighter than * and / and may stack: "--3" is 3, and "-2*3" is (-2)*3.
        if (c == '-' || c == '+') {
            ++pos_;
            if (!unary(value)) return false;
            if (c == '-') value = -value;
            return true;
        }
        return operand(value);
    }

    bool operand(double &value) {
        char c = peek();
        if (c == '(') {
            ++pos_;
            if (!logical(value)) return false;
            if (peek() != ')') return false;
            ++pos_;
            return true;
        }
        // A number is digits with an optional fraction and no exponent: "5." and ".5" are read, a
        // lone "." is refused below.
        if (!is_digit(c) && c != '.') return false;
        std::size_t start = pos_;
        while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
        }
        std::string number(text_.substr(start, pos_ - start));
        if (number == ".") return false;
        value = std::strtod(number.c_str(), nullptr);
        // strtod reads only the digits gathered here; isfinite refuses a digit string long enough
        // to overflow.
        return std::isfinite(value);
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

bool evaluate_expression(std::string_view text, double &value) {
    value = 0;
    double result = 0;
    // The second isfinite check catches overflow from the arithmetic itself, such as a product of
    // two very large numbers.
    if (!Evaluator(text).run(result) || !std::isfinite(result)) return false;
    value = result;
    return true;
}

std::string next_variable(std::string_view formula, int32_t &position) {
    // Positions are 1-based while the scanner takes a 0-based offset, so position 1 starts at
    // offset 0; a position below 1 answers empty and is left as it is.
    if (position < 1) return {};
    engine::ExprScanner scanner(formula, static_cast<std::size_t>(position) - 1);
    for (;;) {
        if (scanner.take(',')) continue;  // between the arguments of @IF
        std::unique_ptr<engine::ExprNode> token = scanner.next();
        switch (token->kind) {
            case engine::ExprKind::Identifier:
                // One past the scanner's 0-based offset after the name, i.e. the 1-based place
                // just past the name, so the next call continues from there.
                position = static_cast<int32_t>(scanner.offset() + 1);
                return token->text;
            case engine::ExprKind::End:
            case engine::ExprKind::Error:
                return {};
            default:
                break;  // numbers, operators, parentheses, strings, @IF( and @FILE(...)
        }
    }
}

}  // namespace mvd5
