// The formula language of the image algebra: scanner, parser and type check.
//
// A formula is text of numbers, variables (identifiers naming images),
// strings in double quotes, the operators * / + - (products bind tighter
// than sums), the comparisons < > <= >= = <>, the logical & and |, and the
// functions @IF(condition, value-if-true, value-if-false) and
// @FILE("file name"). Binary operators of one level group from the left:
// 10-2-3 is 5. There is no unary minus (0-5 is written instead).
//
// parse_expression builds the tree and type-checks it. A formula that does
// not parse or does not type-check yields an ExprError that names the
// 1-based character position where the fault was found.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

enum class ExprKind : uint8_t {
    Error,
    End,
    Multiply,
    Add,
    Subtract,
    Divide,
    And,
    Or,
    String,
    Number,
    Identifier,
    Open,
    Close,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    Equal,
    NotEqual,
    If,
    File,
};

// One token or operation. For an operator, left and right are its operands;
// for @IF, condition, left (value if true) and right (value if false); for
// @FILE, left is its string.
struct ExprNode {
    ExprKind kind = ExprKind::Error;
    std::string text;  // symbol, identifier, string characters or error message
    double value = 0;  // a number's value (rounded to the 6-byte real)
    int position = 0;  // 1-based position in the formula where it starts
    std::unique_ptr<ExprNode> left, right, condition;
};

struct ExprError {
    std::string message;
    int position = 0;
    // "<message> at position <n>"
    std::string text() const;
};

// The scanner of the formula language, one token at a time from a 0-based
// offset: the rules for numbers, names, strings, symbols and @-words that
// the parser uses, open to readers that walk a formula without parsing it.
// @IF gives an If token once "@IF(" is read (its arguments follow as
// tokens; the parser reads them as expressions); @FILE gives a File token
// holding its string once the whole @FILE("...") is read. A faulty place
// gives an Error token with its message and position; past the end of the
// text, an End token. A comma scans as an Error token: only the reading of
// the @IF arguments takes commas (`take`).
class ExprScanner {
public:
    explicit ExprScanner(std::string_view text, std::size_t offset = 0) : text_(text), pos_(offset) {}

    std::unique_ptr<ExprNode> next();
    // Skips blanks and TABs; true (and consumed) when `c` follows.
    bool take(char c);
    // Skips blanks and TABs; true when the next character is one of `symbols`.
    bool next_is(std::string_view symbols);
    // 0-based offset of the next character to scan.
    std::size_t offset() const { return pos_; }
    void set_offset(std::size_t offset) { pos_ = offset; }

private:
    void skip_blanks();
    std::unique_ptr<ExprNode> number(int position);
    std::unique_ptr<ExprNode> comparison_symbol(int position);
    std::unique_ptr<ExprNode> string(int position);
    std::unique_ptr<ExprNode> identifier(int position);
    std::unique_ptr<ExprNode> Tok_Convert_Function(int position);
    bool word_follows(std::string_view word) const;
    std::unique_ptr<ExprNode> error_here(const char *message) const;

    std::string_view text_;
    std::size_t pos_ = 0;
};

bool is_arithmetic(ExprKind kind);
bool is_comparison(ExprKind kind);
bool is_logical(ExprKind kind);

// Parses and type-checks the formula. On success the tree is in `tree`;
// otherwise `error` says what is wrong and where, and `tree` is empty.
bool parse_expression(std::string_view text, std::unique_ptr<ExprNode> &tree, ExprError &error);

}  // namespace engine
