/*
 * Rainfall interpolation library libucal32.so.
 *
 * Rainfall measured at stations is spread over the grid of a background
 * image (a native ORB image whose calibrated values follow the rain, such
 * as a vegetation or cloud index) in three steps, or in one:
 *
 *   ratio step  CalRatio: station file + background -> ratio file
 *   grid step   CalGrid:  ratio file + background  -> Surfer 6 binary grid
 *   image step  CalImage: grid + background        -> 8-bit ORB image
 *   CalAll runs the three steps; CalAssisted chooses the settings itself.
 *
 * Every function returns 0 on success or one of the codes below; it never
 * ends or blocks the process and prints nothing. A failed call leaves no
 * output behind: an output file is written whole or not at all (a file of
 * the same name that existed before stays as it was). Texts are
 * zero-terminated and taken whole, numbers in texts use "." as the decimal
 * mark, integers are 32-bit. The language index (0 English, 1 French,
 * 2 Spanish) is the host's; the library's results do not depend on it.
 *
 * Station file (text): one station per line, longitude, latitude and value
 * in decimal degrees and the value's unit, split by the delimiter: "," (the
 * fields are trimmed of blanks), or " " for runs of blanks and tabs. Further
 * fields are ignored. A first line that does not start with three numbers
 * is a header and is skipped; empty lines are skipped. A value equal to the
 * missing value (as a number, or as the same text) is missing.
 *
 * Ratio step: the background value v of a station is the mean calibrated
 * value of the valid pixels (classes within the image's LOWER..UPPER)
 * among the 1, 5, 9 or 13 pixels around the pixel nearest to the station:
 * the pixel itself; with its 4 neighbours; the 3 x 3 block; the diamond of
 * radius 2. Relation "P": ratio = value / v; "N": ratio = value x v. A
 * station without a value, without a valid pixel, or with v = 0 under "P"
 * has no ratio. Ratio file (text, CR LF): one line "lon,lat,ratio,value,v"
 * per station, numbers with "."; a station without a ratio is written with
 * the missing value in place of what it lacks when keep-missing is "Y" and
 * left out for "N" or "F".
 *
 * Grid step: a Surfer 6 binary grid over the longitude/latitude extent of
 * the background's pixel centres. Rows are `distance` km apart (1 degree
 * of latitude = 6371 km x pi / 180), columns `distance` km apart at the
 * extent's middle latitude; there are at least 2 nodes each way and the
 * last node lies on or beyond the extent. A node's value is the mean of the
 * ratios of the nearest `stations` stations within `radius` km, weighted by
 * the inverse square of the distance (great circle on a sphere of 6371 km;
 * a station on the node gives its own ratio; `stations` of 0 or less uses
 * every station within the radius); ratios equal to the missing value are
 * skipped. A node without a station in reach holds the Surfer blank
 * 1.70141e38.
 *
 * Image step: an 8-bit ORB image on the background's grid (size and map
 * projection) with the given image type, slope and intercept. A pixel's
 * ratio is interpolated bilinearly from the 4 grid nodes around its
 * longitude and latitude; its value is ratio x v ("P") or ratio / v ("N")
 * with the pixel's own background value v; its class is (value -
 * intercept) / slope rounded half to even and clamped to the type's
 * LOWER..UPPER. A pixel without a value (a blank node among the four,
 * outside the grid, no valid background, v = 0 under "N") gets the type's
 * missing class. Types 200 and 208 keep classes 0 to 254 with 255 missing;
 * the other 8-bit types use the limits of their type.
 *
 * CalAll runs the three steps with keep-missing "N", their intermediate
 * files ("torva_ratio.dat" and "torva_grid.grd") in a folder of the run's
 * own that it makes inside the temporary directory (mode 0700, named
 * "torva-" and six random letters, so that another user's files in a
 * shared directory neither block nor steer it) and removes with them when
 * the run ends, however it ends; a folder that cannot be made there is
 * code 3. The run reaches that folder only through the descriptor it made
 * it with, and reads only the files it wrote there; a folder moved away by
 * another user stops the run before its next step (code 12 or 17, the
 * refusal saying so). CalAssisted reads the station file, chooses the
 * delimiter, relation, pixels, distance, radius, stations, image type,
 * slope and intercept from the data and the background, writes them as
 * Key=Value lines to "assist.ini" in the temporary directory (never
 * through another user's symbolic link in a directory that others may
 * write) and runs CalAll with them.
 * Directory and file name are joined with one "/"; an empty directory is
 * the system's temporary directory.
 *
 * Progress and cancel: a host registers the engine's progress sink with
 * CalRunAwaySetup; a call reports its progress there and handles the
 * host's waiting events through the sink's pump; CalRunAwayCancel (called
 * from those events) stops the running call, which then returns code 1.
 *
 * An existing output that another command is changing is waited for as
 * the engine's commands in the same process wait (for as long as the
 * process's host allows, saying so on the status line; see the engine's
 * file holds): a stop meanwhile returns code 1, a wait that outlasts the
 * host's limit code 26, the file unchanged.
 */
