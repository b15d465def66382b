// The texts of cells as a workbook stores them: the characters that XML
// cannot hold, or reads otherwise (a carriage return), written _xHHHH_,
// and an underscore that would read so written _x005F_.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// A text (UTF-8, or Latin-1 made UTF-8) as the character data of a cell,
// escaped for XML too.
std::string escaped_cell_text(std::string_view text);

// A cell's text as read from the workbook (XML references already
// resolved), its _xHHHH_ escapes undone.
std::string unescaped_cell_text(const std::string &text);

}  // namespace engine
