/*
 * Loads the zip, XML and workbook-writing libraries with dlopen on first use and fills a struct of
 * function pointers for each. `load_library` opens one library by name and turns a failure into a
 * message, `bind` looks up one symbol, and the `BIND` macro uses a function's own name both as the
 * symbol to find and as the struct member to fill. `load_once` runs a loader lambda a single time
 * per instantiation and keeps both the filled struct and any failure message in static storage.
 * Later calls of `package_libraries` or `xlsx_writer` therefore return the same pointer, or null
 * with the same message, without loading anything again.
 */
#include "workbook/workbook_libraries.h"

#include <dlfcn.h>

#include <mutex>

namespace engine {
namespace {

// Binds one function of a library loaded with dlopen.
template <typename F>
bool bind(void *library, const char *name, F &function) {
    // `dlsym` returns null for a symbol the library lacks, so the cast result doubles as the
    // success test.
    function = reinterpret_cast<F>(::dlsym(library, name));
    return function != nullptr;
}

// The library of this name (its SONAME) loaded by the program, or null
// with `error` saying why it cannot be.
void *load_library(const char *name, const char *what, std::string &error) {
    // RTLD_NOW resolves every symbol of the library at load time, so an incomplete library fails
    // here rather than at its first call; RTLD_LOCAL keeps its symbols from resolving those of
    // libraries loaded later.
    void *library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // `dlerror` can return null when no error was recorded, hence the fallback text.
        const char *why = ::dlerror();
        error = std::string("the ") + what + " cannot be loaded (" + (why ? why : "unknown reason") + ")";
    }
    return library;
}

// Loads the functions of `Api` the first time it is asked for, with
// `load(api, failure)`; later calls answer the same, the failure included.
template <typename Api, typename Load>
const Api *load_once(std::string &error, Load load) {
    // These statics belong to one instantiation: each pair of `Api` and loader lambda type has its
    // own flag, struct and message.
    static std::once_flag once;
    static Api api{};
    static bool loaded = false;
    static std::string failure;
    // Concurrent first callers wait until the one running `load` finishes, so none sees a
    // half-filled struct.
    std::call_once(once, [&] { loaded = load(api, failure); });
    // `error` is written only on failure; on success the caller's string is left as it was.
    if (!loaded) error = failure;
    return loaded ? &api : nullptr;
}

// Binds the member of `api` named as the library's function.
#define BIND(library, function) bind(library, #function, api.function)

}  // namespace

const PackageLibraries *package_libraries(std::string &error) {
    return load_once<PackageLibraries>(error, [](PackageLibraries &api, std::string &failure) {
        void *zip = load_library(VELDRA_MINIZIP_LIBRARY, "zip library", failure);
        // The XML library is tried only after the zip library loaded, so `failure` names the first
        // library that cannot be loaded.
        void *xml = zip ? load_library(VELDRA_EXPAT_LIBRARY, "XML library", failure) : nullptr;
        if (!xml) return false;
        // The `&&` chain stops at the first missing symbol, leaving later members null; this is
        // harmless because the struct is only handed out when every binding succeeded.
        const bool bound =
            BIND(zip, unzOpen2_64) && BIND(zip, unzClose) && BIND(zip, unzGetGlobalInfo64) &&
            BIND(zip, unzGetGlobalComment) && BIND(zip, unzGetCurrentFileInfo64) && BIND(zip, unzOpenCurrentFile) &&
            BIND(zip, unzOpenCurrentFile2) && BIND(zip, unzGetLocalExtrafield) &&
            BIND(zip, unzGetCurrentFileZStreamPos64) && BIND(zip, unzReadCurrentFile) &&
            BIND(zip, unzCloseCurrentFile) && BIND(zip, unzGoToFirstFile) && BIND(zip, unzGoToNextFile) &&
            BIND(zip, unzGetFilePos64) && BIND(zip, unzGoToFilePos64) && BIND(zip, zipOpen2_64) &&
            BIND(zip, zipOpenNewFileInZip4_64) && BIND(zip, zipWriteInFileInZip) && BIND(zip, zipCloseFileInZip) &&
            BIND(zip, zipCloseFileInZipRaw64) && BIND(zip, zipClose) && BIND(xml, XML_ParserCreateNS) &&
            BIND(xml, XML_ParserFree) && BIND(xml, XML_SetUserData) && BIND(xml, XML_SetElementHandler) &&
            BIND(xml, XML_SetCharacterDataHandler) && BIND(xml, XML_SetStartDoctypeDeclHandler) &&
            BIND(xml, XML_SetXmlDeclHandler) && BIND(xml, XML_StopParser) && BIND(xml, XML_Parse) &&
            BIND(xml, XML_GetErrorCode) && BIND(xml, XML_ErrorString) && BIND(xml, XML_GetCurrentLineNumber) &&
            BIND(xml, XML_GetCurrentByteIndex) && BIND(xml, XML_GetCurrentByteCount) && BIND(xml, XML_GetInputContext);
        // A library that loads but lacks a symbol gets one message for all of them; which function
        // is missing is not reported.
        if (!bound) failure = "the zip or XML library lacks a function it needs";
        return bound;
    });
}

const XlsxWriter *xlsx_writer(std::string &error) {
    return load_once<XlsxWriter>(error, [](XlsxWriter &api, std::string &failure) {
        // The workbook writer has its own `load_once` state, so a failure here does not affect
        // `package_libraries`, and the reverse holds as well.
        void *lxw = load_library(VELDRA_XLSXWRITER_LIBRARY, "workbook library", failure);
        if (!lxw) return false;
        const bool bound =
            BIND(lxw, workbook_new_opt) && BIND(lxw, workbook_add_worksheet) && BIND(lxw, workbook_add_format) &&
            BIND(lxw, workbook_validate_sheet_name) && BIND(lxw, workbook_close) && BIND(lxw, lxw_workbook_free) &&
            BIND(lxw, worksheet_set_column) && BIND(lxw, worksheet_write_string) && BIND(lxw, worksheet_write_number) &&
            BIND(lxw, worksheet_write_blank) && BIND(lxw, worksheet_write_boolean) &&
            BIND(lxw, format_set_num_format) && BIND(lxw, lxw_strerror);
        if (!bound) failure = "the workbook library lacks a function it needs";
        return bound;
    });
}

#undef BIND

}  // namespace engine