#ifndef VELDRA_UCAL32_H
#define VELDRA_UCAL32_H

#include <stdint.h>

#include "mvp5_progress.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. */
enum {
    UCAL32_OK = 0,
    UCAL32_ABORTED = 1,              /* a stop was requested */
    UCAL32_NO_DATA_FILE = 2,         /* station file does not exist */
    UCAL32_CANNOT_CREATE_RATIO = 3,  /* ratio file (or assist.ini) not creatable */
    UCAL32_NO_BACKGROUND = 4,        /* background image does not exist */
    UCAL32_BAD_RELATION = 5,         /* relation not P or N */
    UCAL32_BAD_PIXELS = 6,           /* pixels not 1, 5, 9 or 13 */
    UCAL32_BAD_DELIMITER = 7,        /* delimiter not "," or " " */
    UCAL32_BAD_KEEP_MISSING = 8,     /* keep-missing not Y, N or F */
    UCAL32_NOT_ORB = 9,              /* background not a usable ORB image */
    UCAL32_BAD_LINE = 10,            /* line without the delimiter or three numbers */
    UCAL32_NO_RATIO_FILE = 11,       /* ratio file does not exist */
    UCAL32_CANNOT_CREATE_GRID = 12,  /* grid file not creatable or not written */
    UCAL32_BAD_DISTANCE = 13,        /* distance not a positive number */
    UCAL32_BAD_RADIUS = 14,          /* radius not a positive number */
    UCAL32_GRID_HEADER = 15,         /* grid header not written */
    UCAL32_NO_GRID_FILE = 16,        /* grid file does not exist */
    UCAL32_CANNOT_CREATE_IMAGE = 17, /* output image not creatable or not written */
    UCAL32_BAD_IMAGE_TYPE = 18,      /* image type not an 8-bit type */
    UCAL32_BAD_SLOPE = 19,           /* slope 0 or not a number */
    UCAL32_BAD_INTERCEPT = 20,       /* intercept not a number */
    UCAL32_BAD_GRID = 21,            /* grid not a Surfer 6 binary grid */
    UCAL32_EMPTY_DATA = 22,          /* station (or ratio) file holds no station */
    UCAL32_RATIO_NOT_COMMA = 23,     /* ratio line without commas */
    UCAL32_GRID_TOO_LARGE = 24,      /* more than 16000 nodes across or down */
    UCAL32_IN_USE = 26               /* an output stayed in use by another command */
};

/* The three steps and CalAll in one call. image_type: only its low 8 bits
 * count. */
int32_t CalAll(const char *temp_dir, int32_t language, const char *data_file, const char *background,
               const char *relation, int32_t pixels, const char *delimiter, const char *missing, const char *distance,
               const char *radius, int32_t stations, const char *output_image, int32_t image_type, const char *slope,
               const char *intercept);

int32_t CalAssisted(const char *data_file, int32_t language, const char *background, const char *output_image,
                    const char *missing, const char *temp_dir);

/* unused: pass 0. */
int32_t CalRatio(int32_t unused, int32_t language, const char *data_file, const char *ratio_file,
                 const char *background, const char *relation, int32_t pixels, const char *delimiter,
                 const char *missing, const char *keep_missing);

int32_t CalGrid(int32_t unused, int32_t language, const char *ratio_file, const char *grid_file, const char *background,
                const char *distance, const char *radius, int32_t stations, const char *missing);

int32_t CalImage(int32_t unused, int32_t language, const char *grid_file, const char *output_image,
                 const char *background, const char *relation, int32_t image_type, const char *slope,
                 const char *intercept);

/* The words of the calling thread's last call's refusal of a file or
 * folder it writes, in English, for the host to add to the code's text:
 * for code 3, 12, 15 or 17, which file, and why ("Unable to open file
 * "o.img": Permission denied.", "Unable to write file "o.img": No space
 * left on device."); for the folder of CalAll's and CalAssisted's
 * intermediate files, the temporary directory, whose it is where another
 * user's, and why. Empty when that call refused none. Copied, cut between
 * characters, with a terminating zero into `text` (at most `size` bytes);
 * returns the length of the whole words. */
int32_t CalLastRefusal(char *text, int32_t size);

/* Registers the progress sink (null for none) and clears a stop request.
 * The host keeps the sink alive while it is registered. */
void CalRunAwaySetup(const Mvp5ProgressSink *sink);

/* Requests a stop of the running call. */
void CalRunAwayCancel(void);

#ifdef __cplusplus
}
#endif

#endif
