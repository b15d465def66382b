// "PROCESS HEADER EDIT" writes a whole native header from its parameters;
// "PROCESS HEADER CHANGE" (and "... VALUE") changes one named field of an
// existing header.
#include <cerrno>
#include <string>

#include "common/engine_error.h"
#include "common/files.h"
#include "common/pending_error.h"
#include "common/system_reason.h"
#include "common/text.h"
#include "file_safety/file_hold.h"
#include "file_safety/output_file.h"
#include "formats/orb_image_check.h"
#include "image/orb_header.h"
#include "toplevel/checked_readers.h"
#include "toplevel/drivers.h"
#include "toplevel/readers.h"

namespace engine {
namespace {

constexpr const char *kChangeRoutine = "toplevel.proc_header_change";

// A header field and the reader of its value.
struct HeaderField {
    const char *name;
    uint8_t OrbHeader::*byte_field;
    int16_t OrbHeader::*small_field;
    double OrbHeader::*real_field;
};

// The fields in the order "PROCESS HEADER EDIT" reads them, after the title.
constexpr HeaderField kFields[] = {
    {"IMAGE_TYPE", &OrbHeader::IMAGE_TYPE, nullptr, nullptr},
    {"PROJECTION", &OrbHeader::PROJECTION, nullptr, nullptr},
    {"HEIGHT", nullptr, &OrbHeader::HEIGHT, nullptr},
    {"WIDTH", nullptr, &OrbHeader::WIDTH, nullptr},
    {"LAT_CENTER", nullptr, nullptr, &OrbHeader::LAT_CENTER},
    {"LONG_CENTER", nullptr, nullptr, &OrbHeader::LONG_CENTER},
    {"X_CENTER", nullptr, nullptr, &OrbHeader::X_CENTER},
    {"Y_CENTER", nullptr, nullptr, &OrbHeader::Y_CENTER},
    {"DX", nullptr, nullptr, &OrbHeader::DX},
    {"DY", nullptr, nullptr, &OrbHeader::DY},
    {"PARALLEL1", nullptr, nullptr, &OrbHeader::PARALLEL1},
    {"PARALLEL2", nullptr, nullptr, &OrbHeader::PARALLEL2},
    {"LOWER", &OrbHeader::LOWER, nullptr, nullptr},
    {"UPPER", &OrbHeader::UPPER, nullptr, nullptr},
    {"MISSING", &OrbHeader::MISSING, nullptr, nullptr},
    {"M", nullptr, nullptr, &OrbHeader::M},
    {"B", nullptr, nullptr, &OrbHeader::B},
    {"DECIMALS", &OrbHeader::DECIMALS, nullptr, nullptr},
};

// Reads the field's value into the header with the field's reader.
bool read_field(const HeaderField &field, OrbHeader &header) {
    if (field.byte_field) return getbyte_checked(header.*field.byte_field);
    if (field.small_field) return getsmallint_checked(header.*field.small_field);
    return getreal(header.*field.real_field);
}

// A header whose image would have no column or no row is refused before
// the file is touched: an empty or unreadable field played from a batch line
// reads as 0, and the image's pixels would no longer be read.
bool check_sides(const OrbHeader &header, const char *routine) {
    return check_image_side(header.WIDTH, ImageSide::Width, routine) &&
           check_image_side(header.HEIGHT, ImageSide::Height, routine);
}

void check_title(const std::string &title) {
    if (title.size() > static_cast<std::size_t>(kOrbTitleLength)) throw RangeError(title_too_long("a title", title));
}

}  // namespace

void proc_header(char) {
    std::string file_name, title;
    if (!getfilename(file_name)) return;
    getoptstring(title);  // an empty title writes a blank title
    OrbHeader header;
    hdr_init(header);
    for (const HeaderField &field : kFields)
        if (!read_field(field, header)) return;
    if (!check_sides(header, "toplevel.proc_header")) return;
    check_title(title);
    hdr_set_title(header, title);
    // The header is laid over the file's first bytes (a missing file is
    // created), whole or not at all, where the file has room for it
    // (orb_image_check.h).
    OutputFile file;
    if (!file.update(file_name)) return;
    if (!check_header_fits(file.binary(), header, "toplevel.proc_header")) return;
    if (!hdr_write(file.binary(), header)) {
        set_dll_error(with_reason("Unable to write image header", errno), "toplevel.proc_header");
        return;
    }
    file.commit();
}

void proc_header_change(char) {
    std::string file_name, name;
    if (!getfilename(file_name)) return;
    // Held from the reading of the header to the writing of the changed
    // one, so that another change meanwhile waits and is kept.
    FileHold hold;
    if (!hold_file(hold, file_name, "Common.OpenFile")) return;
    // Only a header of this system is changed (orb_image_check.h).
    OrbHeader header;
    {
        BinaryFile file;
        if (!OpenFile(file, file_name, kRead)) return;
        const bool read = read_header_to_change(file, header, kChangeRoutine);
        CloseFile(file);
        if (!read) return;
    }
    if (!getstring(name)) {
        set_dll_error("Unable to parse variable name: " + name, kChangeRoutine);
        return;
    }
    name = upper_ascii(name);
    bool read = false;
    if (name == "TITLE") {
        std::string title;
        read = getstring(title);
        if (read) {
            check_title(title);
            hdr_set_title(header, title);
        }
    } else {
        const HeaderField *field = nullptr;
        for (const HeaderField &f : kFields)
            if (name == f.name) field = &f;
        if (!field) {
            set_dll_error("Unable to interpret variable name: " + name, kChangeRoutine);
            return;
        }
        read = read_field(*field, header);
    }
    if (!read) {
        set_dll_error("Unable to parse value for variable: " + name, kChangeRoutine);
        return;
    }
    if (!check_sides(header, kChangeRoutine)) return;
    // A changed header that announces more pixels than the file holds is
    // refused before the file is touched.
    OutputFile file;
    if (!file.update(file_name)) return;
    if (!check_header_fits(file.binary(), header, kChangeRoutine)) return;
    if (!hdr_write(file.binary(), header)) return;
    // A replacement that failed has said why (the file cannot be replaced,
    // the disk is full); that reason is kept. Only a commit that gave none
    // (a stop asked meanwhile) is reported in the command's own words.
    const uint64_t failures = dll_failure_count();
    if (!file.commit() && dll_failure_count() == failures) set_dll_error("Unable to close image file", kChangeRoutine);
}

}  // namespace engine
