// Telling an image of this system from any other file, before a map is
// burnt into it or a header written into it.
//
// The native image carries no mark of its own: the first 512 bytes of any
// file read as a header, so a text file, a map, a colour table, a workbook
// or an image exported to another format would be taken for an image, and
// a header written into it would overwrite its first 512 bytes. This is
// the one check that every writer of a header (the header change and
// header edit commands, ProcessHeaderSave, the header editor's opening
// through ProcessImageCheck) and the map burn make, so that each refuses
// the same files with the same words. A file is:
//
// - an image: its header announces at least one column and one row, and
//   the file holds at least the pixels it announces (it may hold more;
//   nothing past the pixels is touched);
// - the header alone: a file of exactly 512 bytes whose header announces
//   at least one column and one row and whose reserved first 22 bytes are
//   0, as every header this system writes: what the header edit (and
//   ProcessHeaderSave) makes of a missing name. It holds no pixels by
//   design;
// - a short image: a file of more than 512 bytes whose header reads as one
//   of this system (at least one column and one row, the reserved first 22
//   bytes 0) but announces more pixels than the file holds, as a cut copy,
//   another tool or a HEIGHT typed wrong leaves it;
// - raw: a file of 512 bytes or more that reads as none of these, such as
//   pixel data behind a preamble of 512 bytes of its own;
// - of another kind, refused by every use: shorter than a header, of
//   another raster format (the header reader's refusal, foreign_images.h),
//   a text (every one of its first 512 bytes a byte of text), a zip package
//   (a workbook), a shapefile, a dBase table, an ERDAS 7.4 trailer or
//   statistics file, a Surfer binary grid, or an IDRISI image (a raw file
//   beside which stands the documentation file that describes it).
//
// What each use needs:
// - the burn, pixels: an image (read_image_header);
// - the header change, and the header editor before it shows a header, a
//   header that is this system's: an image, a short image or the header
//   alone (read_header_to_change);
// - every header written (the header change after its field is changed,
//   the header edit, ProcessHeaderSave), a file with room for the header
//   being written (check_header_fits): a missing or empty file, the header
//   alone, or a file of any other kind told above that holds at least the
//   pixels the new header announces after its first 512 bytes. So a change
//   that would announce more pixels than the file holds (a HEIGHT typed
//   wrong) is refused before anything is written, a change that makes a
//   short image fit its pixels is written, and a whole header written over
//   raw pixels or an image keeps the file's bytes beyond the header.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/files.h"
#include "image/orb_header.h"

namespace engine {

// Bytes the pixels of the header's image take at the least: HEIGHT rows of
// image_row_bytes for 8 and 16 bits, and for 1, 2 and 4 bits (which have
// no row layout in the engine) the bits of every pixel packed without a
// gap, rounded up to a whole byte.
int64_t least_pixel_bytes(const OrbHeader &header);

// Reads the header at the start of the open file into `header` and checks
// that the file is an image of this system that holds its pixels. False,
// with the pending error, for:
// - a file shorter than a header, or one of another raster format: the
//   header reader's message ("img_hdr.hdr_read");
// - a file of another kind: "notes.txt is a text file, not an ORB image.",
//   under `routine`;
// - a header of no column or no row: "Image a.img has 0 columns and 30
//   rows; " and `why` (what needs a pixel), under `routine`;
// - a file that holds fewer bytes than the header and its pixels (the
//   header alone among them): "Image a.img holds fewer pixels than its
//   header announces.", under `routine`.
// The file's position afterwards is unspecified.
bool read_image_header(BinaryFile &file, OrbHeader &header, std::string_view why, const char *routine);

// The same for a header that is to be changed, or shown to be changed: an
// image of this system, a short image or the header alone, each taken as it
// stands (whether the changed header fits is check_header_fits's to say). A
// header of no column or no row is refused with the `why` "a header is
// written only into an image with at least one of each".
bool read_header_to_change(BinaryFile &file, OrbHeader &header, const char *routine);

// Before `written` is laid over the first 512 bytes of the file open at
// its start (the copy that OutputFile::update made): true when the file is
// empty, the header alone, or an image, a short image or a raw file with
// room after its first 512 bytes for the pixels `written` announces (as it
// will be read back: its image type decides its depth). Otherwise false
// with the pending error under `routine`: the refusal of a file of another
// kind (as read_image_header words it), or "Header not written: it would
// announce 60 rows of 12 pixels of 8 bits (720 bytes), and i.img holds 120
// after its first 512.". The file is left at its start.
bool check_header_fits(BinaryFile &file, const OrbHeader &written, const char *routine);

}  // namespace engine
