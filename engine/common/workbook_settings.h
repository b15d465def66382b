// The settings a workbook's elements hold in their attributes (how a
// sheet, its rows, its cells and the workbook's window show and print),
// checked against what writing the workbook again keeps: the workbook
// reader (workbook.h) notes a setting that would be lost.
//
//     std::string unkept;
//     note_settings("row", attributes, unkept);   // "hidden rows" for hidden="1"
#pragma once

#include <string>
#include <string_view>

namespace engine {

// An attribute's value as its default is written: "true" and "false" as
// "1" and "0".
std::string_view setting_value(std::string_view value);

// Notes in `unkept` (when it is still empty) the first attribute of the
// element whose value writing it again would lose: a known setting whose
// value shows otherwise than the writer's default ("hidden rows"), or an
// attribute unknown to an element whose settings are all known ("the row
// setting foo"). Attributes of other namespaces are such unknown ones,
// but for the marks some writers leave on every element (an id, a text
// descent). Elements without settings of their own, and the settings
// read as values (a sheet's zoom, its margins, the active tab), are
// passed over.
void note_settings(std::string_view element, const char **attributes, std::string &unkept);

}  // namespace engine
