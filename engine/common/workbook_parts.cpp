#include "workbook_parts.h"

#include <algorithm>
#include <memory>
#include <new>

#include "text.h"

namespace engine {
namespace {

// Unpacked bytes handed to the parser at a time.
constexpr unsigned kPieceBytes = 1u << 16;

}  // namespace

ZipArchive::ZipArchive(const ReadingLibraries &lib, const std::string &path)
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
        if (n.empty() || n.back() == '/') continue;
        names_.push_back(n);
        positions_.emplace(upper_ascii(n), position);
    }
}

ZipArchive::~ZipArchive() {
    if (zip_) lib_.unzClose(zip_);
}

ZipArchive::Read ZipArchive::read_part(const std::string &name, const Consume &consume, std::string &error) {
    const auto position = positions_.find(upper_ascii(name));
    if (position == positions_.end() || lib_.unzGoToFilePos64(zip_, &position->second) != UNZ_OK) {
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

std::string_view local_name(const char *name) {
    std::string_view n(name);
    const std::size_t bar = n.rfind('|');
    return bar == std::string_view::npos ? n : n.substr(bar + 1);
}

const char *attribute(const char **attributes, std::string_view name, bool namespaced) {
    for (const char **a = attributes; *a; a += 2) {
        const bool has_namespace = std::string_view(*a).find('|') != std::string_view::npos;
        if (has_namespace == namespaced && local_name(*a) == name) return a[1];
    }
    return nullptr;
}

Parsed parse_part(ZipArchive &zip, const std::string &part, XmlHandler &handler, std::string &error) {
    const ReadingLibraries &lib = zip.libraries();
    std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(lib.XML_ParserCreateNS(nullptr, '|'),
                                                                   lib.XML_ParserFree);
    if (!parser) throw std::bad_alloc();
    struct Context {
        const ReadingLibraries *lib;
        XML_Parser parser;
        XmlHandler *handler;
        bool document_type = false;
        // Stops the parse once the handler refused the part.
        void stop_on_refusal() const {
            if (!handler->refusal.empty()) lib->XML_StopParser(parser, XML_FALSE);
        }
    } context{&lib, parser.get(), &handler};
    lib.XML_SetUserData(parser.get(), &context);
    lib.XML_SetStartDoctypeDeclHandler(parser.get(),
                                       [](void *c, const XML_Char *, const XML_Char *, const XML_Char *, int) {
                                           auto *context = static_cast<Context *>(c);
                                           context->document_type = true;
                                           context->lib->XML_StopParser(context->parser, XML_FALSE);
                                       });
    lib.XML_SetElementHandler(
        parser.get(),
        [](void *c, const XML_Char *name, const XML_Char **attributes) {
            auto *context = static_cast<Context *>(c);
            if (!context->handler->refusal.empty()) return;
            context->handler->start(local_name(name), attributes);
            context->stop_on_refusal();
        },
        [](void *c, const XML_Char *name) {
            auto *context = static_cast<Context *>(c);
            if (!context->handler->refusal.empty()) return;
            context->handler->end(local_name(name));
            context->stop_on_refusal();
        });
    lib.XML_SetCharacterDataHandler(parser.get(), [](void *c, const XML_Char *text, int length) {
        auto *context = static_cast<Context *>(c);
        if (!context->handler->refusal.empty()) return;
        context->handler->text(std::string_view(text, static_cast<std::size_t>(length)));
        context->stop_on_refusal();
    });

    bool well_formed = true;
    const ZipArchive::Read read = zip.read_part(
        part,
        [&](const char *data, std::size_t size, bool last) {
            well_formed =
                lib.XML_Parse(parser.get(), data, static_cast<int>(size), last ? XML_TRUE : XML_FALSE) == XML_STATUS_OK;
            return well_formed;
        },
        error);
    if (context.document_type) {
        error =
            "its part " + part + " declares a document type (<!DOCTYPE>), which the parts of a workbook may not hold";
        return Parsed::kRefused;
    }
    if (!handler.refusal.empty()) {
        error = handler.refusal;
        return Parsed::kRefused;
    }
    if (!well_formed) {
        error = "its part " + part + " is not well-formed XML (" +
                lib.XML_ErrorString(lib.XML_GetErrorCode(parser.get())) + " at line " +
                std::to_string(lib.XML_GetCurrentLineNumber(parser.get())) + ")";
        return Parsed::kDamaged;
    }
    if (read == ZipArchive::Read::kMissing) return Parsed::kMissing;
    return read == ZipArchive::Read::kWhole ? Parsed::kRead : Parsed::kDamaged;
}

std::string normalised_part(const std::string &path) {
    std::vector<std::string> pieces;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        std::string piece = path.substr(at, slash - at);
        if (piece == "..") {
            if (!pieces.empty()) pieces.pop_back();
        } else if (!piece.empty() && piece != ".") {
            pieces.push_back(piece);
        }
        at = slash + 1;
    }
    std::string out;
    for (const std::string &p : pieces) out += (out.empty() ? "" : "/") + p;
    return out;
}

std::string folder_of(const std::string &part) {
    const std::size_t slash = part.rfind('/');
    return slash == std::string::npos ? "" : part.substr(0, slash + 1);
}

}  // namespace engine
