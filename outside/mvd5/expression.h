// The display engine's expression evaluator and the variable finder of the
// image algebra formulas. Plain C++; no window involved.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mvd5 {

// Evaluates numbers with + - * / (usual precedence, each level grouping
// from the left), unary minus, parentheses, the comparisons < > <= >= = <>
// (1 or 0) and & | (1 when both, or either, side is above 0; lowest level).
// False when the text is no valid expression or divides by 0.
bool evaluate_expression(std::string_view text, double &value);

// The next variable name of an algebra formula at or after the 1-based
// position, read with the image algebra's own scanner: numbers, operators,
// parentheses, the commas of @IF and strings in double quotes are passed
// over; after "@IF(" its arguments are scanned on; @FILE("...") is passed
// over whole. On a name the position moves just past it; on the end of the
// text or a place the scanner refuses the answer is empty and the position
// stays.
std::string next_variable(std::string_view formula, int32_t &position);

}  // namespace mvd5
