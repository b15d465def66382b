/*
 * Reads the parts of a zip package such as an .xlsx file. ZipArchive opens the file and lets the
 * zip library read it through stdio callbacks. Before any part is read, it checks the library's
 * directory against the archive's own end record, refusing two names equal apart from letter case
 * and a directory that ends anywhere but where recorded. read_part and read_entry unpack one part
 * in pieces into a callback. parse_part feeds those pieces to an expat parser with namespaces
 * split at '|' and passes element and text events to an XmlHandler, stopping on the handler's
 * refusal or on a document type. The rest are helpers for raw tag text, A1 cell references and
 * part paths.
 */
#include "workbook_parts.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>

#include "files.h"
#include "text.h"
#include "workbook.h"

namespace engine {
namespace {

// Unpacked bytes read at a time.
constexpr unsigned kPieceBytes = 1u << 16;

// The four characters XML counts as white space.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// ------------------------------------------------------ the zip directory

// The records that end a zip archive: the end record, the locator of the
// 64-bit end record right before it, and that record.
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kLocatorSignature = 0x07064b50;
constexpr uint32_t kEnd64Signature = 0x06064b50;
constexpr std::size_t kEndBytes = 22, kLocatorBytes = 20, kEnd64Bytes = 56;
// The end record begins within the archive's last bytes (its comment is
// at most 65535 bytes long), as far back as the zip library looks.
constexpr uint64_t kEndSearchBytes = 0xffff;
// The fixed part of an entry of the directory, before its name, extra
// field and comment.
constexpr uint64_t kDirectoryEntryBytes = 46;

// Assembles count bytes stored lowest first: the bytes 50 4B 05 06 give 0x06054b50, the end
// signature.
uint64_t little_endian(const unsigned char *bytes, int count) {
    uint64_t value = 0;
    for (int i = count; i-- > 0;) value = value << 8 | bytes[i];
    return value;
}

// Seeks to an absolute offset and reads exactly size bytes; a short read counts as failure.
bool read_at(std::FILE *file, uint64_t at, unsigned char *buffer, std::size_t size) {
    return ::fseeko(file, static_cast<off_t>(at), SEEK_SET) == 0 && std::fread(buffer, 1, size, file) == size;
}

// Where the directory lies as the archive's end record tells it: the
// entries it counts, its offset and its size as recorded.
struct DirectoryEnd {
    uint64_t entries = 0, offset = 0, size = 0;
};

// Reads the end record the zip library reads: the last end record
// signature among the archive's last bytes, or the 64-bit end record its
// locator points to. False when there is none that can be read.
bool read_directory_end(std::FILE *file, DirectoryEnd &end) {
    if (::fseeko(file, 0, SEEK_END) != 0) return false;
    const off_t length = ::ftello(file);
    // A file shorter than one end record cannot hold one.
    if (length < static_cast<off_t>(kEndBytes)) return false;
    const auto size = static_cast<uint64_t>(length);
    // Only the last kEndSearchBytes bytes are read, or the whole file when it is shorter: for a
    // 100-byte file tail_begin is 0.
    const uint64_t tail_begin = size - std::min(size, kEndSearchBytes);
    std::vector<unsigned char> tail(static_cast<std::size_t>(size - tail_begin));
    if (!read_at(file, tail_begin, tail.data(), tail.size())) return false;
    // The signature nearest the end.
    std::size_t at = tail.size() - 4;
    while (at > 0 && little_endian(&tail[at], 4) != kEndSignature) --at;
    // The loop stops at offset 0 without testing it, so the signature is tested again here. A
    // record too long to fit in the tail is refused as well.
    if (little_endian(&tail[at], 4) != kEndSignature || at + kEndBytes > tail.size()) return false;
    const unsigned char *record = &tail[at];
    const uint64_t record_at = tail_begin + at;
    unsigned char locator[kLocatorBytes];
    // The locator counts only when its disk number is 0 and its disk total is 1. Then the 64-bit
    // record at the offset it gives supplies counts that may exceed the plain record's 16- and
    // 32-bit fields.
    if (record_at >= kLocatorBytes && read_at(file, record_at - kLocatorBytes, locator, kLocatorBytes) &&
        little_endian(locator, 4) == kLocatorSignature && little_endian(locator + 4, 4) == 0 &&
        little_endian(locator + 16, 4) == 1) {
        unsigned char end64[kEnd64Bytes];
        if (read_at(file, little_endian(locator + 8, 8), end64, kEnd64Bytes) &&
            little_endian(end64, 4) == kEnd64Signature) {
            // In the 64-bit record the entry total lies at byte 32, the directory's size at 40 and
            // its offset at 48; DirectoryEnd takes entries, offset and size in that order.
            end = {little_endian(end64 + 32, 8), little_endian(end64 + 48, 8), little_endian(end64 + 40, 8)};
            return true;
        }
    }
    // In the plain record the entry total lies at byte 10, the directory's size at 12 and its
    // offset at 16. A locator or 64-bit record that does not check out falls back to these.
    end = {little_endian(record + 10, 2), little_endian(record + 16, 4), little_endian(record + 12, 4)};
    return true;
}

}  // namespace

// Callbacks that make the zip library do its I/O on stream.file. Opening returns the opaque
// pointer, &stream, which the library passes back as s to every later callback.
zlib_filefunc64_def zip_stream_functions(ZipStream &stream) {
    zlib_filefunc64_def f{};
    f.zopen64_file = [](voidpf opaque, const void *, int) -> voidpf { return opaque; };
    f.zread_file = [](voidpf, voidpf s, void *buffer, uLong size) -> uLong {
        return std::fread(buffer, 1, size, static_cast<ZipStream *>(s)->file);
    };
    f.zwrite_file = [](voidpf, voidpf s, const void *buffer, uLong size) -> uLong {
        auto *stream = static_cast<ZipStream *>(s);
        errno = 0;
        // A failed write keeps the first errno (EIO when none is set) but still returns size, so
        // the library carries on and the caller reads stream.error afterwards.
        if (stream->error == 0 && !write_stream(stream->file, buffer, size)) stream->error = errno ? errno : EIO;
        return size;
    };
    f.ztell64_file = [](voidpf, voidpf s) -> ZPOS64_T {
        const off_t at = ::ftello(static_cast<ZipStream *>(s)->file);
        // A failure of ftello becomes the all-ones position.
        return at < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(at);
    };
    f.zseek64_file = [](voidpf, voidpf s, ZPOS64_T offset, int origin) -> long {
        const int whence = origin == ZLIB_FILEFUNC_SEEK_CUR   ? SEEK_CUR
                           : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END
                                                              : SEEK_SET;
        return ::fseeko(static_cast<ZipStream *>(s)->file, static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
    };
    // Closing does nothing: the FILE is closed by its owner, and ZipArchive closes its own in the
    // destructor.
    f.zclose_file = [](voidpf, voidpf) -> int { return 0; };
    f.zerror_file = [](voidpf, voidpf) -> int { return 0; };
    f.opaque = &stream;
    return f;
}

ZipArchive::ZipArchive(const PackageLibraries &lib, const std::string &path)
    : lib_(lib), file_(open_regular_input(path)) {
    // Without a file, zip_ stays null and no directory is walked.
    if (!file_) return;
    // The library reads the file opened here, so that the directory it
    // walks is the one checked. It seeks from entry to entry: a buffer of
    // the size it reads at a time.
    std::setvbuf(file_, nullptr, _IOFBF, kPieceBytes);
    stream_.file = file_;
    zlib_filefunc64_def functions = zip_stream_functions(stream_);
    zip_ = lib_.unzOpen2_64(path.c_str(), &functions);
    // The directory is checked once, here; is_whole reports the outcome.
    if (zip_) walk_directory();
}

ZipArchive::~ZipArchive() {
    if (zip_) lib_.unzClose(zip_);
    if (file_) std::fclose(file_);
}

// Compares the library's view of the directory with the end record. The entry count must match,
// and the entries' recorded sizes, added from the directory's offset, must reach exactly its end:
// for offset 1000 and size 200, the last entry must end at byte 1200. The first disagreement is
// kept in refusal_.
void ZipArchive::walk_directory() {
    DirectoryEnd end;
    unz_global_info64 global{};
    if (!read_directory_end(file_, end) || lib_.unzGetGlobalInfo64(zip_, &global) != UNZ_OK ||
        global.number_entry != end.entries) {
        refusal_ = "its zip directory cannot be read";
        return;
    }
    const uint64_t directory_end = end.offset + end.size;
    // Where the next entry of the directory begins as the walk goes.
    uint64_t walked_to = end.offset;
    // With no entries counted, the walk starts as finished and never moves to a first file.
    int at = end.entries == 0 ? UNZ_END_OF_LIST_OF_FILE : lib_.unzGoToFirstFile(zip_);
    for (; at == UNZ_OK; at = lib_.unzGoToNextFile(zip_)) {
        unz_file_info64 info{};
        Entry entry{};
        if (lib_.unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
            lib_.unzGetFilePos64(zip_, &entry.position) != UNZ_OK) {
            at = UNZ_BADZIPFILE;
            break;
        }
        // The first info call only measures the name; this one fills a buffer of that size. An
        // empty name needs no second call.
        entry.name.assign(info.size_filename, '\0');
        if (!entry.name.empty() &&
            lib_.unzGetCurrentFileInfo64(zip_, nullptr, entry.name.data(), entry.name.size(), nullptr, 0, nullptr, 0) !=
                UNZ_OK) {
            at = UNZ_BADZIPFILE;
            break;
        }
        // Each entry's fixed 46 bytes plus its name, extra field and comment give where the next
        // entry begins.
        walked_to = entry.position.pos_in_zip_directory + kDirectoryEntryBytes + info.size_filename +
                    info.size_file_extra + info.size_file_comment;
        // Names are keyed upper-cased, so xl/Workbook.xml and xl/workbook.xml collide. by_name_
        // maps the key to the entry's index in entries_.
        const auto [named, added] = by_name_.emplace(upper_ascii(entry.name), entries_.size());
        if (!added) {
            const std::string &first = entries_[named->second].name;
            refusal_ = first == entry.name ? "two of its entries are named " + first + ", which a package may not hold"
                                           : "its entries " + first + " and " + entry.name +
                                                 " name one part (letter case aside), which a package may not hold";
            return;
        }
        entries_.push_back(std::move(entry));
    }
    const std::string counted = std::to_string(end.entries);
    // The walk ended on an error. If it had already reached the recorded end, the counts disagree;
    // otherwise the entry after the last one kept is damaged.
    if (at != UNZ_END_OF_LIST_OF_FILE) {
        refusal_ = walked_to == directory_end
                       ? "its zip directory holds " + std::to_string(entries_.size()) +
                             " entries where its end record counts " + counted
                       : "its zip directory is damaged at its entry " + std::to_string(entries_.size() + 1);
    } else if (walked_to < directory_end) {
        // The list ran out before the recorded end of the directory, so directory bytes remain
        // beyond the counted entries.
        refusal_ = "its zip directory holds more entries than the " + counted + " its end record counts";
    } else if (walked_to > directory_end) {
        refusal_ = "its zip directory runs past the end its end record gives";
    }
}

bool ZipArchive::is_whole(std::string &error) const {
    if (refusal_.empty()) return true;
    error = refusal_;
    return false;
}

// Lookups ignore ASCII letter case, as the keys do.
bool ZipArchive::has_part(const std::string &name) const { return by_name_.contains(upper_ascii(name)); }

// Gives the name as the archive spells it, or the name asked for when no entry matches.
std::string ZipArchive::stored_name(const std::string &name) const {
    const auto p = by_name_.find(upper_ascii(name));
    return p == by_name_.end() ? name : entries_[p->second].name;
}

// Moves the library to an entry through the position saved during the walk, without scanning the
// directory again.
bool ZipArchive::go_to_entry(std::size_t entry) {
    return entry < entries_.size() && lib_.unzGoToFilePos64(zip_, &entries_[entry].position) == UNZ_OK;
}

ZipArchive::Read ZipArchive::read_part(const std::string &name, const Consume &consume, std::string &error) {
    const auto p = by_name_.find(upper_ascii(name));
    if (p == by_name_.end()) {
        error = "it has no part " + name;
        return Read::kMissing;
    }
    return read_entry(p->second, consume, error);
}

ZipArchive::Read ZipArchive::read_entry(std::size_t entry, const Consume &consume, std::string &error) {
    if (entry >= entries_.size()) {
        error = "it has no entry " + std::to_string(entry + 1);
        return Read::kMissing;
    }
    const std::string &name = entries_[entry].name;
    unz_file_info64 info{};
    // A part whose declared unpacked size exceeds kMaxPartBytes is refused before any byte is
    // unpacked.
    if (!go_to_entry(entry) ||
        lib_.unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.uncompressed_size > kMaxPartBytes || lib_.unzOpenCurrentFile(zip_) != UNZ_OK) {
        error = "its part " + name + " cannot be read";
        return Read::kDamaged;
    }
    // One heap buffer of kPieceBytes, reused for every piece of the part.
    std::unique_ptr<char[]> piece(new char[kPieceBytes]);
    uint64_t total = 0;
    for (;;) {
        const int got = lib_.unzReadCurrentFile(zip_, piece.get(), kPieceBytes);
        total += got > 0 ? static_cast<uint64_t>(got) : 0;
        // The running total is checked as well, because the bytes that actually unpack need not
        // match the declared size.
        if (got < 0 || total > kMaxPartBytes) break;
        // The end reaches consume as a final call with size 0 and last set, so consume sees each
        // part end exactly once. If consume returns false, reading stops with kStopped and error
        // is not set here.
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

// Expat in namespace mode names an element uri|local. The part after the last bar is the local
// name; a name without a bar is kept whole.
std::string_view local_name(const char *name) {
    std::string_view n(name);
    const std::size_t bar = n.rfind('|');
    return bar == std::string_view::npos ? n : n.substr(bar + 1);
}

// attributes alternates names and values up to a null name. namespaced picks attributes in a
// namespace (r:id arrives as uri|id) or those without one (id), so the two are never confused.
const char *attribute(const char **attributes, std::string_view name, bool namespaced) {
    for (const char **a = attributes; *a; a += 2) {
        const bool has_namespace = std::string_view(*a).find('|') != std::string_view::npos;
        if (has_namespace == namespaced && local_name(*a) == name) return a[1];
    }
    return nullptr;
}

// XML Schema booleans: "1" or "true" is true; anything else, or a missing attribute, is false.
bool is_true(const char *value) {
    return value && (std::string_view(value) == "1" || std::string_view(value) == "true");
}

Parsed parse_part(ZipArchive &zip, const std::string &part, XmlHandler &handler, std::string &error) {
    const PackageLibraries &lib = zip.libraries();
    std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(lib.XML_ParserCreateNS(nullptr, '|'),
                                                                   lib.XML_ParserFree);
    // Expat returns a null parser when it cannot allocate one.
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
            // The token's bytes are exposed only when they lie wholly inside the context buffer;
            // otherwise bytes is empty.
            e.bytes = context && offset >= 0 && static_cast<uint64_t>(offset) + e.size <= static_cast<uint64_t>(size)
                          ? std::string_view(context + offset, e.size)
                          : std::string_view();
            return true;
        }
        // Stops the parse once the handler refused the part.
        void stop_on_refusal() const {
            // XML_FALSE ends the parse for good rather than suspending it.
            if (!handler->refusal.empty()) lib->XML_StopParser(parser, XML_FALSE);
        }
    } context{&lib, parser.get(), &handler};
    lib.XML_SetUserData(parser.get(), &context);
    lib.XML_SetStartDoctypeDeclHandler(parser.get(),
                                       [](void *c, const XML_Char *, const XML_Char *, const XML_Char *, int) {
                                           auto *context = static_cast<Context *>(c);
                                           // The document type is noted and parsing stops at its
                                           // start, so none of its declarations are read.
                                           context->document_type = true;
                                           context->lib->XML_StopParser(context->parser, XML_FALSE);
                                       });
    lib.XML_SetXmlDeclHandler(parser.get(), [](void *c, const XML_Char *, const XML_Char *encoding, int) {
        // An XML declaration that names any encoding but UTF-8, whatever its letter case, clears
        // handler.utf8.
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
        // Text events go straight to the handler without updating handler.event.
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
    // After each call, held is how many fed bytes the parser has not consumed yet, that is, the
    // length of the unfinished token it keeps. An index outside 0 to fed gives 0.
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
            // Only the first piece is checked. A UTF-16 part begins with FE or FF, or has a zero
            // among its first two bytes, because '<' is stored beside a zero.
            if (first && size >= 2) {
                // Text in UTF-16 starts with its byte order mark or a zero.
                const auto b0 = static_cast<unsigned char>(data[0]), b1 = static_cast<unsigned char>(data[1]);
                if (b0 == 0xFE || b0 == 0xFF || b0 == 0 || b1 == 0) handler.utf8 = false;
                first = false;
            }
            // Example: after a 70000-byte unfinished comment, held is 70000. The next 65536-byte
            // piece waits in pending, and the piece after it, bringing 131072 bytes, is fed at
            // once. When nothing is pending, a piece at least as large as held goes straight
            // through.
            if (pending.empty() && size >= held) return feed(data, size, last);
            pending.append(data, size);
            // The last piece is always fed, so the parser sees the end of the part.
            if (pending.size() < held && !last) return true;
            const bool fine = feed(pending.data(), pending.size(), last);
            pending.clear();
            return fine;
        },
        error);
    // The document type is checked first, and then the refusal, because stopping the parser makes
    // XML_Parse fail and that would otherwise read as malformed XML.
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
        // Expat's error code and line show where parsing failed.
        error = "its part " + part + " is not well-formed XML (" +
                lib.XML_ErrorString(lib.XML_GetErrorCode(parser.get())) + " at line " +
                std::to_string(lib.XML_GetCurrentLineNumber(parser.get())) + ")";
        return Parsed::kDamaged;
    }
    // For a missing part the parser never ran. A read that ended damaged keeps read_entry's error.
    if (read == ZipArchive::Read::kMissing) return Parsed::kMissing;
    return read == ZipArchive::Read::kWhole ? Parsed::kRead : Parsed::kDamaged;
}

// ------------------------------------------------------------ tags as written

std::size_t tag_name_end(std::string_view tag) {
    // Position 0 is the '<', and the name runs to the first blank, '/' or '>': in <c r="A1"/> it
    // ends at 2.
    std::size_t at = 1;
    while (at < tag.size() && !is_blank(tag[at]) && tag[at] != '/' && tag[at] != '>') ++at;
    return at;
}

// Gives the name's prefix with its colon: <x:row> gives "x:", and <row> gives "".
std::string tag_prefix(std::string_view tag) {
    const std::string_view name = tag.substr(1, tag_name_end(tag) - 1);
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? "" : std::string(name.substr(0, colon + 1));
}

// Only a tag written as <.../> ends with "/>".
bool tag_is_empty(std::string_view tag) { return tag.size() >= 2 && tag.substr(tag.size() - 2) == "/>"; }

// Scans the attributes of a raw tag and gives the start and length of name's value within tag,
// comparing the whole name, prefix included. In <c r="B2" s="1">, s gives {13, 1} and r gives {6,
// 2}. A malformed step, or reaching '/' or '>' first, gives an empty result.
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
        // The value ends at the next matching quote, so the other kind of quote may appear inside
        // it.
        const std::size_t close = tag.find(quote, at);
        if (close == std::string_view::npos) return {};
        if (found == name) return {at, close - at};
        at = close + 1;
    }
}

