// The relation between rainfall and the background: "P" (the rain follows
// the background: ratio = value / v, value = ratio x v) or "N" (it runs
// against it: ratio = value x v, value = ratio / v).
#pragma once

#include <string_view>

#include "cal_text.h"

namespace ucal32 {

enum class Relation { P, N };

// "P" or "N" in either letter case, blanks around allowed.
inline bool relation_of(const char *text, Relation &relation) {
    std::string_view t = trim_blanks(text ? text : "");
    if (t == "P" || t == "p") {
        relation = Relation::P;
        return true;
    }
    if (t == "N" || t == "n") {
        relation = Relation::N;
        return true;
    }
    return false;
}

}  // namespace ucal32
