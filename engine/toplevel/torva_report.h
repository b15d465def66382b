// The texts of the interpolation library's result codes and how the engine
// reports a code. A code never ends the process from here: by default it
// becomes the pending error (the library's host sees a status of 0); the
// console program installs a handler that prints it and ends the run.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

// The text of a result code: "Process has been aborted" for 1 ... "Grid
// file dimensions too large" for 24, "Output file is in use by another
// command" for 26 (UCAL32_IN_USE), "Unknown error" for any other code.
const char *torva_error_text(int32_t code);

// The files a call of the library reads, for the codes that say one of
// them does not exist (2, 4, 11 and 16); empty where the call reads none.
struct TorvaInputs {
    std::string data{};
    std::string image{};
    std::string ratio{};
    std::string grid{};
};

// Code 0 does nothing. Any other code goes to the handler with its text,
// followed by the words of the library's refusal of a file when the call
// just made refused one (last_torva_refusal): "Cannot create ratio file: no
// folder for the temporary files can be made in /srv/scratch (mallory's):
// Permission denied"; for a code that says an input does not exist while
// that input is there but is no regular file (a pipe, a device, a folder),
// the text says so instead: "Input data file <name>: it is not a regular
// file".
void report_torva_error(int32_t code, const TorvaInputs &inputs = {});

// The words of the refusal of a file or folder that the calling thread's
// last call of the library made (CalLastRefusal); empty when it made none.
std::string last_torva_refusal();

// The default handler: the text becomes the pending error under
// "torva.report_torva_error".
using TorvaErrorHandler = void (*)(const char *text);
void set_torva_error_handler(TorvaErrorHandler handler);  // null: the default

}  // namespace engine
