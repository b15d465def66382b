/*
 * Turns a checked formula tree into a short list of register instructions and runs them over
 * blocks of pixels. compile walks the tree once through emit. It folds every operation whose
 * operands are all constants, and it resolves @FILE and string comparisons into constants, so none
 * of these is re-evaluated per pixel. evaluate then runs the instructions in the order they were
 * emitted (operands before their users), writing each result into that register's block of store_.
 * Finally it copies the result source, which may be a register, a constant or an image, into out.
 * compile must succeed before evaluate is called, and evaluate writes store_, so one program
 * cannot serve two evaluations at once.
 */
#include "raster/expr_program.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>

#include "common/files.h"

namespace engine {
namespace {

using Op = ExprProgram::Op;
using Source = ExprProgram::Source;

constexpr double kDivideByZero = -2147483647.0;

// Keeps 40 of the 53 significant bits: adding half of the last kept bit
// and cutting the 13 others rounds the magnitude, halves away from zero (a
// carry moves into the exponent as it should).
inline double r6(double x) {
    // Example: 1 + 2^-40 lies exactly half a kept unit above 1; its low mantissa bits are 0x1000,
    // the add carries them into 0x2000, and the result is 1 + 2^-39.
    uint64_t u = std::bit_cast<uint64_t>(x);
    u += 0x1000;
    u &= ~uint64_t{0x1FFF};
    return std::bit_cast<double>(u);
}

// The operations on two values (Select takes three).
struct AddOp {
    double operator()(double a, double b) const { return r6(a + b); }
};
struct SubtractOp {
    double operator()(double a, double b) const { return r6(a - b); }
};
struct MultiplyOp {
    double operator()(double a, double b) const { return r6(a * b); }
};
struct DivideOp {
    // A zero divisor gives the fixed value kDivideByZero rather than an infinity or a NaN.
    double operator()(double a, double b) const { return b == 0 ? kDivideByZero : r6(a / b); }
};
struct LessOp {
    double operator()(double a, double b) const { return a < b ? 1.0 : 0.0; }
};
struct GreaterOp {
    double operator()(double a, double b) const { return a > b ? 1.0 : 0.0; }
};
struct LessEqualOp {
    double operator()(double a, double b) const { return a <= b ? 1.0 : 0.0; }
};
struct GreaterEqualOp {
    double operator()(double a, double b) const { return a >= b ? 1.0 : 0.0; }
};
struct EqualOp {
    double operator()(double a, double b) const { return a == b ? 1.0 : 0.0; }
};
struct NotEqualOp {
    double operator()(double a, double b) const { return a != b ? 1.0 : 0.0; }
};
struct AndOp {
    // Any positive value counts as true; zero, negatives and NaN count as false, as in Select.
    double operator()(double a, double b) const { return (a > 0) & (b > 0) ? 1.0 : 0.0; }
};
struct OrOp {
    double operator()(double a, double b) const { return (a > 0) | (b > 0) ? 1.0 : 0.0; }
};

// Folds constants at compile time through the same operator structs the per-pixel loops use, so a
// folded value equals what evaluation would have given.
double apply(Op op, double a, double b, double c) {
    switch (op) {
        case Op::Add:
            return AddOp{}(a, b);
        case Op::Subtract:
            return SubtractOp{}(a, b);
        case Op::Multiply:
            return MultiplyOp{}(a, b);
        case Op::Divide:
            return DivideOp{}(a, b);
        case Op::Less:
            return LessOp{}(a, b);
        case Op::Greater:
            return GreaterOp{}(a, b);
        case Op::LessEqual:
            return LessEqualOp{}(a, b);
        case Op::GreaterEqual:
            return GreaterEqualOp{}(a, b);
        case Op::Equal:
            return EqualOp{}(a, b);
        case Op::NotEqual:
            return NotEqualOp{}(a, b);
        case Op::And:
            return AndOp{}(a, b);
        case Op::Or:
            return OrOp{}(a, b);
        case Op::Select:
            return a > 0 ? b : c;
    }
    return 0;
}

// Every kind not listed, Or included, maps to Or; emit reaches this only after leaves, @IF and
// string comparisons have been handled.
Op op_of(ExprKind kind) {
    switch (kind) {
        case ExprKind::Add:
            return Op::Add;
        case ExprKind::Subtract:
            return Op::Subtract;
        case ExprKind::Multiply:
            return Op::Multiply;
        case ExprKind::Divide:
            return Op::Divide;
        case ExprKind::Less:
            return Op::Less;
        case ExprKind::Greater:
            return Op::Greater;
        case ExprKind::LessEqual:
            return Op::LessEqual;
        case ExprKind::GreaterEqual:
            return Op::GreaterEqual;
        case ExprKind::Equal:
            return Op::Equal;
        case ExprKind::NotEqual:
            return Op::NotEqual;
        case ExprKind::And:
            return Op::And;
        default:
            return Op::Or;
    }
}

// Two strings compared: = and <> on the whole texts, the order ones by
// character codes, a text that starts a longer one being the smaller.
double compare_strings(ExprKind kind, const std::string &a, const std::string &b) {
    // The characters are compared as unsigned bytes, and the bool result becomes 1 or 0; for
    // example "ab" < "abc" gives 1.
    const int order = std::string_view(a).compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    switch (kind) {
        case ExprKind::Less:
            return order < 0;
        case ExprKind::Greater:
            return order > 0;
        case ExprKind::LessEqual:
            return order <= 0;
        case ExprKind::GreaterEqual:
            return order >= 0;
        case ExprKind::Equal:
            return order == 0;
        case ExprKind::NotEqual:
            return order != 0;
        default:
            return 0;
    }
}

// 1 when the file exists and can be opened for reading and writing (a file
// marked read-only gives 0); the file is never created.
double file_test(const std::string &name) {
    // Runs once per formula while compiling, so its answer is fixed for the whole image even if
    // the file changes meanwhile.
    if (name.empty() || is_read_only_file(name)) return 0;
    const int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return 0;
    ::close(fd);
    return 1;
}

Source constant(double value) {
    Source s;
    s.kind = Source::Constant;
    s.value = value;
    return s;
}

// Loaders of the three source kinds, so every loop is specialised.
struct RegisterLoad {
    const double *p;
    double operator()(std::size_t i) const { return p[i]; }
};
struct ConstantLoad {
    double v;
    double operator()(std::size_t) const { return v; }
};
struct ImageLoad {
    const uint8_t *p;
    // An image byte is loaded as its value, 0 to 255.
    double operator()(std::size_t i) const { return p[i]; }
};

// The block of register r (numbered from 0 as the program is built).
template <class Value>
Value *register_block(Value *registers, int r) {
    // The caller must keep every n within kBlock, because each register owns exactly kBlock
    // doubles.
    return registers + static_cast<std::size_t>(r) * ExprProgram::kBlock;
}

template <class F>
void with_loader(const Source &s, const double *registers, const uint8_t *const *images, F &&f) {
    switch (s.kind) {
        case Source::Register:
            f(RegisterLoad{register_block(registers, s.index)});
            break;
        case Source::Constant:
            f(ConstantLoad{s.value});
            break;
        case Source::Image:
            f(ImageLoad{images[s.index]});
            break;
    }
}

template <class Fn>
void run2(const ExprProgram::Instruction &in, double *registers, const uint8_t *const *images, std::size_t n) {
    double *out = register_block(registers, in.target);
    with_loader(in.a, registers, images, [&](auto la) {
        with_loader(in.b, registers, images, [&](auto lb) {
            const Fn fn{};
            // Each element reads its operands before writing out[i], so the target may share its
            // block with an operand register.
            for (std::size_t i = 0; i < n; ++i) out[i] = fn(la(i), lb(i));
        });
    });
}

void run_select(const ExprProgram::Instruction &in, double *registers, const uint8_t *const *images, std::size_t n) {
    double *out = register_block(registers, in.target);
    with_loader(in.a, registers, images, [&](auto lc) {
        with_loader(in.b, registers, images, [&](auto lt) {
            with_loader(in.c, registers, images, [&](auto lf) {
                for (std::size_t i = 0; i < n; ++i) out[i] = lc(i) > 0 ? lt(i) : lf(i);
            });
        });
    });
}

}  // namespace

double round_to_real6_precision(double value) { return r6(value); }

// The result is put in free_register, and children use free_register upward. For (a+1)*(b+2), a+1
// goes to register 0 and b+2 to register 1, and the product overwrites register 0.
Source ExprProgram::emit(const ExprNode &node, int free_register, ExprError &error, bool &ok) {
    // Once an error has been recorded, the remaining calls return at once without emitting
    // anything.
    if (!ok) return {};
    switch (node.kind) {
        case ExprKind::Number:
            return constant(node.value);
        case ExprKind::String:
            return constant(0);  // a string outside a string comparison
        case ExprKind::File:
            return constant(file_test(node.left->text));
        case ExprKind::Identifier: {
            const auto it = std::find(labels_->begin(), labels_->end(), node.text);
            if (it == labels_->end()) {
                error = {"Eval_Algebra_Var - variable " + node.text + " not found in list", node.position};
                ok = false;
                return {};
            }
            Source s;
            s.kind = Source::Image;
            s.index = static_cast<int>(it - labels_->begin());
            // Records each distinct image index once, in the order of first use.
            if (std::find(used_.begin(), used_.end(), s.index) == used_.end()) used_.push_back(s.index);
            return s;
        }
        default:
            break;
    }
    Instruction in{};
    int next = free_register;
    auto operand = [&](const ExprNode &child) {
        Source s = emit(child, next, error, ok);
        // The counter advances only for a child that holds a register, so a later sibling cannot
        // overwrite an earlier one's result.
        if (s.kind == Source::Register) ++next;
        return s;
    };
    if (node.kind == ExprKind::If) {
        in.op = Op::Select;
        in.a = operand(*node.condition);
        in.b = operand(*node.left);
        in.c = operand(*node.right);
    } else if (is_comparison(node.kind) && node.left->kind == ExprKind::String &&
               node.right->kind == ExprKind::String) {
        return constant(compare_strings(node.kind, node.left->text, node.right->text));
    } else {
        in.op = op_of(node.kind);
        in.a = operand(*node.left);
        in.b = operand(*node.right);
        // Binary operations carry a constant third source, so the fold test below also covers
        // them.
        in.c = constant(0);
    }
    if (!ok) return {};
    // For example, in 2*3+a the product folds to the constant 6 and only the Add is emitted.
    if (in.a.kind == Source::Constant && in.b.kind == Source::Constant && in.c.kind == Source::Constant)
        return constant(apply(in.op, in.a.value, in.b.value, in.c.value));
    in.target = free_register;
    registers_ = std::max(registers_, free_register + 1);
    code_.push_back(in);
    Source s;
    s.kind = Source::Register;
    s.index = free_register;
    return s;
}

bool ExprProgram::compile(const ExprNode &tree, const std::vector<std::string> &labels, ExprError &error) {
    code_.clear();
    used_.clear();
    registers_ = 0;
    // labels is only borrowed while compiling, hence the reset to null right after.
    labels_ = &labels;
    bool ok = true;
    result_ = emit(tree, 0, error, ok);
    labels_ = nullptr;
    if (!ok) return false;
    // At least one block is allocated, even for a formula that folded to a constant or a bare
    // image and so has no code.
    store_.assign(static_cast<std::size_t>(std::max(registers_, 1)) * kBlock, 0.0);
    return true;
}

void ExprProgram::evaluate(const uint8_t *const *images, std::size_t n, double *out) {
    double *registers = store_.data();
    for (const Instruction &in : code_) {
        switch (in.op) {
            case Op::Add:
                run2<AddOp>(in, registers, images, n);
                break;
            case Op::Subtract:
                run2<SubtractOp>(in, registers, images, n);
                break;
            case Op::Multiply:
                run2<MultiplyOp>(in, registers, images, n);
                break;
            case Op::Divide:
                run2<DivideOp>(in, registers, images, n);
                break;
            case Op::Less:
                run2<LessOp>(in, registers, images, n);
                break;
            case Op::Greater:
                run2<GreaterOp>(in, registers, images, n);
                break;
            case Op::LessEqual:
                run2<LessEqualOp>(in, registers, images, n);
                break;
            case Op::GreaterEqual:
                run2<GreaterEqualOp>(in, registers, images, n);
                break;
            case Op::Equal:
                run2<EqualOp>(in, registers, images, n);
                break;
            case Op::NotEqual:
                run2<NotEqualOp>(in, registers, images, n);
                break;
            case Op::And:
                run2<AndOp>(in, registers, images, n);
                break;
            case Op::Or:
                run2<OrOp>(in, registers, images, n);
                break;
            case Op::Select:
                run_select(in, registers, images, n);
                break;
        }
    }
    // A formula with no instructions still produces output here: a constant fills the block, and a
    // bare variable copies its image's bytes.
    with_loader(result_, registers, images, [&](auto load) {
        for (std::size_t i = 0; i < n; ++i) out[i] = load(i);
    });
}

}  // namespace engine
