/*
 * Tests the formula engine: parse_expression turns a text into an ExprNode tree,
 * ExprProgram::compile binds its identifiers to the label list, and evaluate runs the program over
 * rows of 8-bit image pixels into doubles. The helpers below chain these steps for a single pixel,
 * so each case states a formula, pixel values and the expected result or error text. Expected
 * numbers are built with round_real6, which shows that intermediate results are rounded to the
 * six-byte real's precision. Further cases drive ExprScanner token by token, the @FILE test on
 * disk, block evaluation against single pixels, and the two six-byte rounding functions against
 * each other.
 */
#include "formula/expr.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "common/engine_error.h"
#include "common/real6.h"
#include "raster/expr_program.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

namespace {

// value_of passes the images in this same order, so A reads the first image, B the second and C_1
// the third; "C" and "a" are not on the list and fail to compile.
const std::vector<std::string> kLabels = {"A", "B", "C_1"};

// The value of the formula at one pixel where A, B and C_1 hold a, b, c.
double value_of(const std::string &formula, uint8_t a = 0, uint8_t b = 0, uint8_t c = 0) {
    std::unique_ptr<ExprNode> tree;
    ExprError error;
    EXPECT_TRUE(parse_expression(formula, tree, error)) << formula << ": " << error.text();
    // Where parsing left no tree there is nothing to compile; NAN equals nothing, so the case's
    // EXPECT_EQ fails too.
    if (!tree) return NAN;
    ExprProgram program;
    EXPECT_TRUE(program.compile(*tree, kLabels, error)) << formula << ": " << error.text();
    const uint8_t pa[1] = {a}, pb[1] = {b}, pc[1] = {c};
    const uint8_t *images[3] = {pa, pb, pc};
    // NAN stays if evaluate writes nothing, which again makes the comparison fail.
    double out = NAN;
    program.evaluate(images, 1, &out);
    return out;
}

// The error text of a formula that must fail to parse or to compile.
std::string error_of(const std::string &formula) {
    std::unique_ptr<ExprNode> tree;
    ExprError error;
    // Parse and compile errors land in the same ExprError, so one text covers both stages.
    if (parse_expression(formula, tree, error)) {
        ExprProgram program;
        // A formula that passes both stages yields "(no error)", which no expected text matches.
        if (program.compile(*tree, kLabels, error)) return "(no error)";
    }
    return error.text();
}

// Only parses; the type checks are already made here, as TypeCheckIsSymmetric shows.
bool parses(const std::string &formula) {
    std::unique_ptr<ExprNode> tree;
    ExprError error;
    return parse_expression(formula, tree, error);
}

}  // namespace

