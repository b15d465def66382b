// A parsed formula compiled into a compact program that evaluates a whole
// block of pixels per instruction (no tree walk per pixel).
//
// Each instruction combines up to three sources - a register of the block,
// a constant, or the pixel bytes of one image - into a register. Constant
// parts are folded when the program is built: string comparisons, @FILE
// (the file is tested once, when the program is built, and never created)
// and operations on numbers alone. Every arithmetic result is rounded to the
// precision of the 6-byte real, as the engine keeps its reals; a divisor of
// exactly 0 gives -2147483647.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formula/expr.h"

namespace engine {

// The value rounded to the 40 significant bits of the 6-byte real, halves
// away from zero (the same rounding as to_real6 for normal magnitudes).
double round_to_real6_precision(double value);

class ExprProgram {
public:
    // Pixels evaluated per instruction.
    static constexpr std::size_t kBlock = 2048;

    // Builds the program of a type-checked tree. `labels` are the variable
    // names in list order: an identifier stands for the first image whose
    // label equals it exactly. An identifier that names no image is an
    // error with its position.
    bool compile(const ExprNode &tree, const std::vector<std::string> &labels, ExprError &error);

    // Evaluates n <= kBlock pixels: images[k] points at the pixel bytes of
    // the k-th image, out receives the n values.
    void evaluate(const uint8_t *const *images, std::size_t n, double *out);

    // The images the formula reads (list indices).
    const std::vector<int> &used_images() const { return used_; }

    enum class Op : uint8_t {
        Add,
        Subtract,
        Multiply,
        Divide,
        Less,
        Greater,
        LessEqual,
        GreaterEqual,
        Equal,
        NotEqual,
        And,
        Or,
        Select,
    };
    struct Source {
        enum Kind : uint8_t { Register, Constant, Image } kind = Constant;
        int index = 0;
        double value = 0;
    };
    struct Instruction {
        Op op;
        int target;
        Source a, b, c;  // c: the value if false of Select (a is the condition)
    };

private:
    Source emit(const ExprNode &node, int free_register, ExprError &error, bool &ok);

    std::vector<Instruction> code_;
    Source result_;
    int registers_ = 0;
    std::vector<double> store_;
    std::vector<int> used_;
    const std::vector<std::string> *labels_ = nullptr;
};

}  // namespace engine
