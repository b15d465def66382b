#include "thresholds.h"

#include <string>

#include "common/pending_error.h"
#include "drivers.h"
#include "readers.h"

namespace engine {
namespace {

bool is_byte(int32_t value) { return value >= 0 && value <= 255; }

// One threshold, stored as soon as it is read. A malformed value keeps the
// digits read before its bad character, as the byte reader does. A value
// outside 0 to 255 is refused and the threshold keeps its former value:
// kept to its low eight bits it would silently narrow or widen the valid
// range of every later command (300 would become 44, -1 would become 255).
bool get_threshold(uint8_t &value) {
    static const char *kRoutine = "toplevel.getbyte";
    int32_t wide = 0;
    if (!getinteger(wide)) {
        if (is_byte(wide)) value = static_cast<uint8_t>(wide);
        set_dll_error("Unable to convert parameter string to byte", kRoutine);
        return false;
    }
    if (!is_byte(wide)) {
        set_dll_error("Parameter value " + std::to_string(wide) + " is outside 0 to 255", kRoutine);
        return false;
    }
    value = static_cast<uint8_t>(wide);
    return true;
}

}  // namespace

Thresholds &thresholds() {
    static Thresholds t;
    return t;
}

ClassRange valid_range(int header_lower, int header_upper) {
    const Thresholds &t = thresholds();
    if (!(t.lower == 0 && t.upper == 0) && t.upper > t.lower) return {t.lower, t.upper};
    if (!(header_lower == 0 && header_upper == 0) && header_lower < header_upper) return {header_lower, header_upper};
    return {0, 255};
}

void driver_threshold(char) {
    Thresholds &t = thresholds();
    if (!get_threshold(t.lower)) return;
    if (!get_threshold(t.upper)) return;
    get_threshold(t.percent);
}

}  // namespace engine