// Worked example: A*100/255 with A = 51 is 5100/255 = 20. For (A-B)/(A+B)*100 with 200 and 100,
// the quotient 1/3 is rounded to six-byte precision before being multiplied by 100, and the
// product is rounded again.
TEST(Expr, Values) {
    struct Case {
        const char *formula;
        uint8_t a, b;
        double expected;
    } const cases[] = {
        {"A*100/255", 255, 0, 100},
        {"A*100/255", 51, 0, 20},
        {"10-2-3", 0, 0, 5},  // one level groups from the left
        {"8/4/2", 0, 0, 1},
        {"2*3+4", 0, 0, 10},
        {"2+3*4", 0, 0, 14},
        {"2*(3+4)", 0, 0, 14},
        {"(A-B)/(A+B)*100", 200, 100, round_real6(round_real6(100.0 / 300.0) * 100)},
        {"(A-B)/(A+B)", 200, 100, round_real6(1.0 / 3.0)},
        {"A/0", 7, 0, -2147483647.0},
        {"A/B", 7, 0, -2147483647.0},
        {"0-5+A", 9, 0, 4},
        {"@IF(A>100,A,0)", 150, 0, 150},
        {"@IF(A>100,A,0)", 50, 0, 0},
        {"@if(A>100,1,2)", 150, 0, 1},
        {"@If( A > 100 , 1 , 2 )", 100, 0, 2},
        {"@IF(A-B,1,2)", 3, 9, 2},  // a negative condition is false
        {"@IF(A-B,1,2)", 9, 3, 1},
        {"@IF(A>1,@IF(B>1,3,4),5)", 2, 0, 4},
        {"A>0&B>1", 1, 2, 1},
        {"A>0&B>1", 0, 2, 0},
        {"A>0|B>1", 0, 2, 1},
        {"A<>B", 1, 2, 1},
        {"A<=B", 2, 2, 1},
        {"A>=B", 1, 2, 0},
        {"A=B", 2, 2, 1},
        {"\"AB\"<\"B\"", 0, 0, 1},
        {"\"a\"=\"A\"", 0, 0, 0},
        {"\"ab\"<\"abc\"", 0, 0, 1},
        {"\"ab\"<>\"ab\"", 0, 0, 0},
        {"@IF(A>1,\"x\",2)", 5, 0, 0},  // a string as a value is 0
        {".5*2", 0, 0, 1},
        {".+1", 0, 0, 1},  // a lone "." is 0
        {"5.+1", 0, 0, 6},
        {"C_1+1", 0, 0, 1},
        {"0.1*3", 0, 0, round_real6(round_real6(0.1) * 3)},
    };
    // C_1 keeps its default of 0 in every case.
    for (const Case &c : cases) EXPECT_EQ(value_of(c.formula, c.a, c.b), c.expected) << c.formula;
    // From the left (A & B) | B is 1; grouped from the right it would be 0.
    EXPECT_EQ(value_of("A&B|B", 0, 5), 1);
}

// Positions count from 1; an error at the end of the text, as in "A+", names the place just past
// the last character (3). A leading minus is not an operand, so "-5+A" fails at 1.
TEST(Expr, ErrorsNameThePosition) {
    struct Case {
        const char *formula;
        const char *error;
    } const cases[] = {
        {"A B", "Unexpected end-of-line in algebraic expression at position 3"},
        {"1.5.2", "Unexpected end-of-line in algebraic expression at position 4"},
        {"-5+A", "Invalid operand at position 1"},
        {"A+", "Invalid operand at position 3"},
        {"A+)", "Invalid operand at position 3"},
        {"", "Invalid operand at position 1"},
        {"\"x\"", "Algebraic expression evaluated as a simple string at position 1"},
        {"A>\"x\"", "Incompatible data types operations in algebraic expression at position 2"},
        {"\"x\"<A", "Incompatible data types operations in algebraic expression at position 4"},
        {"(A>1)*2", "Incompatible data types operations in algebraic expression at position 6"},
        {"2*\"x\"", "Incompatible data types operations in algebraic expression at position 2"},
        {"@IF (A>1,1,2)", "IF missing leading paren at position 4"},
        {"@IF(A>1 1,2)", "Missing comma at position 9"},
        {"@IF(A>1,1;2)", "Missing comma at position 10"},
        {"@IF(A,1,2", "IF Missing closing paren at position 10"},
        {"@FILE x", "FILE missing leading paren at position 6"},
        {"@FILE(\"x", "FILE parameter not valid string at position 8"},
        {"@FILE(\"x\"", "FILE Missing closing paren at position 10"},
        {"@FOO(1)", "Tok_Convert_Function never processed at position 1"},
        {"(A+1", "closing parenthasis at position 5"},
        {"A==B", "Invalid comparison == at position 2"},
        {"A=<B", "Invalid comparison =< at position 2"},
        {"A#B", "Invalid symbol # at position 2"},
        {"A+\"abc", "Unterminated string at position 3"},
        {"C+1", "Eval_Algebra_Var - variable C not found in list at position 1"},
        {"A+a", "Eval_Algebra_Var - variable a not found in list at position 3"},
        {"@IF(A>1,B,Z)", "Eval_Algebra_Var - variable Z not found in list at position 11"},
    };
    for (const Case &c : cases) EXPECT_EQ(error_of(c.formula), c.error) << c.formula;
}

