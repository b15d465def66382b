#include "thresholds.h"

#include "drivers.h"
#include "readers.h"

namespace engine {

Thresholds &thresholds() {
    static Thresholds t;
    return t;
}

ClassRange valid_range(int header_lower, int header_upper) {
    const Thresholds &t = thresholds();
    if (!(t.lower == 0 && t.upper == 0) && t.upper > t.lower) return {t.lower, t.upper};
    if (!(header_lower == 0 && header_upper == 0) && header_lower < header_upper)
        return {header_lower, header_upper};
    return {0, 255};
}

void driver_threshold(char) {
    Thresholds &t = thresholds();
    if (!getbyte(t.lower)) return;
    if (!getbyte(t.upper)) return;
    getbyte(t.percent);
}

}  // namespace engine
