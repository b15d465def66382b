// The names of the parts of a workbook's package: where a relationship
// leads, where a part's relationships are.
#pragma once

#include <string>

namespace engine {

// "xl/worksheets/../sharedStrings.xml" as "xl/sharedStrings.xml".
std::string normalised_part(const std::string &path);
// The folder of a part with its slash ("xl/"), or "".
std::string folder_of(const std::string &part);
// The relationships part of a part ("xl/_rels/workbook.xml.rels"; of the
// package, "" gives "_rels/.rels").
std::string relationships_part(const std::string &part);

}  // namespace engine
