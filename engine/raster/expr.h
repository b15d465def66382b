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
    std::string text;   // symbol, identifier, string characters or error message
    double value = 0;   // a number's value (rounded to the 6-byte real)
    int position = 0;   // 1-based position in the formula where it starts
    std::unique_ptr<ExprNode> left, right, condition;
};

struct ExprError {
    std::string message;
    int position = 0;
    // "<message> at position <n>"
    std::string text() const;
};

bool is_arithmetic(ExprKind kind);
bool is_comparison(ExprKind kind);
bool is_logical(ExprKind kind);

// Parses and type-checks the formula. On success the tree is in `tree`;
// otherwise `error` says what is wrong and where, and `tree` is empty.
bool parse_expression(std::string_view text, std::unique_ptr<ExprNode> &tree, ExprError &error);

}  // namespace engine
