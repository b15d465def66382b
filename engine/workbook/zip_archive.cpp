#include "workbook/zip_archive.h"

#include <algorithm>
#include <memory>

#include "common/text.h"

namespace engine {
namespace {

// Unpacked bytes read at a time.
constexpr unsigned kPieceBytes = 1u << 16;

}  // namespace

ZipArchive::ZipArchive(const PackageLibraries &lib, const std::string &path)
    : lib_(lib), zip_(lib.unzOpen64(path.c_str())) {
    if (!zip_) return;
    // One walk through the archive's directory finds every part, so that a
    // part is then found at once rather than by a walk of its own.
    for (int at = lib_.unzGoToFirstFile(zip_); at == UNZ_OK; at = lib_.unzGoToNextFile(zip_)) {
        char name[1024];
        unz_file_info64 info{};
        unz64_file_pos position{};
        if (lib_.unzGetCurrentFileInfo64(zip_, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            lib_.unzGetFilePos64(zip_, &position) != UNZ_OK)
            break;
        // A name that fills the buffer has no terminating zero.
        const std::string n(name, std::min<std::size_t>(info.size_filename, sizeof name - 1));
        names_.push_back(n);
        positions_.emplace(upper_ascii(n), std::make_pair(n, position));
    }
}

ZipArchive::~ZipArchive() {
    if (zip_) lib_.unzClose(zip_);
}

bool ZipArchive::has_part(const std::string &name) const { return positions_.contains(upper_ascii(name)); }

std::string ZipArchive::stored_name(const std::string &name) const {
    const auto p = positions_.find(upper_ascii(name));
    return p == positions_.end() ? name : p->second.first;
}

bool ZipArchive::go_to(const std::string &name) {
    auto position = positions_.find(upper_ascii(name));
    return position != positions_.end() && lib_.unzGoToFilePos64(zip_, &position->second.second) == UNZ_OK;
}

ZipArchive::Read ZipArchive::read_part(const std::string &name, const Consume &consume, std::string &error) {
    if (!go_to(name)) {
        error = "it has no part " + name;
        return Read::kMissing;
    }
    unz_file_info64 info{};
    if (lib_.unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.uncompressed_size > kMaxPartBytes || lib_.unzOpenCurrentFile(zip_) != UNZ_OK) {
        error = "its part " + name + " cannot be read";
        return Read::kDamaged;
    }
    std::unique_ptr<char[]> piece(new char[kPieceBytes]);
    uint64_t total = 0;
    for (;;) {
        const int got = lib_.unzReadCurrentFile(zip_, piece.get(), kPieceBytes);
        total += got > 0 ? static_cast<uint64_t>(got) : 0;
        if (got < 0 || total > kMaxPartBytes) break;
        if (!consume(piece.get(), static_cast<std::size_t>(got), got == 0)) {
            lib_.unzCloseCurrentFile(zip_);
            return Read::kStopped;
        }
        if (got == 0) {
            // A CRC mismatch shows at the close.
            if (lib_.unzCloseCurrentFile(zip_) != UNZ_OK) break;
            return Read::kWhole;
        }
    }
    lib_.unzCloseCurrentFile(zip_);
    error = "its part " + name + " is damaged";
    return Read::kDamaged;
}

}  // namespace engine
