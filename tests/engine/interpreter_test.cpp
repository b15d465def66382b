/*
 * Tests the command interpreter against its two pieces of shared state: the pending error and the
 * global thresholds. The tests cover the command table, how names are normalised, how unknown
 * names and byte-order marks are refused, how the threshold command parses its bytes, and how
 * valid_range picks a range. Each command either sets a status of 1 or leaves status 0 with a
 * message and the routine that failed.
 */
#include "toplevel/interpreter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/pending_error.h"
#include "toplevel/thresholds.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

// Both hooks reset the pending error and the thresholds, so no test starts from another test's
// leftovers.
class Interpreter : public ::testing::Test {
protected:
    void SetUp() override {
        clear_dll_error();
        thresholds() = Thresholds{};
    }
    void TearDown() override {
        clear_dll_error();
        thresholds() = Thresholds{};
    }
};

TEST_F(Interpreter, TableHas72UniqueNames) {
    std::size_t count = 0;
    const CommandEntry *table = command_table(count);
    EXPECT_EQ(count, 72u);
    std::set<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        // Long and short names go into one set, so a short name that equals any long name fails
        // too.
        EXPECT_TRUE(names.insert(table[i].long_name).second) << table[i].long_name;
        EXPECT_TRUE(names.insert(table[i].short_name).second) << table[i].short_name;
    }
}

TEST_F(Interpreter, NamesAreUpperCasedAndTrimmed) {
    // Controls trims spaces, tabs, CR and LF at both ends and keeps the inner blank.
    EXPECT_EQ(normalise_command_name("  p t\t\r\n", NameTrim::Controls), "P T");
    // BlanksAndTabs trims only blanks and tabs, so the trailing CR LF stays.
    EXPECT_EQ(normalise_command_name(" p t\r\n", NameTrim::BlanksAndTabs), "P T\r\n");
    // Only ASCII letters are upper-cased; the UTF-8 bytes of é pass through unchanged.
    EXPECT_EQ(normalise_command_name("Process été", NameTrim::Controls), "PROCESS \xc3\xa9T\xc3\xa9");
}

TEST_F(Interpreter, UnknownCommandsAreReportedWithTheNormalisedName) {
    // The doubled inner blank is not collapsed, so that name is reported as unknown too.
    for (const char *name : {"Process Import Idrisi Palette", "PROCESS  SERIES MAX", "nothing"}) {
        clear_dll_error();
        interpretfunction(name, "");
        EXPECT_EQ(dll_status(), 0);
        EXPECT_EQ(dll_error_message(),
                  "Unable to interpret OptionFunction : " + normalise_command_name(name, NameTrim::Controls));
        EXPECT_EQ(dll_error_routine(), "toplevel.interpretfunction");
    }
}

