/*
 * Keeps each library's sink, last shown text, stop request and spent flag in library_state, and
 * draws through the sink's callbacks, each made while a HostCallback object lives. Messages go
 * through a process-wide handler when there is no sink. run_away_progress and run_away_status
 * first let the host pump its events, then read the stop request, and call the sink only when the
 * text differs from the last one. RunAwayCommand uses the spent flag to drop a stop left over from
 * the command before. run_away_setup resets all of this state.
 */
#include "runaway.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "library_state.h"
#include "pending_error.h"
#include "shown_name.h"

namespace engine {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr std::size_t kMessageShown = 80;

RunAway &state() { return library_state().run_away; }

void default_message(const char *title, const char *text) {
    if (*title)
        std::fprintf(stderr, "%s: %s\n", title, text);
    else
        std::fprintf(stderr, "%s\n", text);
}

// A function-local static: one handler for the whole process, set on first use, unlike the
// per-library state reached through state().
MessageHandler &message_handler() {
    static MessageHandler handler = default_message;
    return handler;
}

void pump() {
    const auto *sink = state().sink;
    if (!sink || !sink->pump) return;
    const HostCallback host;
    sink->pump(sink->context);
}

void copy_text(char *dest, std::size_t size, std::string_view text) {
    // size must be at least 1; a longer text is truncated, and the copy always ends in NUL.
    std::size_t n = std::min(size - 1, text.size());
    std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

void show(const char *title, std::string_view text) {
    // A name in a message (a feature's, a file's) shows its control
    // characters as escapes: the box or the terminal line stays one line.
    std::string shown = fitted_line(text, kMessageShown);
    const auto *sink = state().sink;
    const HostCallback host;
    if (sink && sink->message)
        sink->message(sink->context, title, shown.c_str());
    else
        message_handler()(title, shown.c_str());
}

}  // namespace

void run_away_setup(const Mvp5ProgressSink *sink) {
    state().sink = sink;
    state().last_text.clear();
    state().cancel = false;
    state().spent = false;
    pump();
}

const Mvp5ProgressSink *run_away_sink() { return state().sink; }

void run_away_cancel() {
    state().cancel = true;
    state().spent = false;
}

bool run_away_requested() { return state().cancel; }

bool run_away_called() {
    bool was = state().cancel;
    state().cancel = false;
    state().spent = false;
    return was;
}

RunAwayCommand::RunAwayCommand() {
    // spent means the command before ended with a stop still standing that nobody cleared, so that
    // stop is dropped here. A stop asked between commands survives, because run_away_cancel clears
    // spent.
    if (state().spent) state().cancel = false;
    state().spent = false;
}

RunAwayCommand::~RunAwayCommand() { state().spent = state().cancel; }

std::string progress_text(int32_t done, int32_t total) {
    long percent = 100;
    // Computed in long double so that done*100 cannot overflow, and truncated toward zero: 1 of 3
    // gives 33, shown as " 33%". A total of 0 counts as 100%.
    if (total != 0) percent = static_cast<long>(std::trunc(static_cast<long double>(done) / total * 100));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%3ld%%", percent);
    // Keeps at most 4 characters: 1000% becomes "1000", and 12345% becomes "1234".
    return std::string(buffer).substr(0, 4);
}

bool run_away_progress(int32_t done, int32_t total) {
    pump();
    // Read after pump, so a stop requested by an event the host has just handled is seen.
    bool stop = state().cancel;
    std::string text = progress_text(done, total);
    const auto *sink = state().sink;
    // The sink is skipped when the text is unchanged, yet last_text is still updated below.
    if (text != state().last_text && sink && sink->progress) {
        const Mvp5Rect c = sink->client;
        long double f = total == 0 ? 1.0L : static_cast<long double>(done) / total;
        Mvp5ProgressDraw draw{};
        bool past_half = f >= 0.5L;
        draw.text_background = past_half ? sink->active_caption : kWhite;
        draw.text_colour = past_half ? sink->caption_text : kBlack;
        if (done == 0) {
            // Clears the whole area.
            draw.rect = {c.left - 1, c.top - 1, c.right + 2, c.bottom + 2};
            draw.fill = kWhite;
            draw.outline = draw.text_background;
        } else {
            // The bar's edge is in proportion to the client's right edge: f 0.5 and right 200 give
            // 102. The clamp keeps the cast defined when done exceeds total by far.
            long double right = std::trunc(f * c.right) + 2;
            right = std::clamp<long double>(right, INT32_MIN, INT32_MAX);
            draw.rect = {c.left - 1, c.top - 1, static_cast<int32_t>(right), c.bottom + 2};
            draw.fill = sink->active_caption;
            draw.outline = sink->active_caption;
        }
        copy_text(draw.text, sizeof draw.text, text);
        draw.text_x = (c.right - c.left) / 2;
        draw.text_y = 2;
        const HostCallback host;
        sink->progress(sink->context, &draw);
    }
    state().last_text = text;
    return stop;
}

bool run_away_status(std::string_view text) {
    pump();
    bool stop = state().cancel;
    const auto *sink = state().sink;
    if (text != state().last_text && sink && sink->status) {
        const Mvp5Rect c = sink->client;
        Mvp5StatusDraw draw{};
        draw.rect = {c.left - 1, c.top - 1, c.right + 2, c.bottom + 2};
        draw.fill = sink->inactive_caption;
        // A feature's or a file's name in the text shows its control
        // characters as escapes.
        copy_text(draw.text, sizeof draw.text, fitted_line(text, kStatusTextShown));
        draw.text_x = 2;
        draw.text_y = 1;
        draw.text_colour = sink->window_text;
        const HostCallback host;
        sink->status(sink->context, &draw);
    }
    state().last_text = cut(text);
    return stop;
}

void show_message(std::string_view text) { show("", text); }
void show_error_box(std::string_view text) { show("ERROR", text); }

// A null handler restores the standard-error default.
void set_message_handler(MessageHandler handler) { message_handler() = handler ? handler : default_message; }

}  // namespace engine
