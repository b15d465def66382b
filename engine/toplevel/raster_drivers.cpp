// Drivers of the raster commands: image algebra, window, compress, new
// image, raw import and the moving-window filter.
#include <algorithm>
#include <string>
#include <vector>

#include "common/engine_error.h"
#include "common/files.h"
#include "common/pending_error.h"
#include "raster/algebra.h"
#include "raster/compress.h"
#include "raster/filter.h"
#include "raster/new_image.h"
#include "raster/raw_import.h"
#include "raster/window.h"
#include "toplevel/checked_readers.h"
#include "toplevel/drivers.h"
#include "toplevel/readers.h"
#include "toplevel/thresholds.h"

namespace engine {
namespace {

// Opens the input for reading and creates the output; on failure closes
// what was opened (the open routine set the error).
bool open_pair(BinaryFile &input, const std::string &input_name, BinaryFile &output,
               const std::string &output_name) {
    if (!OpenFile(input, input_name, kRead)) return false;
    if (!OpenFile(output, output_name, kCreate)) {
        CloseFile(input);
        return false;
    }
    return true;
}

void close_pair(BinaryFile &input, BinaryFile &output) {
    CloseFile(output);
    CloseFile(input);
}

// The formula may hold commas inside parentheses (@IF): pieces are joined
// back with "," while more "(" than ")" have been read.
bool read_expression(std::string &expression) {
    std::string token;
    long depth = 0;
    bool first = true;
    do {
        if (!getstring(token)) return false;
        depth += std::count(token.begin(), token.end(), '(') - std::count(token.begin(), token.end(), ')');
        expression = first ? token : expression + "," + token;
        first = false;
    } while (depth > 0);
    expression = cut(expression);
    return true;
}

}  // namespace

void driver_algebra(char) {
    std::string expression, output_name;
    if (!read_expression(expression)) return;
    if (!getstring(output_name)) return;
    BinaryFile output;
    if (!OpenFile(output, output_name, kCreate)) return;
    file_list variables;
    variables.list_init();
    for (;;) {
        std::string label, file_name;
        if (!getoptstring(label)) break;
        if (!getstring(file_name)) {
            CloseFile(output);
            return;
        }
        variables.list_add(file_name, label);
    }
    process_algebra(variables, output, expression);
    variables.list_free();
    CloseFile(output);
}

void driver_compress(char) {
    std::string input_name, output_name;
    int32_t factor = 0;
    if (!getstring(input_name) || !getstring(output_name) || !getinteger(factor)) return;
    BinaryFile input, output;
    if (!open_pair(input, input_name, output, output_name)) return;
    if (factor < 0 || factor > 255) {
        close_pair(input, output);
        throw RangeError("Range check error: compression factor " + std::to_string(factor) +
                         " is outside 0 to 255");
    }
    process_compress(input, output, static_cast<uint8_t>(factor));
    close_pair(input, output);
}

void driver_window(char) {
    std::string input_name, output_name;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!getstring(input_name) || !getstring(output_name) || !getinteger(x1) || !getinteger(y1) ||
        !getinteger(x2) || !getinteger(y2))
        return;
    BinaryFile input, output;
    if (!open_pair(input, input_name, output, output_name)) return;
    process_window(input, output, y1, x1, y2, x2);
    close_pair(input, output);
}

void driver_new_image(char) {
    std::string output_name;
    int32_t width = 0, height = 0;
    uint8_t value = 0;
    if (!getstring(output_name) || !getinteger(width) || !getinteger(height) || !getbyte_checked(value)) return;
    if (!check_image_side(width, "Width", "pix_proc.process_new") ||
        !check_image_side(height, "Height", "pix_proc.process_new"))
        return;
    BinaryFile output;
    if (!OpenFile(output, output_name, kCreate)) return;
    process_new(output, height, width, value);
    CloseFile(output);
}

void driver_import_binary(char) {
    std::string raw_name, image_name, swap;
    int32_t width = 0, height = 0, header_size = 0;
    double scale = 0, offset = 0;
    if (!getstring(raw_name) || !getstring(image_name) || !getinteger(width) || !getinteger(height) ||
        !getinteger(header_size) || !getreal(scale) || !getreal(offset) || !getstring(swap))
        return;
    if (!check_image_side(width, "Width", "pix_proc.import_binary") ||
        !check_image_side(height, "Height", "pix_proc.import_binary"))
        return;
    BinaryFile raw, image;
    if (!open_pair(raw, raw_name, image, image_name)) return;
    import_binary(raw, image, width, height, header_size, scale, offset, swap.front());
    close_pair(raw, image);
}

void driver_filter(char) {
    std::string input_name, output_name;
    uint8_t width = 0, type = 0;
    if (!getstring(input_name) || !getstring(output_name) || !getbyte_checked(width) || !getbyte_checked(type))
        return;
    BinaryFile input, output;
    if (!open_pair(input, input_name, output, output_name)) return;
    filter_image(input, output, width, type, thresholds().lower, thresholds().upper);
    close_pair(input, output);
}

}  // namespace engine
