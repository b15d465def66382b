// mvp5dos: runs engine commands without the main program, one command given
// on the command line or every command of a command file, and reports on
// standard output. It stops at the first error and then exits with 1. A
// name in what it prints (the command as read, the engine's errors and
// messages) is shown as common/shown_name.h shows a name, so that it stays
// one token of one line on a terminal; every line it prints is made one
// line (one_line) on its way out, whatever a message held.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "common/files.h"
#include "common/pending_error.h"
#include "common/runaway.h"
#include "common/shown_name.h"
#include "common/system_reason.h"
#include "common/text_encoding.h"
#include "file_safety/ending_signals.h"
#include "file_safety/file_hold.h"
#include "file_safety/hold_texts.h"
#include "file_safety/lock_holders.h"
#include "toplevel/interpreter.h"
#include "toplevel/torva_report.h"

namespace {

// Each line of a command file, and the joined command line, is read as the
// main program reads a batch line: as UTF-8 where it is valid UTF-8, else as
// Latin-1, so that a file written by an older tool gives the same titles and
// names in both programs. A file name of a line read as Latin-1 that names
// nothing decoded is looked for by the line's own bytes too (getfilename),
// so that a file named on disk by an older system is found again.
//
// A line of a command file, and the joined command line, is read whole up
// to a text's longest line: a line of several absolute paths is longer
// than a short text, and a cut line would run a different command (a
// shorter output path, say). Each parameter is then held to the engine's
// own bounds by its reader.
constexpr std::size_t kLineLength = engine::kMaxTextLine;

struct Command {
    std::string name;
    std::string parameters;
    engine::ParamBytes bytes = engine::ParamBytes::kAsRead;
};

[[noreturn]] void finish(int code) {
    std::fflush(stdout);
    std::exit(code);
}

// Writes the pending error and ends the program; does nothing without one.
void PrintError() {
    if (engine::dll_status() != 0) return;
    std::fputs("ERROR: ", stdout);
    std::fflush(stdout);
    std::fputs(engine::one_line(engine::dll_error_message()).c_str(), stdout);
    std::fputs("\n", stdout);
    std::fputs("ROUTINE: ", stdout);
    std::fflush(stdout);
    std::fputs(engine::one_line(engine::dll_error_routine()).c_str(), stdout);
    std::fputs("\n", stdout);
    engine::clear_dll_error();
    finish(1);
}

[[noreturn]] void CmdError(const engine::ShownText &message, const std::string &routine) {
    engine::set_dll_error(message, routine);
    PrintError();
    finish(1);
}

[[noreturn]] void CmdError(const std::string &message, const std::string &routine) {
    CmdError(engine::ShownText(message), routine);
}

[[noreturn]] void ExceptionError(const std::string &routine) {
    std::string message = "Unknown exception";
    try {
        throw;
    } catch (const std::exception &e) {
        message = e.what();
    } catch (...) {}
    CmdError(message, routine);
}

void print_line(const std::string &text) {
    std::fputs(engine::one_line(text).c_str(), stdout);
    std::fputs("\n", stdout);
}

// A command that holds a byte-order mark (after the one a text may begin
// with was dropped) is refused as every program refuses it, and the run
// stops.
void RefuseByteOrderMark(std::string_view bytes, const std::string &routine) {
    if (const std::optional<std::string> refusal = engine::byte_order_mark_refusal(bytes)) CmdError(*refusal, routine);
}

// Splits a line as read (its bytes) into the command and its parameters,
// decoded as text_encoding.h says.
Command ParseCmd(const std::string &bytes) {
    try {
        const std::string line = engine::text_to_utf8(bytes);
        auto comma = line.find(',');
        if (comma == std::string::npos)
            CmdError("Poorly formed command: " + engine::shown_name(line), "mvp5dos.ParseCmd");
        Command command{line.substr(0, comma),
                        line.substr(comma + 1),
                        engine::is_utf8(bytes) ? engine::ParamBytes::kAsRead : engine::ParamBytes::kLatin1};
        // The command as read, its names' control characters shown as
        // escapes: one line on the terminal.
        print_line(engine::shown_name(command.name + ", " + command.parameters));
        for (int i = 0; i < 2; ++i) {
            auto quote = command.parameters.find('"');
            if (quote != std::string::npos) command.parameters.erase(quote, 1);
        }
        return command;
    } catch (...) {
        ExceptionError("mvp5dos.ParseCmd");
    }
}

void ProcessCmd(const Command &command) {
    try {
        engine::interpretfunction(command.name, command.parameters, engine::NameTrim::BlanksAndTabs, command.bytes);
        PrintError();
    } catch (...) {
        ExceptionError("mvp5dos.ProcessCmd");
    }
    print_line(".....done.");
}

void ReadCmd(const std::string &file_name) {
    try {
        engine::TextFile file;
        // The name is taken whole: cut to 255 characters it could name
        // another command file. A pipe or a device is refused at once, with
        // the reason, rather than waited on or read for ever.
        if (!engine::OpenText(file, file_name, engine::kRead))
            CmdError(engine::with_reason("Unable to open cmd file: " + engine::shown_name(file_name),
                                         engine::refusal_reason(file_name)),
                     "mvp5dos.ReadCmd");
        std::string line;
        // Reading stops at the limit, so a file without line breaks (a
        // device, say) cannot fill the memory: a longer line stops the run,
        // naming the file and the line.
        while (file.read_line(line)) {
            // The byte-order mark that an editor put before the first line
            // is no part of its command; one anywhere else stops the run
            // (text_encoding.h).
            const std::string bytes(engine::without_byte_order_mark(line, file.line_number()));
            RefuseByteOrderMark(bytes, "mvp5dos.ReadCmd");
            if (engine::text_to_utf8(bytes).size() >= 3) ProcessCmd(ParseCmd(bytes));
        }
        engine::CloseText(file);
    } catch (...) {
        ExceptionError("mvp5dos.ReadCmd");
    }
    print_line("cmd file complete...");
}

// A result code of the interpolation library ends the run as an error
// does: the line "TORVA error: " with the code's text, then exit code 1.
// On a terminal it first waits for Enter, so that a window opened for the
// run stays until the line is read.
[[noreturn]] void print_torva_error(const char *text) {
    // The text may name a file: its control characters show as escapes.
    print_line("TORVA error: " + engine::one_line(text));
    std::fflush(stdout);
    if (isatty(STDIN_FILENO)) {
        char answer[256];
        if (!std::fgets(answer, sizeof answer, stdin)) {
            // End of input: nothing more to wait for.
        }
    }
    finish(1);
}

void print_message(const char *title, const char *text) {
    if (*title)
        std::printf("%s: %s\n", engine::one_line(title).c_str(), engine::one_line(text).c_str());
    else
        print_line(text);
}

// A command that waits for a file another process holds says so once the
// wait has lasted about a second, naming who holds it where the system
// says it, and again when it goes on, on a terminal and in a log alike
// (each line flushed as it is written). The name, which another user may
// have chosen, is shown as shown_name shows a name.
void print_waiting(const std::string &name, const engine::NamedHolder &holder) {
    print_line(engine::waiting_text(name, engine::holders_text(holder)));
    std::fflush(stdout);
}

void print_wait_ended(const std::string &name, engine::HoldOutcome outcome, bool told) {
    if (!told || outcome != engine::HoldOutcome::kHeld) return;
    print_line("Going on: " + engine::shown_name(name) + " is free");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
    // A run stopped by a signal leaves no temporary file and ends only once
    // a change in place is done, whichever thread takes the signal: the
    // handler is in place before any thread starts. A file-size limit fails
    // the write with a message.
    engine::remove_temporaries_on_signals();
    // A command waits for a file that another command changes as long as
    // that takes, and says so; the run can be interrupted.
    engine::set_hold_wait_limit(std::nullopt);
    engine::set_hold_wait_reporter({.waiting = print_waiting, .ended = print_wait_ended});
    engine::set_dll_status(1);
    engine::set_message_handler(print_message);
    engine::set_torva_error_handler(print_torva_error);
    if (argc < 2) {
        print_line("");
        print_line("mvp5dos <function, \"parameters\"> or <cmd file>");
        print_line("");
        finish(0);
    }
    try {
        if (argc == 2) {
            ReadCmd(argv[1]);
        } else {
            std::string line = argv[1];
            for (int i = 2; i < argc; ++i) line += std::string(" ") + argv[i];
            // As with a line of a command file, a cut command could name
            // another file (a shorter output path, say), so it stops the run.
            if (line.size() > kLineLength)
                CmdError("The command line is longer than " + std::to_string(kLineLength) + " bytes", "mvp5dos");
            // The command line is a text of one line: a mark may begin it.
            const std::string bytes(engine::without_byte_order_mark(line, 1));
            RefuseByteOrderMark(bytes, "mvp5dos");
            ProcessCmd(ParseCmd(bytes));
        }
    } catch (...) {
        ExceptionError("mvp5dos");
    }
    PrintError();
    finish(0);
}
