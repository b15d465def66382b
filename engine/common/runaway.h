// Progress bar, status line and stop request of the running command.
//
// The host registers a progress sink (or none); workers report progress and
// status as they go and stop when a report answers true. The engine decides
// what is drawn: the sink is told only when the shown text changes. Each
// library keeps its own sink, text and stop request (library_state.h), and
// the calls back into the host run as the host's own work.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "mvp5_progress.h"

namespace engine {

// Stores the sink (may be null), forgets the last text, clears the stop
// request and handles the host's waiting events.
void run_away_setup(const Mvp5ProgressSink *sink);

// The registered sink, or null.
const Mvp5ProgressSink *run_away_sink();

// Requests a stop.
void run_away_cancel();

// True when a stop had been requested; clears the request.
bool run_away_called();

// A stop belongs to the command it ends. While it lives, a command of the
// library runs: it starts without a stop that ended the command before it
// (a stop left standing there until the host asked about it), and a stop
// still standing when it ends was its own. A stop asked between two
// commands stands for the next one.
class RunAwayCommand {
public:
    RunAwayCommand();
    ~RunAwayCommand();
    RunAwayCommand(const RunAwayCommand &) = delete;
    RunAwayCommand &operator=(const RunAwayCommand &) = delete;
};

// True when a stop has been requested; leaves the request standing.
bool run_away_requested();

// Draws the progress of done out of total. True when a stop is requested.
bool run_away_progress(int32_t done, int32_t total);

// Draws a status text, at most its first kStatusTextShown bytes, made one
// line (common/shown_name.h: fitted_line). True when a
// stop is requested.
constexpr std::size_t kStatusTextShown = 80;
bool run_away_status(std::string_view text);

// The 4-character percentage text of done out of total (" 33%", "100%",
// "1000" for ten times the total).
std::string progress_text(int32_t done, int32_t total);

// A message box of the engine, shown through the registered sink or, when
// none is, through the process's message handler (see set_message_handler).
// The text is made one line (common/shown_name.h: fitted_line) and cut to
// 80 bytes.
void show_message(std::string_view text);
void show_error_box(std::string_view text);

using MessageHandler = void (*)(const char *title, const char *text);
// Where messages go when no sink is registered (default: standard error).
void set_message_handler(MessageHandler handler);

}  // namespace engine