// A byte-order mark is no part of a command, wherever a caller hands it
// in: the command is refused as every reader refuses a line that holds
// one, naming the mark, and nothing runs (the thresholds stay).
TEST_F(Interpreter, AByteOrderMarkInTheNameOrParametersIsRefused) {
    const std::string refusal =
        "A byte-order mark stands inside a command (a mark may only stand before a text's first line): ";
    const struct {
        const char *where;
        std::string name;
        std::string parameters;
        std::string message;
    } cases[] = {
        {"before the name", "\xef\xbb\xbfp t", "20, 30, 40", refusal + "<byte-order mark>p t"},
        {"in the middle of the name", "p\xef\xbb\xbf t", "20, 30, 40", refusal + "p<byte-order mark> t"},
        {"in the parameters",
         "p t",
         "20, \xef\xbb\xbf"
         "30, 40",
         refusal + "20, <byte-order mark>30, 40"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        clear_dll_error();
        interpretfunction(c.name, c.parameters);
        EXPECT_EQ(dll_status(), 0);
        EXPECT_EQ(dll_error_message(), c.message);
        EXPECT_EQ(dll_error_routine(), "toplevel.interpretfunction");
        // The lower threshold keeping its default shows that the command never ran.
        EXPECT_EQ(thresholds().lower, Thresholds{}.lower);
    }
}

TEST_F(Interpreter, ThresholdStoresEachValueAsItIsRead) {
    interpretfunction("p t", "10, 200, 60");
    EXPECT_EQ(dll_status(), 1);
    EXPECT_EQ(thresholds().lower, 10);
    EXPECT_EQ(thresholds().upper, 200);
    EXPECT_EQ(thresholds().percent, 60);

    // The long name reaches the same command as "p t"; 12 is stored before "x" fails, so percent
    // keeps 60.
    interpretfunction("PROCESS THRESHOLD", "12, x");
    EXPECT_EQ(dll_status(), 0);
    EXPECT_EQ(dll_error_message(), "Unable to convert parameter string to byte");
    EXPECT_EQ(thresholds().lower, 12);
    EXPECT_EQ(thresholds().percent, 60);
}

TEST_F(Interpreter, ThresholdsOutsideAByteAreRefusedNotWrapped) {
    // Each case starts from thresholds 10, 200 and 60.
    struct Case {
        const char *parameters;
        int lower, upper, percent;
        const char *message;  // empty: no error
    };
    // Values are stored one by one until a failure. With "20, 300, 50", lower becomes 20 and upper
    // stays 200. "5x" stores 5 before it is refused, while "300x" leaves 200.
    const Case cases[] = {
        {"0, 255, 100", 0, 255, 100, ""},
        {"20, 300, 50", 20, 200, 60, "Parameter value 300 is outside 0 to 255"},
        {"-1, 100, 50", 10, 200, 60, "Parameter value -1 is outside 0 to 255"},
        {"20, 30, 256", 20, 30, 60, "Parameter value 256 is outside 0 to 255"},
        {"20, 5x, 50", 20, 5, 60, "Unable to convert parameter string to byte"},
        {"20, 300x, 50", 20, 200, 60, "Unable to convert parameter string to byte"},
    };
    for (const Case &c : cases) {
        clear_dll_error();
        thresholds() = Thresholds{10, 200, 60};
        interpretfunction("PROCESS THRESHOLD", c.parameters);
        // An empty message means success, status 1; any message means status 0.
        EXPECT_EQ(dll_status(), *c.message ? 0 : 1) << c.parameters;
        EXPECT_EQ(dll_error_message(), c.message) << c.parameters;
        if (*c.message) {
            EXPECT_EQ(dll_error_routine(), "toplevel.getbyte") << c.parameters;
        }
        EXPECT_EQ(thresholds().lower, c.lower) << c.parameters;
        EXPECT_EQ(thresholds().upper, c.upper) << c.parameters;
        EXPECT_EQ(thresholds().percent, c.percent) << c.parameters;
    }
}

TEST_F(Interpreter, ValidRangePrefersThresholdsThenHeaderLimits) {
    struct Case {
        uint8_t tl, tu;
        int hl, hu, lower, upper;
    };
    // Thresholds win when upper exceeds lower, as 10,200 and 0,5 do. Otherwise the header limits
    // apply if they are ordered, as 1,250 are. Otherwise the range is 0 to 255, as for a header of
    // 250,1.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 255},
        {10, 200, 1, 250, 10, 200},
        {0, 0, 1, 250, 1, 250},
        {200, 10, 1, 250, 1, 250},
        {0, 0, 250, 1, 0, 255},
        {0, 5, 0, 0, 0, 5},
    };
    for (const Case &c : cases) {
        thresholds().lower = c.tl;
        thresholds().upper = c.tu;
        ClassRange r = valid_range(c.hl, c.hu);
        EXPECT_EQ(r.lower, c.lower);
        EXPECT_EQ(r.upper, c.upper);
    }
}

}  // namespace VELDRA_TEST_FILE
