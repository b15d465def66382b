// Which cells of a protected sheet may change: those whose cell format
// unlocks them (<protection locked="0"/>); a spreadsheet program refuses
// to change any other.
#pragma once

#include <set>
#include <string>

#include "workbook/zip_archive.h"

namespace engine {

// The cell formats of the styles part that leave a cell unlocked, by
// their index as a cell's s attribute gives it ("3"). None for a workbook
// without styles, whose cells are all locked. False, with `error`, when
// the part cannot be read.
bool unlocked_formats(ZipArchive &zip, const std::string &styles_part, std::set<std::string> &unlocked,
                      std::string &error);

}  // namespace engine
