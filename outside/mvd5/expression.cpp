#include "expression.h"

#include <cctype>
#include <cmath>

namespace mvd5 {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool is_name_char(char c) { return is_name_start(c) || is_digit(c); }

// Recursive descent over the text; every level loops so that its operators
// group from the left.
class Evaluator {
public:
    explicit Evaluator(std::string_view text) : text_(text) {}

    bool run(double &value) {
        if (!logical(value)) return false;
        skip_blanks();
        return pos_ == text_.size();
    }

private:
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
            value = op == '&' ? (value > 0 && right > 0) : (value > 0 || right > 0);
        }
        return true;
    }

    // The comparison operator at the current place, or empty.
    std::string_view comparison_operator() {
        skip_blanks();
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
            if (op == '/' && right == 0) return false;
            value = op == '*' ? value * right : value / right;
        }
        return true;
    }

    bool unary(double &value) {
        char c = peek();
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
        return std::isfinite(value);
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

bool starts_with_upper(std::string_view text, std::size_t at, std::string_view word) {
    if (at + word.size() > text.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
    }
    return true;
}

}  // namespace

bool evaluate_expression(std::string_view text, double &value) {
    value = 0;
    double result = 0;
    if (!Evaluator(text).run(result) || !std::isfinite(result)) return false;
    value = result;
    return true;
}

std::string next_variable(std::string_view formula, int32_t &position) {
    if (position < 1) return {};
    std::size_t i = static_cast<std::size_t>(position) - 1;
    while (i < formula.size()) {
        char c = formula[i];
        if (is_name_start(c)) {
            std::size_t start = i;
            while (i < formula.size() && is_name_char(formula[i])) ++i;
            position = static_cast<int32_t>(i + 1);
            return std::string(formula.substr(start, i - start));
        }
        if (c == '"') {
            std::size_t close = formula.find('"', i + 1);
            if (close == std::string_view::npos) return {};
            i = close + 1;
        } else if (c == '@') {
            if (starts_with_upper(formula, i + 1, "IF")) {
                i += 3;  // the arguments are scanned on
            } else if (starts_with_upper(formula, i + 1, "FILE")) {
                std::size_t open = i + 5;
                if (open >= formula.size() || formula[open] != '(') return {};
                std::size_t close = formula.find('"', open + 2);
                if (close == std::string_view::npos) return {};
                i = close + 1;
            } else {
                return {};
            }
        } else if (is_digit(c) || c == '.' || c == ' ' || c == '\t' || c == ',' ||
                   std::string_view("+-*/&|<=>()").find(c) != std::string_view::npos) {
            ++i;
        } else {
            return {};
        }
    }
    return {};
}

}  // namespace mvd5
