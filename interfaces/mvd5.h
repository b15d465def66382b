/*
 * Exported functions of the display engine libmvd5.so.
 *
 * The engine keeps one engine window per picture of the host; calls act on
 * the selected one. An engine window draws into a canvas that the host
 * owns: a persistent picture and a screen overlay of 32-bit pixels (the
 * layout of a QImage in Format_ARGB32_Premultiplied), with the margins given
 * at set-up and the legend width given to every load call kept free at the
 * right edge. The host paints the picture, then the overlay over it.
 *
 * Integers are 16-bit as the host's parameters are; texts are
 * zero-terminated; every buffer the engine fills comes with its size and is
 * never written past it (the text is cut and always terminated).
 *
 * Error flag: every drawing and window call starts by clearing it; a call
 * that fails sets it with a message and a routine label. The queries
 * (GetImage..., GetLatLong..., ExpressionStr, ParseStringForVariable,
 * DisplayRunAwayCalled) leave it alone unless they fail themselves.
 * mvdErrorOK answers 0 while an error is set; mvdGetError hands it out and
 * clears it.
 *
 * Image windows are pixel column X and line (row) Y bounds, both inclusive
 * and counted from 0; 0, 0, 0, 0 asks for the whole image. Load calls take
 * them by reference in the order Y1, X1, Y2, X2 and write back the window
 * drawn.
 */
#ifndef VELDRA_MVD5_H
#define VELDRA_MVD5_H

#include <stddef.h>
#include <stdint.h>

#include "mvp5_progress.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MVD5_TEXT_SIZE 256 /* error message and routine, with terminator */

/* A block of 32-bit pixels 0xAARRGGBB, rows of bytes_per_line bytes. */
typedef struct Mvd5Surface {
    uint8_t *bits;
    int32_t width;
    int32_t height;
    int32_t bytes_per_line;
} Mvd5Surface;

/* The canvas of one picture box: the persistent picture and the screen
 * overlay (transparent where it holds nothing), both of the picture box's
 * size. The host keeps the struct alive while an engine window uses it and
 * updates the surfaces when the picture box changes size. `changed` (may be
 * null) is told after the engine drew into either surface. */
typedef struct Mvd5Canvas {
    Mvd5Surface picture;
    Mvd5Surface screen;
    void *context;
    void (*changed)(void *context);
} Mvd5Canvas;

/* ---- Engine windows ---- */

/* Mode 1 creates an engine window on the canvas and answers its id (1 or
 * more); mode 0 re-initialises the engine window of that canvas (or, when
 * none has it, the selected one) with new margins and answers its id. The
 * new or re-initialised window is selected. 0 on failure. */
int16_t mvdWindowInit(Mvd5Canvas *window, int16_t mode, int16_t left, int16_t top, int16_t right, int16_t bottom);
/* Selects an engine window; answers its id, 0 when there is none such. */
int16_t DisplayWindowSelect(int16_t id);
/* Prepares and drops the feature store of the selected window. */
int16_t DisplayWindowInitFeatures(void);
int16_t DisplayWindowDumpFeatures(void);
/* Forgets what the selected window shows (image, window, scale). */
int16_t DisplayWindowClearScale(void);
/* Frees an engine window. */
int16_t DisplayWindowDump(int16_t id);
/* Keeps the screen drawing: copies the overlay of the canvas into the
 * picture (the given one, or the canvas's own when null) and clears it. */
int16_t DisplayWindowStore(Mvd5Canvas *window, const Mvd5Surface *picture);

/* ---- Drawing ---- */

/* Draws a native image (or the difference of two images: an empty or blank
 * `difference` means none) through a colour-table file into the selected
 * window: into `picture` (the canvas's own when null), clearing `screen`
 * over the drawn area (the canvas's own overlay when null). The window is
 * scaled to fit the picture less margins and legend width, square pixels,
 * placed at the top left corner of that area; each picture pixel shows the
 * image pixel that holds its centre, as GetImageCoords answers; classes that no class of the
 * table holds, and places outside the image, stay white. A difference pixel
 * is (a - b + 256) / 2 truncated when both classes lie within the first
 * image's LOWER..UPPER, else the first image's MISSING (255 when either is
 * 255 for the flagged types 10-14 and 110-114). A stop request ends the
 * drawing early (no error). Answers 1 when drawn. */
int16_t DisplayWindowImage2(const Mvd5Surface *picture, const Mvd5Surface *screen, const char *image,
                            const char *difference, const char *colour_table, int16_t *y1, int16_t *x1, int16_t *y2,
                            int16_t *x2, int16_t legend_width);
