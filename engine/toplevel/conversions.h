// The format conversions that share one shape: read two file names, open
// the input, create the output naming the input, convert, close the input
// and commit the output. Each is a row of one table, run by one driver
// (driver_convert) whose letter in the command table picks the row; the
// conversions whose steps differ (more parameters, companion files, more
// outputs) keep drivers of their own.
#pragma once

#include <span>

#include "common/files.h"
#include "common/output_file.h"

namespace engine {

// The input of a conversion, open in the form its row reads.
struct ConversionInput {
    BinaryFile binary;
    TextFile text;
};

struct Conversion {
    char letter;          // the letter of the command's rows in the command table
    const char *command;  // what the command does, as its rows say
    FileForm from;        // how the input is read
    FileForm to;          // how the output is written
    // The worker over the open input and the created output.
    void (*convert)(ConversionInput &input, OutputFile &output);
};

std::span<const Conversion> conversions();

}  // namespace engine
