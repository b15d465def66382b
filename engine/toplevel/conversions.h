// The format conversions that share one shape: read two file names, open
// the input, create the output naming the input, convert, close the input
// and commit the output. Each is a row of one table, run by one driver
// (driver_convert) whose letter in the command table picks the row; the
// conversions whose steps differ (more parameters, companion files, more
// outputs) keep drivers of their own.
#pragma once

#include <span>

#include "common/files.h"
#include "file_safety/output_file.h"
#include "vector/vector_map.h"

namespace engine {

// The input of a conversion, open in the form its row reads; a map input
// also knows its format (vector_formats.h), whose walk reads it.
using ConversionInput = OpenMap;

struct Conversion {
    char letter;          // the letter of the command's rows in the command table
    const char *command;  // what the command does, as its rows say
    FileForm from;        // how the input is read
    FileForm to;          // how the output is written
    // For a map input: the type word of its format in the format table,
    // which opens and reads it whatever its name; null for other inputs.
    const char *map_kind = nullptr;
    // The worker over the open input and the created output.
    void (*convert)(ConversionInput &input, OutputFile &output);
};

std::span<const Conversion> conversions();

}  // namespace engine
