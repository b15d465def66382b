#include "formats/orb_image_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "common/pending_error.h"
#include "common/shown_name.h"
#include "formats/idrisi_doc.h"
#include "vector/dbf.h"

namespace engine {
namespace {

using namespace std::string_view_literals;

// What a file holds, as the header commands see it.
enum class Holding {
    kNothing,     // an empty file
    kHeaderOnly,  // the header alone
    kImage,       // a header and the pixels it announces
    kShortImage,  // a header of this system on fewer pixels than it announces
    kRaw,         // 512 bytes or more that are none of these
};

// A kind of file told by its first bytes.
struct KindMark {
    std::string_view mark;
    std::string_view what;
};

// The kinds that the header reader does not refuse itself (it refuses the
// other raster formats, foreign_images.h). No header that this system
// writes begins with one of these marks: its first 22 bytes are 0.
constexpr KindMark kKindMarks[] = {
    {"PK\x03\x04"sv, "a zip package (a workbook)"},
    {"PK\x05\x06"sv, "a zip package (a workbook)"},
    {"\0\0\x27\x0A"sv, "a shapefile"},  // file code 9994, big-endian
    {"TRAIL74"sv, "an ERDAS 7.4 trailer or statistics file"},
    {"DSBB"sv, "a Surfer 6 binary grid"},
    {"DSRB"sv, "a Surfer 7 grid"},
};

// The reserved bytes that begin a header, which this system always writes
// as 0.
constexpr std::size_t kReservedLead = 22;

// A byte that a text holds: any but the control characters other than
// tab, line feed, vertical tab, form feed, carriage return and the end
// mark of old DOS texts (Ctrl-Z). Bytes from 128 on are text (UTF-8 or
// Latin-1).
bool is_text_byte(uint8_t byte) {
    if (byte >= 0x20) return byte != 0x7F;
    return (byte >= '\t' && byte <= '\r') || byte == 0x1A;
}

// The documentation file of an IDRISI image that stands beside the file
// and reads as one, or empty. Reading it sets no error of the command.
std::string idrisi_documentation(const std::string &name) {
    const std::string doc_name = find_idrisi_doc(name);
    struct stat st {};
    if (::stat(doc_name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    const PendingErrorKept kept;
    TextFile doc;
    IdrisiDoc record;
    const bool read = OpenText(doc, doc_name, kRead) && read_idrisi_doc(doc, record);
    return read ? doc_name : std::string();
}

// What the file is when it is of a kind that takes no header, or empty.
std::string other_kind(BinaryFile &file, const OrbHeaderBytes &bytes) {
    for (const KindMark &kind : kKindMarks)
        if (std::equal(kind.mark.begin(), kind.mark.end(), bytes.begin(), [](char a, uint8_t b) {
                return static_cast<uint8_t>(a) == b;
            }))
            return std::string(kind.what);
    if (std::all_of(bytes.begin(), bytes.end(), is_text_byte)) return "a text file";
    if (is_dbf_table(bytes.data(), file.size())) return "a dBase table";
    return {};
}

bool reserved_lead_is_zero(const OrbHeaderBytes &bytes) {
    return std::all_of(bytes.begin(), bytes.begin() + kReservedLead, [](uint8_t b) { return b == 0; });
}

// What a header needs of the image it is written into.
constexpr std::string_view kHeaderNeedsPixels = "a header is written only into an image with at least one of each";

bool has_sides(const OrbHeader &header) { return header.WIDTH >= 1 && header.HEIGHT >= 1; }

// Reads the header at the file's start and tells what the file holds.
// False with the pending error for a file that takes no header: shorter
// than a header or of another raster format (the header reader's message),
// or of another kind (under `routine`). An empty file is kNothing when
// `empty_takes_header`, else refused as too short. The file is left at
// its start.
bool judge(BinaryFile &file, OrbHeader &header, Holding &holding, bool empty_takes_header, const char *routine) {
    file.seek(0);
    if (empty_takes_header && file.size() == 0) {
        holding = Holding::kNothing;
        return true;
    }
    if (!hdr_read(file, header)) return false;
    file.seek(0);
    if (const std::string what = other_kind(file, header.raw); !what.empty()) {
        set_dll_error(file.name() + " is " + what + ", not an ORB image.", routine);
        return false;
    }
    const int64_t size = file.size();
    if (has_sides(header) && size >= kOrbHeaderSize + least_pixel_bytes(header)) {
        holding = Holding::kImage;
    } else if (has_sides(header) && size == kOrbHeaderSize && reserved_lead_is_zero(header.raw)) {
        holding = Holding::kHeaderOnly;
    } else if (const std::string doc = idrisi_documentation(file.name()); !doc.empty()) {
        set_dll_error(file.name() + " is an IDRISI image (its documentation file is " + doc + "), not an ORB image.",
                      routine);
        return false;
    } else if (has_sides(header) && reserved_lead_is_zero(header.raw)) {
        holding = Holding::kShortImage;
    } else {
        holding = Holding::kRaw;
    }
    return true;
}

// Why a file that reads as a header is no image with pixels.
void refuse_without_pixels(const BinaryFile &file, const OrbHeader &header, std::string_view why, const char *routine) {
    if (!check_image_has_pixels(header, file.name(), why, routine)) return;
    set_dll_error("Image " + shown_name(file.name()) + " holds fewer pixels than its header announces.", routine);
}

}  // namespace

int64_t least_pixel_bytes(const OrbHeader &header) {
    if (const int64_t row = image_row_bytes(header); row > 0) return row * header.HEIGHT;
    const int64_t bits = int64_t{header.WIDTH} * header.HEIGHT * header.BITS_PER_PIXEL;
    return (bits + 7) / 8;
}

bool read_image_header(BinaryFile &file, OrbHeader &header, std::string_view why, const char *routine) {
    Holding holding = Holding::kNothing;
    if (!judge(file, header, holding, false, routine)) return false;
    if (holding == Holding::kImage) return true;
    refuse_without_pixels(file, header, why, routine);
    return false;
}

bool read_header_to_change(BinaryFile &file, OrbHeader &header, const char *routine) {
    Holding holding = Holding::kNothing;
    if (!judge(file, header, holding, false, routine)) return false;
    // A short image is taken too: the change that makes it fit its pixels
    // is written, any other is refused by check_header_fits.
    if (holding == Holding::kImage || holding == Holding::kHeaderOnly || holding == Holding::kShortImage) return true;
    refuse_without_pixels(file, header, kHeaderNeedsPixels, routine);
    return false;
}

bool check_header_fits(BinaryFile &file, const OrbHeader &written, const char *routine) {
    OrbHeader existing;
    Holding holding = Holding::kNothing;
    if (!judge(file, existing, holding, true, routine)) return false;
    if (holding == Holding::kNothing || holding == Holding::kHeaderOnly) return true;
    // The header as it will be read back: its image type decides its depth.
    // An image, a short one or raw pixels behind a preamble of their own
    // take it alike when the file holds its pixels after the first 512
    // bytes; whatever lies beyond them is kept.
    const OrbHeader read_back = hdr_parse(hdr_encode(written));
    const int64_t held = file.size() - kOrbHeaderSize;
    const int64_t announced = least_pixel_bytes(read_back);
    if (held >= announced) return true;
    set_dll_error("Header not written: it would announce " + std::to_string(read_back.HEIGHT) + " rows of " +
                      std::to_string(read_back.WIDTH) + " pixels of " + std::to_string(read_back.BITS_PER_PIXEL) +
                      " bits (" + std::to_string(announced) + " bytes), and " + shown_name(file.name()) + " holds " +
                      std::to_string(held) + " after its first " + std::to_string(kOrbHeaderSize) + ".",
                  routine);
    return false;
}

}  // namespace engine
