// The cell formats that show a number with so many decimals ("0",
// "0.00"), as the cells an extension writes need them: a plain cell format
// of the workbook's styles that shows them is used again, else one is
// added to the styles part (with its number format when the workbook has
// none of that code).
#pragma once

#include <map>
#include <set>
#include <string>

#include "workbook/package_writer.h"
#include "workbook/zip_archive.h"

namespace engine {

// The cell formats that show numbers with so many decimals, found in the
// styles part or added to it: their indices by decimals, and the edits of
// the part. A workbook without styles shows such numbers in the general
// format.
bool number_styles(ZipArchive &zip, const std::string &part, const std::set<int> &decimals,
                   std::map<int, std::string> &styles, PartEdits &edits, std::string &error);

}  // namespace engine