TEST(Expr, ScannerHandsOutOneTokenAtATime) {
    // Kinds and texts as a reader that walks a formula sees them: @IF stops
    // after its parenthesis, @FILE holds its string, a comma is refused.
    struct Case {
        const char *text;
        std::size_t offset;
        std::vector<std::pair<ExprKind, std::string>> tokens;
    } cases[] = {
        {"A1+_b*2",
         0,
         {{ExprKind::Identifier, "A1"},
          {ExprKind::Add, "+"},
          {ExprKind::Identifier, "_b"},
          {ExprKind::Multiply, "*"},
          {ExprKind::Number, ""},
          {ExprKind::End, ""}}},
        {"@if(x<=\"s\")",
         0,
         {{ExprKind::If, "IF"},
          {ExprKind::Identifier, "x"},
          {ExprKind::LessEqual, "<="},
          {ExprKind::String, "s"},
          {ExprKind::Close, ")"},
          {ExprKind::End, ""}}},
        {"@File(\"a b\" ) C", 0, {{ExprKind::File, "FILE"}, {ExprKind::Identifier, "C"}, {ExprKind::End, ""}}},
        {"A,B", 0, {{ExprKind::Identifier, "A"}, {ExprKind::Error, "Invalid symbol ,"}}},
        {"A+BC", 3, {{ExprKind::Identifier, "C"}, {ExprKind::End, ""}}},
        {"A", 5, {{ExprKind::End, ""}}},
        {"@IF (A", 0, {{ExprKind::Error, "IF missing leading paren"}}},
    };
    for (const auto &c : cases) {
        // The scanner starts at the given offset; an offset past the end, as 5 in "A", gives End
        // at once.
        ExprScanner scanner(c.text, c.offset);
        for (const auto &[kind, text] : c.tokens) {
            auto token = scanner.next();
            EXPECT_EQ(token->kind, kind) << c.text << " at " << token->position;
            // Number and End tokens have their text left unchecked.
            if (kind != ExprKind::Number && kind != ExprKind::End) {
                EXPECT_EQ(token->text, text) << c.text;
            }
        }
    }
    // take consumes the comma across the spaces around it, after which next reads "B" and the
    // offset is 5, the full length of "A , B".
    ExprScanner scanner("A , B");
    scanner.next();
    EXPECT_TRUE(scanner.take(','));
    EXPECT_EQ(scanner.next()->text, "B");
    EXPECT_EQ(scanner.offset(), 5u);
}

// A 1 followed by 39 zeros throws RangeError instead of returning false, while 37 zeros still
// parse.
TEST(Expr, NumberBeyondTheSixByteRealIsARangeError) {
    std::unique_ptr<ExprNode> tree;
    ExprError error;
    EXPECT_THROW(parse_expression("A+1" + std::string(39, '0'), tree, error), RangeError);
    EXPECT_TRUE(parse_expression("A+1" + std::string(37, '0'), tree, error));
}

// Each pair holds the same check with its operands swapped; both forms must agree, whichever way.
TEST(Expr, TypeCheckIsSymmetric) {
    const std::pair<const char *, const char *> mirrored[] = {
        {"A>B+1", "B+1<A"},
        {"A&B>1", "B>1&A"},
        {"A>0&B>1", "B>1&A>0"},
        {"A>\"x\"", "\"x\"<A"},
        {"A=@IF(A,1,2)", "@IF(A,1,2)=A"},
        {"\"a\"<\"b\"", "\"b\">\"a\""},
        {"(A>1)+1", "1+(A>1)"},
    };
    for (const auto &[left, right] : mirrored) EXPECT_EQ(parses(left), parses(right)) << left << " / " << right;
    EXPECT_TRUE(parses("A>B+1"));
    EXPECT_TRUE(parses("A&B>1"));
    // A comparison of a number with a string, or a comparison's result used in arithmetic, is
    // refused at parse time.
    EXPECT_FALSE(parses("A>\"x\""));
    EXPECT_FALSE(parses("(A>1)+1"));
}

