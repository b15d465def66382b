/*
 * Every seam joins one table when it is made and leaves it when destroyed.
 */
#include "core/seam.h"

#include <algorithm>

namespace {

std::vector<const SeamEntry *> &entries() {
    // The table is made on its first use, so seams built during static initialisation find it
    // ready.
    static std::vector<const SeamEntry *> table;
    return table;
}

}  // namespace

SeamEntry::SeamEntry(std::source_location where, bool declaredPart) : where_(where), declaredPart_(declaredPart) {
    entries().push_back(this);
}

SeamEntry::~SeamEntry() { std::erase(entries(), this); }

const std::vector<const SeamEntry *> &seamTable() { return entries(); }
