/*
 * Progress sink of the processing engine.
 *
 * A host that wants to see the engine's progress bar and status line hands
 * the engine a pointer to this struct (ProcessRunAwaySetup). The engine
 * decides what is drawn and when (percentage text, colours, clipping of the
 * status text, redraws only on change); the sink only draws what it is told.
 * The host owns the struct and keeps it alive while it is registered, and
 * keeps `client` up to date with the client rectangle of its progress box.
 *
 * Colours are red + 256 * green + 65536 * blue.
 */
#ifndef VELDRA_MVP5_PROGRESS_H
#define VELDRA_MVP5_PROGRESS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Mvp5Rect {
    int32_t left, top, right, bottom;
} Mvp5Rect;

/* One redraw of the progress bar: fill `rect` with `fill` (outlined in
 * `outline`), then draw `text` centred horizontally on `text_x` at `text_y`
 * in `text_colour` on an opaque `text_background`. */
typedef struct Mvp5ProgressDraw {
    Mvp5Rect rect;
    uint32_t fill;
    uint32_t outline;
    char text[5];
    int32_t text_x, text_y;
    uint32_t text_colour;
    uint32_t text_background;
} Mvp5ProgressDraw;

/* One redraw of the status line: fill `rect` with `fill`, then draw `text`
 * left-aligned at (`text_x`, `text_y`) in `text_colour`, transparent. */
typedef struct Mvp5StatusDraw {
    Mvp5Rect rect;
    uint32_t fill;
    char text[81];
    int32_t text_x, text_y;
    uint32_t text_colour;
} Mvp5StatusDraw;

typedef struct Mvp5ProgressSink {
    void *context;
    Mvp5Rect client;           /* client rectangle of the progress box */
    uint32_t active_caption;   /* bar colour; text background past half */
    uint32_t caption_text;     /* text colour past half */
    uint32_t inactive_caption; /* status line background */
    uint32_t window_text;      /* status line text colour */
    void (*progress)(void *context, const Mvp5ProgressDraw *draw);
    void (*status)(void *context, const Mvp5StatusDraw *draw);
    /* Handles the host's waiting events (a Cancel click arrives here). */
    void (*pump)(void *context);
    /* A message box of the engine; title is "" or "ERROR". May be null. */
    void (*message)(void *context, const char *title, const char *text);
} Mvp5ProgressSink;

#ifdef __cplusplus
}
#endif

#endif
