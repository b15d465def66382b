#include "common/pending_error.h"

#include <gtest/gtest.h>

#include "common/engine_error.h"

using namespace engine;

TEST(PendingError, LastFailureWinsAndClearingResets) {
    clear_dll_error();
    set_dll_error("first", "A.one");
    set_dll_error("second", "B.two");
    EXPECT_EQ(dll_status(), 0);
    EXPECT_EQ(dll_error_message(), "second");
    EXPECT_EQ(dll_error_routine(), "B.two");
    clear_dll_error();
    EXPECT_EQ(dll_status(), 1);
    EXPECT_EQ(dll_error_message(), "");
}

TEST(PendingError, TextsAreCutTo255) {
    set_dll_error(std::string(300, 'm'), std::string(400, 'r'));
    EXPECT_EQ(dll_error_message().size(), 255u);
    EXPECT_EQ(dll_error_routine().size(), 255u);
    clear_dll_error();
}

TEST(PendingError, ExceptionDescriptionHasTwoLinesEndingInFullStop) {
    try {
        throw RangeError("Range check error");
    } catch (...) {
        error_from_exception("ProcessFunction");
    }
    const std::string &m = dll_error_message();
    EXPECT_EQ(m.rfind("Exception RangeError in module ", 0), 0u) << m;
    auto nl = m.find('\n');
    ASSERT_NE(nl, std::string::npos);
    EXPECT_EQ(m.substr(nl + 1), "Range check error.");
    EXPECT_EQ(dll_error_routine(), "ProcessFunction");
    clear_dll_error();
}