// All five predefined entities are escaped, so the result fits both element text and attribute
// values in either quote.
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

// Reads an A1 reference into zero-based indices: AA10 gives column 1*26+1 = 27 and row 10, stored
// as 26 and 9. Only upper-case letters followed by digits are accepted, so $A$1, a1 or a lone A
// give false.
bool parse_reference(std::string_view ref, std::size_t &row, std::size_t &column) {
    std::size_t i = 0, c = 0, r = 0;
    // Adding stops once a value passes its sheet limit, so a long run cannot overflow. Characters
    // left unread then fail the check below.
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

// Resolves . and .. and drops empty pieces: "/xl/worksheets/../sharedStrings.xml" gives
// "xl/sharedStrings.xml". A .. at the top is dropped, so no result climbs above the package's
// root.
std::string normalised_part(const std::string &path) {
    std::vector<std::string> pieces;
    std::size_t at = 0;
    // The <= lets the piece after the last slash be read, even when it is empty.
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

// Gives the folder with its trailing slash: "xl/workbook.xml" gives "xl/", and a part at the root
// gives "".
std::string folder_of(const std::string &part) {
    const std::size_t slash = part.rfind('/');
    return slash == std::string::npos ? "" : part.substr(0, slash + 1);
}

// Gives the part that holds a part's relationships: "xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels", and "doc.xml" gives "_rels/doc.xml.rels".
std::string relationships_part(const std::string &part) {
    const std::size_t slash = part.rfind('/');
    return folder_of(part) + "_rels/" + (slash == std::string::npos ? part : part.substr(slash + 1)) + ".rels";
}

}  // namespace engine
