/*
 * Exported functions of the processing library libmvp5.so.
 *
 * Every export except ProcessGetDllError and ExtractRGB returns the engine
 * status: 1 when no error is pending, 0 when one is. A pending error stays
 * pending (and every export keeps returning 0) until ProcessGetDllError
 * hands it out. Texts are zero-terminated; buffers the library fills come
 * with their sizes and are never written past them.
 */
#ifndef VELDRA_MVP5_H
#define VELDRA_MVP5_H

#include <stddef.h>
#include <stdint.h>

#include "mvp5_progress.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MVP5_TITLE_SIZE 81 /* 80 characters and the terminator */
#define MVP5_TEXT_SIZE 256 /* pending message and routine, with terminator */

/* Header of a native image as the host sees it. Type, projection, limits,
 * missing value and decimals are single bytes in the file (0 to 255). */
typedef struct ImageHeader {
    int16_t ImageType;
    int16_t Projection;
    int16_t Height;
    int16_t Width;
    double LatCenter;
    double LongCenter;
    double XCenter;
    double YCenter;
    double DX;
    double DY;
    double Parallel1;
    double Parallel2;
    int16_t LowerLimit;
    int16_t UpperLimit;
    int16_t MissingValue;
    double Slope;
    double Intercept;
    int16_t Decimals;
    char Title[MVP5_TITLE_SIZE];
} ImageHeader;

/* Runs one engine command (long or short name) with its parameter text.
 * A text that is no valid UTF-8 is read as Latin-1: its titles and labels
 * are decoded, and a file name that names no file as decoded is the bytes
 * given, so that a new output is made under the caller's own bytes. */
int32_t ProcessFunction(const char *name, const char *parameters);

/* The same for a line of a batch file that the host read as Latin-1, as
 * mvp5dos runs a line of its command file: a file name is its Latin-1
 * bytes only where they name a file that the decoded name does not, and a
 * new output takes the decoded (UTF-8) name. */
int32_t ProcessBatchLine(const char *name, const char *parameters);

/* Registers the progress sink (null for none), forgets the last drawn text,
 * clears the stop request and handles the host's waiting events. */
int32_t ProcessRunAwaySetup(const Mvp5ProgressSink *sink);

/* Requests a stop of the running command. */
int32_t ProcessRunAwayCancel(void);

/* -1 when a stop had been requested (and clears the request), else 0. */
int32_t ProcessRunAwayCalled(void);

/* Copies the pending message and routine label into the two buffers, then
 * clears them and sets the status to 1. */
void ProcessGetDllError(char *message, size_t message_size, char *routine, size_t routine_size);

/* Splits red + 256 * green + 65536 * blue into its parts; always 1. */
int16_t ExtractRGB(int32_t colour, int16_t *red, int16_t *green, int16_t *blue);

/* Fills the record from the native header of the image file. */
int32_t ProcessHeaderLoad(ImageHeader *header, const char *file_name);

/* Writes the record as the native header at the start of the file, creating
 * the file when it does not exist. An existing file takes it when it is
 * empty, holds a header alone (512 bytes), or holds after its first 512
 * bytes at least the pixels the record announces; a file of another kind
 * (a text, a workbook, an image of another format) is refused. */
int32_t ProcessHeaderSave(const ImageHeader *header, const char *file_name);

/* 1 when the file holds a header of this system, which may be edited: its
 * header announces at least one column and one row, and the file holds the
 * pixels it announces or is that header alone (512 bytes, as
 * ProcessHeaderSave makes for a missing name). 0 otherwise, with the reason
 * pending ("notes.txt is a text file, not an ORB image."). */
int32_t ProcessImageCheck(const char *file_name);

#ifdef __cplusplus
}

static_assert(offsetof(ImageHeader, ImageType) == 0);
static_assert(offsetof(ImageHeader, Width) == 6);
static_assert(offsetof(ImageHeader, LatCenter) == 8);
static_assert(offsetof(ImageHeader, Parallel2) == 64);
static_assert(offsetof(ImageHeader, LowerLimit) == 72);
static_assert(offsetof(ImageHeader, MissingValue) == 76);
static_assert(offsetof(ImageHeader, Slope) == 80);
static_assert(offsetof(ImageHeader, Intercept) == 88);
static_assert(offsetof(ImageHeader, Decimals) == 96);
static_assert(offsetof(ImageHeader, Title) == 98);
static_assert(sizeof(ImageHeader) == 184);
#else
_Static_assert(offsetof(ImageHeader, Title) == 98, "ImageHeader layout");
_Static_assert(sizeof(ImageHeader) == 184, "ImageHeader layout");
#endif

#endif
