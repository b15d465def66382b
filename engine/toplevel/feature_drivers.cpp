// Drivers of the statistics of image series over the features of a map
// and of the burning of a map's features into an image.
#include <string>
#include <vector>

#include "common/companion.h"
#include "common/files.h"
#include "common/runaway.h"
#include "common/text.h"
#include "file_safety/file_hold.h"
#include "file_safety/output_file.h"
#include "image/image_list.h"
#include "raster/map_burn.h"
#include "toplevel/checked_readers.h"
#include "toplevel/drivers.h"
#include "toplevel/readers.h"
#include "toplevel/thresholds.h"
#include "vector/feature_stats.h"
#include "vector/vector_formats.h"

namespace engine {
namespace {

// A table named .xls or .xlsx (any case) is a workbook.
bool is_workbook_name(const std::string &name) {
    const std::string extension = upper_ascii(name.substr(strip_extension(name).size()));
    return extension == ".XLS" || extension == ".XLSX";
}

// The workbook file of a table name: a name ending in .xls is the .xlsx
// beside it (the x in the case of the s).
std::string workbook_file(const std::string &name) {
    if (upper_ascii(name.substr(strip_extension(name).size())) != ".XLS") return name;
    return name + (name.back() == 'S' ? "X" : "x");
}

}  // namespace

void driver_stats(char letter) {
    std::string list_name, map_name, table_name;
    uint8_t window = 0;
    if (!getfilename(list_name) || !getfilename(map_name) || !getfilename(table_name) || !getbyte_checked(window))
        return;
    file_list list;
    if (!read_list_file(list, list_name)) return;
    OpenMap map;
    if (!open_map(map_name, map)) return;

    const bool workbook = is_workbook_name(table_name);
    const std::string table_file = workbook ? workbook_file(table_name) : table_name;
    // An existing table is read, extended and written again: held for the
    // whole, so that another command extending it meanwhile waits.
    FileHold hold;
    if (!hold_file(hold, table_file, workbook ? "Common.OpenFile" : "Common.OpenText")) return;
    std::vector<std::string> inputs = list_inputs(list_name, list);
    inputs.push_back(map_name);
    OutputFile table;
    if (!(workbook ? table.create(table_file, inputs) : table.create_text(table_file, inputs))) return;
    const Thresholds &t = thresholds();
    const std::vector<std::string> notices = get_stats(list,
                                                       map,
                                                       {.existing = table_file, .workbook = workbook, .output = &table},
                                                       {.letter = letter,
                                                        .window_size = window,
                                                        .threshold_lower = t.lower,
                                                        .threshold_upper = t.upper,
                                                        .threshold_percent = t.percent});
    close_map(map);
    // Said only once the table is in place: a failed write said nothing of
    // where it went.
    if (!table.commit()) return;
    for (const std::string &notice : notices) show_message(notice);
}

void driver_map(char) {
    std::string map_name, image_name;
    if (!getfilename(map_name) || !getfilename(image_name)) return;
    // Held from its reading to its replacement, so that another command
    // changing it meanwhile waits and is kept.
    FileHold hold;
    if (!hold_file(hold, image_name, "Common.OpenFile")) return;
    BinaryFile image;
    if (!OpenFile(image, image_name, kRead)) return;
    OpenMap map;
    if (!open_map(map_name, map)) return;
    // The image changes whole or not at all: it is written anew beside
    // itself and replaced when the burning succeeded.
    OutputFile output;
    if (!output.create(image_name, {map_name})) return;
    process_map(map, image, output.binary());
    close_map(map);
    CloseFile(image);
    output.commit();
}

}  // namespace engine
