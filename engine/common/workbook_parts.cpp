#include "workbook_parts.h"

#include <algorithm>
#include <memory>
#include <new>

#include "text.h"
#include "workbook.h"

namespace engine {
namespace {

// Unpacked bytes read at a time.
constexpr unsigned kPieceBytes = 1u << 16;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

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

bool is_true(const char *value) {
    return value && (std::string_view(value) == "1" || std::string_view(value) == "true");
}

Parsed parse_part(ZipArchive &zip, const std::string &part, XmlHandler &handler, std::string &error) {
    const PackageLibraries &lib = zip.libraries();
    std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(lib.XML_ParserCreateNS(nullptr, '|'),
                                                                   lib.XML_ParserFree);
    if (!parser) throw std::bad_alloc();
    struct Context {
        const PackageLibraries *lib;
        XML_Parser parser;
        XmlHandler *handler;
        bool document_type = false;
        // Tells the handler where the event lies, when it still listens.
        bool listening() const {
            if (!handler->refusal.empty()) return false;
            XmlEvent &e = handler->event;
            e.begin = static_cast<uint64_t>(lib->XML_GetCurrentByteIndex(parser));
            e.size = static_cast<uint64_t>(lib->XML_GetCurrentByteCount(parser));
            int offset = 0, size = 0;
            const char *context = lib->XML_GetInputContext(parser, &offset, &size);
            e.bytes = context && offset >= 0 && static_cast<uint64_t>(offset) + e.size <= static_cast<uint64_t>(size)
                          ? std::string_view(context + offset, e.size)
                          : std::string_view();
            return true;
        }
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
    lib.XML_SetXmlDeclHandler(parser.get(), [](void *c, const XML_Char *, const XML_Char *encoding, int) {
        if (encoding && upper_ascii(encoding) != "UTF-8") static_cast<Context *>(c)->handler->utf8 = false;
    });
    lib.XML_SetElementHandler(
        parser.get(),
        [](void *c, const XML_Char *name, const XML_Char **attributes) {
            auto *context = static_cast<Context *>(c);
            if (!context->listening()) return;
            context->handler->start(local_name(name), attributes);
            context->stop_on_refusal();
        },
        [](void *c, const XML_Char *name) {
            auto *context = static_cast<Context *>(c);
            if (!context->listening()) return;
            context->handler->end(local_name(name));
            context->stop_on_refusal();
        });
    lib.XML_SetCharacterDataHandler(parser.get(), [](void *c, const XML_Char *text, int length) {
        auto *context = static_cast<Context *>(c);
        if (!context->handler->refusal.empty()) return;
        context->handler->text(std::string_view(text, static_cast<std::size_t>(length)));
        context->stop_on_refusal();
    });

    // The parser scans an unfinished token (a long comment, text or tag)
    // again from its start at every call. So pieces are held back while
    // the parser holds an unfinished token, and handed over once as many
    // bytes have come as it holds: the token at least doubles between two
    // scans, and each byte is scanned a few times in all rather than once
    // per piece.
    bool well_formed = true, first = true;
    uint64_t fed = 0, held = 0;
    std::string pending;
    const auto feed = [&](const char *data, std::size_t size, bool last) {
        well_formed =
            lib.XML_Parse(parser.get(), data, static_cast<int>(size), last ? XML_TRUE : XML_FALSE) == XML_STATUS_OK;
        fed += size;
        const auto at = lib.XML_GetCurrentByteIndex(parser.get());
        held = at >= 0 && static_cast<uint64_t>(at) <= fed ? fed - static_cast<uint64_t>(at) : 0;
        return well_formed;
    };
    const ZipArchive::Read read = zip.read_part(
        part,
        [&](const char *data, std::size_t size, bool last) {
            if (first && size >= 2) {
                // Text in UTF-16 starts with its byte order mark or a zero.
                const auto b0 = static_cast<unsigned char>(data[0]), b1 = static_cast<unsigned char>(data[1]);
                if (b0 == 0xFE || b0 == 0xFF || b0 == 0 || b1 == 0) handler.utf8 = false;
                first = false;
            }
            if (pending.empty() && size >= held) return feed(data, size, last);
            pending.append(data, size);
            if (pending.size() < held && !last) return true;
            const bool fine = feed(pending.data(), pending.size(), last);
            pending.clear();
            return fine;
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

// ------------------------------------------------------------ tags as written

std::size_t tag_name_end(std::string_view tag) {
    std::size_t at = 1;
    while (at < tag.size() && !is_blank(tag[at]) && tag[at] != '/' && tag[at] != '>') ++at;
    return at;
}

std::string tag_prefix(std::string_view tag) {
    const std::string_view name = tag.substr(1, tag_name_end(tag) - 1);
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? "" : std::string(name.substr(0, colon + 1));
}

bool tag_is_empty(std::string_view tag) { return tag.size() >= 2 && tag.substr(tag.size() - 2) == "/>"; }

TagValue tag_attribute(std::string_view tag, std::string_view name) {
    std::size_t at = tag_name_end(tag);
    for (;;) {
        while (at < tag.size() && is_blank(tag[at])) ++at;
        if (at >= tag.size() || tag[at] == '/' || tag[at] == '>') return {};
        const std::size_t name_begin = at;
        while (at < tag.size() && !is_blank(tag[at]) && tag[at] != '=') ++at;
        const std::string_view found = tag.substr(name_begin, at - name_begin);
        while (at < tag.size() && is_blank(tag[at])) ++at;
        if (at >= tag.size() || tag[at] != '=') return {};
        ++at;
        while (at < tag.size() && is_blank(tag[at])) ++at;
        if (at >= tag.size() || (tag[at] != '"' && tag[at] != '\'')) return {};
        const char quote = tag[at++];
        const std::size_t close = tag.find(quote, at);
        if (close == std::string_view::npos) return {};
        if (found == name) return {at, close - at};
        at = close + 1;
    }
}

std::string xml_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

bool parse_reference(std::string_view ref, std::size_t &row, std::size_t &column) {
    std::size_t i = 0, c = 0, r = 0;
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && c <= kWorkbookColumns)
        c = c * 26 + static_cast<std::size_t>(ref[i++] - 'A' + 1);
    const std::size_t letters = i;
    while (i < ref.size() && ref[i] >= '0' && ref[i] <= '9' && r <= kWorkbookRows)
        r = r * 10 + static_cast<std::size_t>(ref[i++] - '0');
    if (letters == 0 || i == letters || i != ref.size() || c == 0 || r == 0) return false;
    row = r - 1;
    column = c - 1;
    return true;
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

std::string relationships_part(const std::string &part) {
    const std::size_t slash = part.rfind('/');
    return folder_of(part) + "_rels/" + (slash == std::string::npos ? part : part.substr(slash + 1)) + ".rels";
}

}  // namespace engine
