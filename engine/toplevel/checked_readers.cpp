/*
 * Reads an integer parameter, checks it against the range of the narrower target type, and only
 * then narrows it. A value that does not fit fails with a message that names the value and the
 * range.
 */
#include "toplevel/checked_readers.h"

#include <string>

#include "common/pending_error.h"
#include "toplevel/readers.h"

namespace engine {
namespace {

bool get_in_range(int32_t &value, int32_t low, int32_t high, const char *failure, const char *routine) {
    // A parameter that cannot be read as an integer reports the caller's own failure text.
    if (!getinteger(value)) {
        set_dll_error(failure, routine);
        return false;
    }
    // For example, -1 read as a byte gives "Parameter value -1 is outside 0 to 255".
    if (value < low || value > high) {
        set_dll_error("Parameter value " + std::to_string(value) + " is outside " + std::to_string(low) + " to " +
                          std::to_string(high),
                      routine);
        return false;
    }
    return true;
}

}  // namespace

bool getbyte_checked(uint8_t &value) {
    int32_t wide = 0;
    if (!get_in_range(wide, 0, 255, "Unable to convert parameter string to byte", "toplevel.getbyte")) return false;
    // The range check has already passed, so this cast keeps the value unchanged.
    value = static_cast<uint8_t>(wide);
    return true;
}

bool getsmallint_checked(int16_t &value) {
    int32_t wide = 0;
    if (!get_in_range(wide, -32768, 32767, "Unable to convert parameter string to integer", "toplevel.getsmallint"))
        return false;
    value = static_cast<int16_t>(wide);
    return true;
}

}  // namespace engine
