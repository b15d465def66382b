// Drivers of the raster commands: image algebra, window, compress, new
// image, raw import and the moving-window filter.
#include <algorithm>
#include <string>
#include <vector>

#include "common/engine_error.h"
#include "common/files.h"
#include "common/pending_error.h"
#include "file_safety/output_file.h"
#include "image/orb_header.h"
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

// Opens the input for reading and creates the output, which must not be
// the input (the open routines set the error).
bool open_pair(BinaryFile &input, const std::string &input_name, OutputFile &output, const std::string &output_name) {
    // Because of &&, no output is created when the input cannot be opened.
    return OpenFile(input, input_name, kRead) && output.create(output_name, {input_name});
}

// Closes the input, then puts the output in place when the worker
// succeeded.
void close_pair(BinaryFile &input, OutputFile &output) {
    // The input is released before the commit.
    CloseFile(input);
    output.commit();
}

// The formula may hold commas inside parentheses (@IF): pieces are joined
// back with "," while more "(" than ")" have been read.
bool read_expression(std::string &expression) {
    std::string token;
    long depth = 0;
    bool first = true;
    do {
        // An empty or missing piece fails here, with getstring's error.
        if (!getstring(token)) return false;
        // The depth counts the brackets over all pieces so far. For "@IF(A>1", "2", "3)" it is 1,
        // then 1, then 0, so the loop ends and yields "@IF(A>1,2,3)". A piece with more ")" than
        // "(" ends the loop at once.
        depth += std::count(token.begin(), token.end(), '(') - std::count(token.begin(), token.end(), ')');
        expression = first ? token : expression + "," + token;
        first = false;
    } while (depth > 0);
    // The joined formula goes through cut, as each single token does.
    expression = cut(expression);
    return true;
}

}  // namespace

// Reads the parameters in this order: formula, output name, then pairs of label and file until a
// label is empty.
void driver_algebra(char) {
    std::string expression, output_name;
    if (!read_expression(expression)) return;
    if (!getfilename(output_name)) return;
    file_list variables;
    variables.list_init();
    std::vector<std::string> inputs;
    for (;;) {
        std::string label, file_name;
        // An empty label ends the variable list without setting an error.
        if (!getoptstring(label)) break;
        // A label without a file name stops the command with getfilename's error, and no output is
        // created.
        if (!getfilename(file_name)) return;
        variables.list_add(file_name, label);
        inputs.push_back(file_name);
    }
    OutputFile output;
    // Every variable file is listed, so the output may be none of them.
    if (!output.create(output_name, inputs)) return;
    // The lower and upper bounds come from the shared thresholds, not from this command's
    // parameters.
    process_algebra(variables, output.binary(), expression, thresholds().lower, thresholds().upper);
    output.commit();
}

void driver_compress(char) {
    std::string input_name, output_name;
    int32_t factor = 0;
    if (!getfilename(input_name) || !getfilename(output_name) || !getinteger(factor)) return;
    // Out-of-range values throw instead of wrapping; getbyte would turn 300 into 44.
    if (factor < 0 || factor > 255)
        throw RangeError("Range check error: compression factor " + std::to_string(factor) + " is outside 0 to 255");
    if (!check_compression_factor(static_cast<uint8_t>(factor))) return;
    BinaryFile input;
    OutputFile output;
    if (!open_pair(input, input_name, output, output_name)) return;
    process_compress(input, output.binary(), static_cast<uint8_t>(factor));
    close_pair(input, output);
}

void driver_window(char) {
    std::string input_name, output_name;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!getfilename(input_name) || !getfilename(output_name) || !getinteger(x1) || !getinteger(y1) ||
        !getinteger(x2) || !getinteger(y2))
        return;
    BinaryFile input;
    OutputFile output;
    if (!open_pair(input, input_name, output, output_name)) return;
    // The corners are read as x1, y1, x2, y2 but passed with each y before its x.
    process_window(input, output.binary(), y1, x1, y2, x2);
    close_pair(input, output);
}

void driver_new_image(char) {
    std::string output_name;
    int32_t width = 0, height = 0;
    uint8_t value = 0;
    // The sides are checked before the output is created, so a refused size leaves no file; a side
    // of 0, such as an empty field gives, is refused here.
    if (!getfilename(output_name) || !getinteger(width) || !getinteger(height) || !getbyte_checked(value)) return;
    if (!check_image_side(width, ImageSide::Width, "pix_proc.process_new") ||
        !check_image_side(height, ImageSide::Height, "pix_proc.process_new"))
        return;
    OutputFile output;
    if (!output.create(output_name)) return;
    // process_new takes the height before the width.
    process_new(output.binary(), height, width, value);
    output.commit();
}

void driver_import_binary(char) {
    std::string raw_name, image_name, swap;
    int32_t width = 0, height = 0, header_size = 0;
    double scale = 0, offset = 0;
    if (!getfilename(raw_name) || !getfilename(image_name) || !getinteger(width) || !getinteger(height) ||
        !getinteger(header_size) || !getreal(scale) || !getreal(offset) || !getstring(swap))
        return;
    if (!check_image_side(width, ImageSide::Width, "pix_proc.import_binary") ||
        !check_image_side(height, ImageSide::Height, "pix_proc.import_binary"))
        return;
    BinaryFile raw;
    OutputFile image;
    if (!open_pair(raw, raw_name, image, image_name)) return;
    // Only the first character of the swap text is passed on.
    import_binary(raw, image.binary(), width, height, header_size, scale, offset, swap.front());
    close_pair(raw, image);
}

void driver_filter(char) {
    std::string input_name, output_name;
    uint8_t width = 0, type = 0;
    // The window width and the filter type are each read as a checked byte.
    if (!getfilename(input_name) || !getfilename(output_name) || !getbyte_checked(width) || !getbyte_checked(type))
        return;
    BinaryFile input;
    OutputFile output;
    if (!open_pair(input, input_name, output, output_name)) return;
    // The filter gets the same shared lower and upper thresholds that algebra uses.
    filter_image(input, output.binary(), width, type, thresholds().lower, thresholds().upper);
    close_pair(input, output);
}

}  // namespace engine
