/*
 * Drives an Expat parser, loaded through the archive's PackageLibraries, over one zip part while
 * the archive unpacks it, and turns Expat's callbacks into calls on an XmlHandler. Before each
 * start and end call, the handler's event is filled with the namespace, byte offset, length and
 * written bytes of the tag. A refusal set by the handler, or a document type declaration, stops
 * Expat, and parse_part then sorts the outcome into read, missing, damaged or refused. The small
 * helpers split Expat's "uri|name" names and read attribute values for the handlers.
 */
#include "workbook/xml_part.h"

#include <charconv>
#include <memory>
#include <new>

#include "common/text.h"

namespace engine {

// The parser is created with '|' as its separator, so a namespaced name comes as "uri|local"; the
// text after the last bar is the local name, and a name with no bar is returned whole.
std::string_view local_name(const char *name) {
    std::string_view n(name);
    const std::size_t bar = n.rfind('|');
    return bar == std::string_view::npos ? n : n.substr(bar + 1);
}

const char *attribute(const char **attributes, std::string_view name, bool namespaced) {
    // Expat's attribute list alternates names and values and ends with a null name. A namespaced
    // attribute (r:id) comes as "uri|id" and an unqualified one as plain "id", so the bar decides
    // which of two attributes with the same local name matches.
    for (const char **a = attributes; *a; a += 2) {
        const bool has_namespace = std::string_view(*a).find('|') != std::string_view::npos;
        if (has_namespace == namespaced && local_name(*a) == name) return a[1];
    }
    return nullptr;
}

std::string_view namespace_of(const char *name) {
    std::string_view n(name);
    const std::size_t bar = n.rfind('|');
    return bar == std::string_view::npos ? std::string_view() : n.substr(0, bar);
}

bool is_spreadsheet_namespace(std::string_view space) {
    return space == kSpreadsheetNamespace || space == kStrictSpreadsheetNamespace;
}

bool read_count(const char *text, std::size_t &value) {
    if (!text) return false;
    const std::string_view v(text);
    // The parse must end at the text's end and the text must not be empty: "12" gives 12, while
    // "12a", "-1" and "" are false.
    return std::from_chars(v.data(), v.data() + v.size(), value).ptr == v.data() + v.size() && !v.empty();
}

bool is_true(const char *value) {
    return value && (std::string_view(value) == "1" || std::string_view(value) == "true");
}

bool written_in_utf8(bool utf8, const std::string &part, std::string &error) {
    if (!utf8) error = "its part " + part + " is not written in UTF-8";
    return utf8;
}

Parsed parse_part(ZipArchive &zip, const std::string &part, XmlHandler &handler, std::string &error) {
    const PackageLibraries &lib = zip.libraries();
    // The unique_ptr frees the parser on every return, including the throw below.
    std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(lib.XML_ParserCreateNS(nullptr, '|'),
                                                                   lib.XML_ParserFree);
    // A null parser is treated as a failed allocation.
    if (!parser) throw std::bad_alloc();
    struct Context {
        const PackageLibraries *lib;
        XML_Parser parser;
        XmlHandler *handler;
        bool document_type = false;
        // Tells the handler where the element's event lies, when it still
        // listens.
        bool listening(const XML_Char *name) const {
            // Once the handler has refused, later events are dropped, so it sees nothing after its
            // refusal.
            if (!handler->refusal.empty()) return false;
            XmlEvent &e = handler->event;
            e.space = namespace_of(name);
            e.begin = static_cast<uint64_t>(lib->XML_GetCurrentByteIndex(parser));
            e.size = static_cast<uint64_t>(lib->XML_GetCurrentByteCount(parser));
            int offset = 0, size = 0;
            // The input context is Expat's buffer around the current event; bytes stay empty when
            // there is no context or it does not hold the whole event.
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
                                           // Stopping without resuming makes the running XML_Parse
                                           // fail, so feeding ends here and the part is reported
                                           // as refused below.
                                           context->lib->XML_StopParser(context->parser, XML_FALSE);
                                       });
    lib.XML_SetXmlDeclHandler(parser.get(), [](void *c, const XML_Char *, const XML_Char *encoding, int) {
        // The encoding name is compared in upper case, so "utf-8" passes; a declaration with no
        // encoding leaves utf8 as it is.
        if (encoding && upper_ascii(encoding) != "UTF-8") static_cast<Context *>(c)->handler->utf8 = false;
    });
    lib.XML_SetElementHandler(
        parser.get(),
        [](void *c, const XML_Char *name, const XML_Char **attributes) {
            auto *context = static_cast<Context *>(c);
            if (!context->listening(name)) return;
            context->handler->start(local_name(name), attributes);
            context->stop_on_refusal();
        },
        [](void *c, const XML_Char *name) {
            auto *context = static_cast<Context *>(c);
            if (!context->listening(name)) return;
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
        // The bytes fed beyond Expat's current index are the unfinished token it still holds; an
        // index outside what was fed counts as none held.
        held = at >= 0 && static_cast<uint64_t>(at) <= fed ? fed - static_cast<uint64_t>(at) : 0;
        return well_formed;
    };
    const ZipArchive::Read read = zip.read_part(
        part,
        [&](const char *data, std::size_t size, bool last) {
            // Only the first piece of two or more bytes is checked; a shorter first piece leaves
            // the check to the next one.
            if (first && size >= 2) {
                // Text in UTF-16 starts with its byte order mark or a zero.
                const auto b0 = static_cast<unsigned char>(data[0]), b1 = static_cast<unsigned char>(data[1]);
                if (b0 == 0xFE || b0 == 0xFF || b0 == 0 || b1 == 0) handler.utf8 = false;
                first = false;
            }
            // A piece at least as large as what is held goes straight to the parser, without
            // copying.
            if (pending.empty() && size >= held) return feed(data, size, last);
            pending.append(data, size);
            // With 200000 bytes held (a long comment) and pieces of 65536, three pieces wait in
            // pending (196608 bytes), and the fourth brings it to 262144, which is fed at once.
            // The last piece is always fed, so the parser gets its final call.
            if (pending.size() < held && !last) return true;
            const bool fine = feed(pending.data(), pending.size(), last);
            pending.clear();
            return fine;
        },
        error);
    // Document type and refusal are checked before well-formedness, because stopping the parser
    // also makes XML_Parse report an error, which would otherwise read as damage.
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
    // A missing part never feeds the parser, so well_formed stays true and read_part's error
    // stands. Any other read that did not end whole counts as damaged.
    if (read == ZipArchive::Read::kMissing) return Parsed::kMissing;
    return read == ZipArchive::Read::kWhole ? Parsed::kRead : Parsed::kDamaged;
}

}  // namespace engine
