/*
 * Tests the engine's pending error: a later set_dll_error replaces an earlier one, clear_dll_error
 * resets the status to 1 with an empty message, and both texts are cut to 255 characters.
 * error_from_exception is called inside a catch block, turns the exception being handled into the
 * message, and records its argument as the routine.
 */
#include "common/pending_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>

#include "common/engine_error.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

TEST(PendingError, LastFailureWinsAndClearingResets) {
    clear_dll_error();
    set_dll_error("first", "A.one");
    set_dll_error("second", "B.two");
    // While an error is pending the status reads 0; clearing brings it back to 1.
    EXPECT_EQ(dll_status(), 0);
    EXPECT_EQ(dll_error_message(), "second");
    EXPECT_EQ(dll_error_routine(), "B.two");
    clear_dll_error();
    EXPECT_EQ(dll_status(), 1);
    EXPECT_EQ(dll_error_message(), "");
}

TEST(PendingError, TextsAreCutTo255) {
    // A 300-character message and a 400-character routine both come back at 255, so each text is
    // cut on its own.
    set_dll_error(std::string(300, 'm'), std::string(400, 'r'));
    EXPECT_EQ(dll_error_message().size(), 255u);
    EXPECT_EQ(dll_error_routine().size(), 255u);
    // Clearing keeps this error from being read by later tests in the same process.
    clear_dll_error();
}

// The message of the exception is the message, with a closing full stop:
// no kind, no module, no address.
TEST(PendingError, AnExceptionGivesItsOwnMessage) {
    const struct {
        std::function<void()> raise;
        std::string message;
    } cases[] = {
        {[] { throw RangeError("Range check error: compression factor 256 is outside 0 to 255"); },
         "Range check error: compression factor 256 is outside 0 to 255."},
        {[] { throw IoError("No space left on device."); }, "No space left on device."},
        {[] { throw std::bad_alloc(); }, "Out of memory."},
        {[] { throw 7; }, "Unknown failure."},
    };
    // Each case throws inside a try so that error_from_exception runs while the exception is
    // handled. A message already ending in a full stop keeps a single one, and bad_alloc and a
    // thrown int get fixed texts.
    for (const auto &c : cases) {
        try {
            c.raise();
        } catch (...) {
            error_from_exception("ProcessFunction");
        }
        EXPECT_EQ(dll_error_message(), c.message);
        EXPECT_EQ(dll_error_routine(), "ProcessFunction");
        clear_dll_error();
    }
}

}  // namespace VELDRA_TEST_FILE
