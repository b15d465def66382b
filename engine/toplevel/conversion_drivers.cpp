// The table of the format conversions of one shape and their driver.
#include <string>

#include "common/files.h"
#include "common/pending_error.h"
#include "file_safety/output_file.h"
#include "formats/ascii_grid.h"
#include "formats/erdas.h"
#include "formats/idrisi_vector_conversion.h"
#include "formats/surfer.h"
#include "toplevel/conversions.h"
#include "toplevel/drivers.h"
#include "toplevel/readers.h"
#include "vector/vector_formats.h"

namespace engine {
namespace {

// Each letter must be unique, because conversion_of returns the first row that matches. Only the
// 'V' row sets map_kind; the others keep its null default. For the 'V' row, open_map_as decides
// how the input is read, so its from value is consulted only if its format cannot be found.
constexpr Conversion kConversions[] = {
    {.letter = 'A',
     .command = "ASCII export",
     .from = FileForm::Binary,
     .to = FileForm::Text,
     .convert = [](ConversionInput &image, OutputFile &text) { orb_to_ascii(image.binary, text.text()); }},
    {.letter = 'E',
     .command = "ERDAS export",
     .from = FileForm::Binary,
     .to = FileForm::Binary,
     .convert = [](ConversionInput &image, OutputFile &erdas) { orb_to_erdas(image.binary, erdas.binary()); }},
    {.letter = 'T',
     .command = "ERDAS trailer import",
     .from = FileForm::Binary,
     .to = FileForm::Text,
     .convert = [](ConversionInput &trailer, OutputFile &table) { trailer_to_colors(trailer.binary, table.text()); }},
    {.letter = 'S',
     .command = "Surfer grid export",
     .from = FileForm::Binary,
     .to = FileForm::Binary,
     .convert = [](ConversionInput &image, OutputFile &grid) { orb_to_grid(image.binary, grid.binary()); }},
    {.letter = 'G',
     .command = "Surfer grid import",
     .from = FileForm::Binary,
     .to = FileForm::Binary,
     .convert = [](ConversionInput &grid, OutputFile &image) { grid_to_orb(grid.binary, image.binary()); }},
    {.letter = 'V',
     .command = "IDRISI vector import",
     .from = FileForm::Text,
     .to = FileForm::Text,
     .map_kind = "VEC",
     .convert = [](ConversionInput &vec, OutputFile &map) { vec_to_bna(vec, map.text()); }},
};

// This is a linear search over six rows. An unknown letter gives null.
const Conversion *conversion_of(char letter) {
    for (const Conversion &c : kConversions)
        if (c.letter == letter) return &c;
    return nullptr;
}

}  // namespace

// The span covers the whole table, in the order of its rows.
std::span<const Conversion> conversions() { return kConversions; }

void driver_convert(char letter) {
    const Conversion *row = conversion_of(letter);
    // An unknown letter is reported before any parameter is read, so no file is opened or created.
    if (!row) {
        set_dll_error("No conversion is known by the letter " + std::string(1, letter), "toplevel.driver_convert");
        return;
    }
    std::string input_name, output_name;
    if (!getfilename(input_name) || !getfilename(output_name)) return;
    ConversionInput input;
    // If vector_format_of_kind finds no format for the row's kind, map_format is null and the
    // input is opened by the row's from form instead.
    const VectorFormat *map_format = row->map_kind ? vector_format_of_kind(row->map_kind) : nullptr;
    const bool opened = map_format                      ? open_map_as(*map_format, input_name, input)
                        : row->from == FileForm::Binary ? OpenFile(input.binary, input_name, kRead)
                                                        : OpenText(input.text, input_name, kRead);
    if (!opened) return;
    OutputFile output;
    // The to form chooses a binary or a text output. Either way, the input name is recorded as the
    // output's input.
    const bool created = row->to == FileForm::Binary ? output.create(output_name, {input_name})
                                                     : output.create_text(output_name, {input_name});
    if (!created) return;
    row->convert(input, output);
    // The input is closed before the commit, after the worker has run.
    close_map(input);
    output.commit();
}

}  // namespace engine
