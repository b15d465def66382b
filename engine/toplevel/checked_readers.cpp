#include "toplevel/checked_readers.h"

#include <string>

#include "common/pending_error.h"
#include "image/orb_header.h"
#include "toplevel/readers.h"

namespace engine {
namespace {

bool get_in_range(int32_t &value, int32_t low, int32_t high, const char *failure, const char *routine) {
    if (!getinteger(value)) {
        set_dll_error(failure, routine);
        return false;
    }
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

bool check_image_side(int32_t value, ImageSide side, const char *routine) {
    if (value >= 1 && value <= kMaxImageSide) return true;
    const bool width = side == ImageSide::Width;
    const std::string parameter = std::string(width ? "Width " : "Height ") + std::to_string(value);
    const std::string remedy =
        std::string("give a ") + (width ? "width" : "height") + " of 1 to " + std::to_string(kMaxImageSide);
    if (value == 0)
        set_dll_error(parameter + ": the image would be 0 pixels " + (width ? "wide" : "high") + "; " + remedy,
                      routine);
    else if (value < 0)
        set_dll_error(parameter + " is below 1: " + remedy, routine);
    else
        set_dll_error(
            parameter + " is more than the " + std::to_string(kMaxImageSide) + " pixels an image holds: " + remedy,
            routine);
    return false;
}

}  // namespace engine