/* An IDRISI image (name without extension: name.img with name.doc beside
 * it) in grey over its documented value range, and three bands of an ERDAS
 * 7.4 LAN image as red, green and blue (a GIS image: its one band in the
 * colours of its .TRL trailer), drawn into the canvas's picture as
 * DisplayWindowImage2 draws; the queries answer for them. */
int16_t DisplayWindowIdrisi(Mvd5Canvas *window, const char *name, int16_t *y1, int16_t *x1, int16_t *y2, int16_t *x2,
                            int16_t legend_width);
int16_t DisplayWindowErdas(Mvd5Canvas *window, const char *file, int16_t red, int16_t green, int16_t blue, int16_t *y1,
                           int16_t *x1, int16_t *y2, int16_t *x2, int16_t legend_width);
/* Vector maps. A map of type "BNA", "SHP" (features named by the first
 * character field of the .dbf record, trimmed, else the record number),
 * "GEN" (ungenerate text) or "VEC" (IDRISI vector) is drawn into the
 * picture (the canvas's own when null) in the line colour and style (0-4
 * solid, dash, dot, dash-dot, dash-dot-dot; 5 and more solid of width
 * style - 3) and, for polygons, the fill colour and style (-1 or 1 none,
 * 0 solid, 2-7 hatched); colours are red + 256 green + 65536 blue. It is
 * placed over the image the window shows through the image's projection,
 * else by the bitmap georeference or map extent set last, else by its own
 * extent, and its features are kept in the window's feature store (dropped
 * by DisplayWindowDumpFeatures). The map's read shows progress and hands
 * the sink's pump the host's events as the drawing does; a stop request
 * during the read ends the call (1, no error) with nothing drawn or kept,
 * and during the drawing after the current feature. */
int16_t DisplayWindowLoadFeatures(const Mvd5Surface *picture, const Mvd5Surface *screen, const char *file,
                                  int32_t line_rgb, int16_t line_style, int32_t fill_rgb, int16_t fill_style,
                                  int16_t legend_width, const char *type);
/* An empty map window showing latitude 1..2 by longitude 1..2, north up,
 * one scale for both, from the top left of the drawing area. */
int16_t DisplayWindowSetMapExtent(float latitude1, float longitude1, float latitude2, float longitude2,
                                  int16_t legend_width);
/* A bitmap drawn width x height from the window's top left margin whose
 * pixel box corners lie at map (map_x1, map_y1) and (map_x2, map_y2). */
int16_t DisplayWindowInitBitmap(int16_t box_x1, int16_t box_y1, int16_t box_x2, int16_t box_y2, int16_t width,
                                int16_t height, float map_x1, float map_y1, float map_x2, float map_y2);
/* Fills every stored polygon of the name (compared trimmed, in any letter
 * case) in the colour and fill style and draws its outline again; colour -1
 * leaves it as it is. Lines and points are never filled. */
int16_t DisplayWindowFillFeature(const Mvd5Surface *picture, const char *name, int16_t fill_style, int32_t colour);
/* Outlines the features of the name in the colour on the surface (the
 * canvas's screen overlay when null); -1 clears that outline again. */
int16_t DisplayWindowMarkFeature(const Mvd5Surface *picture, const char *name, int32_t colour);
/* Writes the comma list of the names of the features at picture pixel
 * (x, y) (polygons holding it, lines and points within 3 pixels) into
 * `names`, cut after the last whole name that fits; 1 when there is one. */
int16_t DisplayWindowSelectFeature(int16_t x, int16_t y, char *names, size_t names_size);
/* Writes the names of the stored features of map_file (all when empty) at
 * a point inside each, when `draw` is not 0, in the font that `font`
 * describes (the text of QFont::toString; empty or null: the default font)
 * and the colour (red + 256 green + 65536 blue). */
int16_t DisplayWindowMapTags(const Mvd5Surface *picture, const char *map_file, int16_t draw, int16_t mode,
                             const char *font, int32_t colour);
/* The latitude and longitude box (lower, left, upper, right) of the stored
 * features of a name; 0 when there is none. The picture position of a
 * point inside the first feature of the name in map_file; 0 when none.
 * The size of the picture on the clipboard; 0 when it holds none. */
int16_t GetLatLongFeature(const char *name, float *latitude1, float *longitude1, float *latitude2, float *longitude2);
int16_t GetFileFeatureCenter(const char *map_file, const char *name, int16_t *x, int16_t *y);
int16_t GetClipboardSize(Mvd5Canvas *window, int16_t *width, int16_t *height);

