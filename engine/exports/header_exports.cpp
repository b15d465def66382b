// ProcessHeaderLoad and ProcessHeaderSave: the native header of an image
// file copied into and out of the host's ImageHeader record; and
// ProcessImageCheck, whether a file holds a header of this system to edit.
#include <cstring>

#include "common/engine_error.h"
#include "common/files.h"
#include "common/pending_error.h"
#include "common/shown_name.h"
#include "exports/export_guard.h"
#include "file_safety/output_file.h"
#include "formats/orb_image_check.h"
#include "image/orb_header.h"
#include "mvp5.h"

#define MVP5_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace engine;

// The title without its trailing characters of code 32 or less, keeping at
// least the first character.
std::string shown_title(const OrbHeader &h) {
    std::string title = hdr_title(h);
    std::size_t end = title.size();
    while (end > 1 && static_cast<unsigned char>(title[end - 1]) <= 32) --end;
    return title.substr(0, end);
}

// The host's file name as it stands. A path may be longer than 255
// characters here; cut to 255 it would name another file, which the save
// would create and write while reporting success.
std::string whole_name(const char *file_name) { return file_name ? file_name : ""; }

// The message of a header save that a stop ended.
std::string stopped_message(const std::string &name) {
    return "The header of \"" + shown_name(name) + "\" was not written: the save was stopped.";
}

// A member that the file holds in one byte.
uint8_t byte_field(int16_t value, const char *field) {
    if (value < 0 || value > 255)
        throw RangeError("Range check error: " + std::string(field) + " " + std::to_string(value) +
                         " is outside 0 to 255, which the header holds in one byte");
    return static_cast<uint8_t>(value);
}

void load(ImageHeader *record, const char *file_name) {
    BinaryFile file;
    if (!OpenFile(file, whole_name(file_name), kRead)) return;
    OrbHeader h;
    if (!hdr_read(file, h)) return;
    std::string title = shown_title(h);
    std::memcpy(record->Title, title.data(), title.size());
    record->Title[title.size()] = '\0';
    record->ImageType = h.IMAGE_TYPE;
    record->Projection = h.PROJECTION;
    record->Height = h.HEIGHT;
    record->Width = h.WIDTH;
    record->LatCenter = h.LAT_CENTER;
    record->LongCenter = h.LONG_CENTER;
    record->XCenter = h.X_CENTER;
    record->YCenter = h.Y_CENTER;
    record->DX = h.DX;
    record->DY = h.DY;
    record->Parallel1 = h.PARALLEL1;
    record->Parallel2 = h.PARALLEL2;
    record->LowerLimit = h.LOWER;
    record->UpperLimit = h.UPPER;
    record->MissingValue = h.MISSING;
    record->Slope = h.M;
    record->Intercept = h.B;
    record->Decimals = h.DECIMALS;
    CloseFile(file);
}

// True when the header was written.
bool save(const ImageHeader *record, const char *file_name) {
    OrbHeader h;
    hdr_init(h);
    hdr_set_title(h, std::string_view(record->Title, strnlen(record->Title, kOrbTitleLength)));
    h.IMAGE_TYPE = byte_field(record->ImageType, "IMAGE_TYPE");
    h.PROJECTION = byte_field(record->Projection, "PROJECTION");
    h.LOWER = byte_field(record->LowerLimit, "LOWER");
    h.UPPER = byte_field(record->UpperLimit, "UPPER");
    h.MISSING = byte_field(record->MissingValue, "MISSING");
    h.DECIMALS = byte_field(record->Decimals, "DECIMALS");
    h.HEIGHT = record->Height;
    h.WIDTH = record->Width;
    h.LAT_CENTER = record->LatCenter;
    h.LONG_CENTER = record->LongCenter;
    h.X_CENTER = record->XCenter;
    h.Y_CENTER = record->YCenter;
    h.DX = record->DX;
    h.DY = record->DY;
    h.PARALLEL1 = record->Parallel1;
    h.PARALLEL2 = record->Parallel2;
    h.M = record->Slope;
    h.B = record->Intercept;
    hdr_encode(h);  // a real too large for the header fails before anything is written
    // A header of no column or no row would leave the image's pixels
    // unreadable: refused before the file is touched.
    if (!check_image_side(h.WIDTH, ImageSide::Width, "ProcessHeaderSave") ||
        !check_image_side(h.HEIGHT, ImageSide::Height, "ProcessHeaderSave"))
        return false;
    // The header is laid over the file's first bytes (a missing file is
    // created), whole or not at all; an existing file takes it only when it
    // has room for it (orb_image_check.h), as any other would lose its
    // first bytes or be left announcing pixels it does not hold.
    OutputFile file;
    if (!file.update(whole_name(file_name))) return false;
    if (!check_header_fits(file.binary(), h, "ProcessHeaderSave")) return false;
    if (!hdr_write(file.binary(), h)) return false;
    return file.commit();
}

void check_image(const char *file_name) {
    BinaryFile file;
    if (!OpenFile(file, whole_name(file_name), kRead)) return;
    OrbHeader h;
    read_header_to_change(file, h, "ProcessImageCheck");
    CloseFile(file);
}

}  // namespace

MVP5_EXPORT int32_t ProcessHeaderLoad(ImageHeader *header, const char *file_name) {
    return guarded_command("ProcessHeaderLoad", [&] {
        if (!header) {
            set_dll_error("No header record given.", "ProcessHeaderLoad");
            return;
        }
        load(header, file_name);
    });
}

MVP5_EXPORT int32_t ProcessHeaderSave(const ImageHeader *header, const char *file_name) {
    return guarded_command("ProcessHeaderSave", [&] {
        if (!header) {
            set_dll_error("No header record given.", "ProcessHeaderSave");
            return;
        }
        // A header that was not written is never reported as saved: when
        // no error says why, a stop asked of the library ended the save
        // (while it waited for the file, or before its rename).
        const uint64_t failures = dll_failure_count();
        if (!save(header, file_name) && dll_failure_count() == failures)
            set_dll_error(stopped_message(whole_name(file_name)), "ProcessHeaderSave");
    });
}

MVP5_EXPORT int32_t ProcessImageCheck(const char *file_name) {
    return guarded_command("ProcessImageCheck", [&] { check_image(file_name); });
}