TEST(Expr, FileIsTestedOnceAndNeverCreated) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("veldra_expr_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string present = (dir / "x.img").string();
    const std::string absent = (dir / "none.img").string();
    std::ofstream(present) << "x";
    // A present file that can be written gives 1.
    EXPECT_EQ(value_of("@FILE(\"" + present + "\")"), 1);
    // An absent file gives 0, so the sum is A alone, 4.
    EXPECT_EQ(value_of("@FILE(\"" + absent + "\")+A", 4), 4);
    // Testing for the file must not leave it behind.
    EXPECT_FALSE(fs::exists(absent));
    // An empty name gives 0.
    EXPECT_EQ(value_of("@FILE(\"\")"), 0);
    EXPECT_EQ(value_of("@file(\"" + present + "\")*A", 3), 3);
    if (::geteuid() != 0) {  // the superuser may write any file
        ::chmod(present.c_str(), 0444);
        // Once the file is read-only the result is 0, so @FILE checks that the file can be
        // written, not merely that it exists.
        EXPECT_EQ(value_of("@FILE(\"" + present + "\")"), 0);
    }
    fs::remove_all(dir);
}

TEST(Expr, BlockEvaluationMatchesOnePixelAtATime) {
    std::unique_ptr<ExprNode> tree;
    ExprError error;
    const std::string formula = "@IF(A>B,(A-B)/(A+B)*100+100,B*2-A/3)";
    ASSERT_TRUE(parse_expression(formula, tree, error));
    ExprProgram program;
    ASSERT_TRUE(program.compile(*tree, kLabels, error));
    // The arrays span one whole block; c stays all zero for C_1.
    std::vector<uint8_t> a(ExprProgram::kBlock), b(ExprProgram::kBlock), c(ExprProgram::kBlock);
    for (std::size_t i = 0; i < a.size(); ++i) {
        // i*7 and i*13+5 wrap modulo 256, so across the block A is above B in some pixels and
        // below it in others, taking both branches of @IF.
        a[i] = static_cast<uint8_t>(i * 7);
        b[i] = static_cast<uint8_t>(i * 13 + 5);
    }
    const uint8_t *images[3] = {a.data(), b.data(), c.data()};
    std::vector<double> out(a.size());
    program.evaluate(images, a.size(), out.data());
    // Every 97th pixel is checked against a single-pixel run of the same formula, keeping the
    // number of separate compilations small while sampling across the block.
    for (std::size_t i = 0; i < a.size(); i += 97) EXPECT_EQ(out[i], value_of(formula, a[i], b[i])) << i;
}

// 2^-40 at 1 lies exactly halfway between two neighbouring six-byte values, so those inputs, and
// their negatives and odd multiples, test how both functions break ties.
TEST(Expr, IntermediateRoundingMatchesTheSixByteReal) {
    // Exact halves of the last kept bit (2^-39 at 1) included.
    const double values[] = {0.1,
                             1.0 / 3,
                             2.0 / 3,
                             100.0 / 3,
                             1e10 / 7,
                             -0.1,
                             -2.0 / 3,
                             255.0 / 7,
                             12345.678901234567,
                             1 + std::ldexp(1.0, -40),
                             -(1 + std::ldexp(1.0, -40)),
                             1 + 3 * std::ldexp(1.0, -40),
                             std::ldexp(1.0, 40) - 0.5,
                             255 + std::ldexp(255.0, -40)};
    // The two rounding functions must give bit-for-bit equal doubles for every value.
    for (double v : values) EXPECT_EQ(round_to_real6_precision(v), round_real6(v)) << v;
}

}  // namespace VELDRA_TEST_FILE