/* ---- Queries of the selected window (x, y: picture pixels) ---- */

/* Column and row under (x, y), written whenever the window shows an image;
 * 1 when they lie on the image, else 0. */
int16_t GetImageCoords(int16_t x, int16_t y, int16_t *column, int16_t *row);
/* Latitude and longitude under (x, y); 1 on the image when its projection
 * gives geographic positions, else 0. A window without an image answers
 * through its map extent or bitmap georeference (x and y of the map as
 * longitude and latitude) wherever (x, y) lies; 0 when it has neither. */
int16_t GetImageLatLong(int16_t x, int16_t y, float *latitude, float *longitude);
/* Column and row of a position, written when it converts (also outside the
 * image): of the image the window shows, else of a georeferenced bitmap
 * (its pixels). 0 with the error flag set when the window has neither, and
 * with the message "Overflow" when the column or row lies beyond the
 * 16-bit range (nothing written then). */
int16_t GetLatLongImage(float latitude, float longitude, int16_t *column, int16_t *row);
/* Physical value M * C + B of the class C under (x, y) (for a difference
 * pair the value of the first less that of the second); 1 when the point
 * lies on the image and every class involved lies within LOWER..UPPER. */
int16_t GetImageValue(int16_t x, int16_t y, float *value);
/* Class (0 to 255) of the named image at the image position under (x, y)
 * of the selected window; -9999 when there is none. */
int16_t GetImageInfo(const char *image, int16_t x, int16_t y);
/* The pixel and line bounds X1, Y1, X2, Y2 of the part of the image that the
 * selected window shows, or of the whole image when it shows another one.
 * `unused` is accepted and ignored. 1 on success. */
int16_t GetImageLinePixel(const char *image, const char *unused, int16_t *x1, int16_t *y1, int16_t *x2, int16_t *y2);
/* Fills counts[0..255] with the pixel count of each class 0 to 255 of the
 * image (or of the difference pair, classes as drawn); `count` is the
 * number of elements of `counts` and must be at least 256. An empty or
 * blank `difference` means none. 1 on success; on a failure or a stop
 * request the counts are left as they were. */
int32_t GetImageHistogram(const char *image, const char *difference, int32_t *counts, size_t count);

/* ---- Expressions ---- */

/* Evaluates numbers with + - * / (usual precedence, left grouping), unary
 * minus, parentheses, comparisons < > <= >= = <> giving 1 or 0 and the
 * logical & and | (1 when both or either side is above 0). Answers 1 with
 * the value in `result`, 0 when the text is no valid expression or divides
 * by 0. */
int32_t ExpressionStr(const char *expression, float *result);
/* Finds the next variable name of an image algebra formula at or after the
 * 1-based `position` (names, strings and @IF / @FILE as the image algebra
 * scans them), writes it into `name` (cut to name_size - 1 characters) and
 * moves `position` just past it. Writes "" and answers 0 when no name
 * follows or the formula cannot be scanned there. */
int32_t ParseStringForVariable(const char *expression, int32_t *position, char *name, size_t name_size);

/* ---- Colour conversion ---- */

/* Writes a colour-table file from a look-up table file and an optional
 * palette file (empty or blank for none). Look-up table: text lines
 * "class red green blue" without a palette, "class index" with one; the
 * palette: lines "index red green blue". Numbers are whole and separated
 * by blanks, TABs or commas; empty lines and lines starting with "#" are
 * skipped; classes are 0 to 255, colours 0 to 255, palette indices 0 to
 * 255. Runs of consecutive classes of one colour become one class line.
 * Nothing is written when a line is bad. 1 on success. */
int16_t OptionConvertColors(const char *lut_file, const char *palette_file, const char *colour_table);

/* ---- Progress, cancel and errors ---- */

/* Registers the progress sink (null for none) and clears the stop request. */
int16_t DisplayRunAwaySetup(const Mvp5ProgressSink *sink);
/* Requests a stop of the running drawing. */
int16_t DisplayRunAwayCancel(void);
/* Nonzero while a stop request is raised; reading does not clear it. The
 * next drawing that starts clears it, and so does DisplayRunAwayClear. */
int32_t DisplayRunAwayCalled(void);
/* Withdraws the stop request, as the host's command that it was asked of
 * has ended; nothing else changes. */
int16_t DisplayRunAwayClear(void);
/* 0 while an error is set, else 1. */
int16_t mvdErrorOK(void);
/* Copies the error's message and routine into the buffers and clears it. */
void mvdGetError(char *message, size_t message_size, char *routine, size_t routine_size);

#ifdef __cplusplus
}
#endif

#endif
