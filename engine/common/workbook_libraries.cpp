/*
 * Loads the zip, XML and workbook-writing libraries at run time with dlopen and fills two tables
 * of their function pointers, one for reading and one for writing. Each table is built on its
 * first call under std::call_once, so concurrent first calls load a library only once. The table,
 * or the failure and its reason, is kept for the program's life, and every later call returns the
 * same pointer or copies the same reason into error. A table is handed out only when every
 * function it lists was found.
 */
#include "workbook_libraries.h"

#include <dlfcn.h>

#include <mutex>

namespace engine {
namespace {

// Binds one function of a library loaded with dlopen.
template <typename F>
bool bind(void *library, const char *name, F &function) {
    // dlsym gives null for a name the library does not export, and that makes the binding fail.
    function = reinterpret_cast<F>(::dlsym(library, name));
    return function != nullptr;
}

// The library of this name (its SONAME) loaded by the program, or null
// with `error` saying why it cannot be.
void *load_library(const char *name, const char *what, std::string &error) {
    // RTLD_NOW resolves all of the library's symbols when it loads, so a missing dependency fails
    // here rather than at a later call. RTLD_LOCAL keeps its symbols from resolving references in
    // libraries loaded later. The handle is never closed here, so the bound pointers stay valid.
    void *library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char *why = ::dlerror();
        error = std::string("the ") + what + " cannot be loaded (" + (why ? why : "unknown reason") + ")";
    }
    return library;
}

}  // namespace

const ReadingLibraries *reading_libraries(std::string &error) {
    static std::once_flag once;
    static ReadingLibraries api{};
    static bool loaded = false;
    static std::string failure;
    std::call_once(once, [] {
        void *zip = load_library(VELDRA_MINIZIP_LIBRARY, "zip library", failure);
        if (!zip) return;
        void *xml = load_library(VELDRA_EXPAT_LIBRARY, "XML library", failure);
        if (!xml) return;
        // The && chain stops at the first name not found and leaves loaded false. Functions bound
        // before that name stay in api, but api is never handed out.
        loaded = bind(zip, "unzOpen64", api.unzOpen64) && bind(zip, "unzClose", api.unzClose) &&
                 bind(zip, "unzLocateFile", api.unzLocateFile) &&
                 bind(zip, "unzGetCurrentFileInfo64", api.unzGetCurrentFileInfo64) &&
                 bind(zip, "unzOpenCurrentFile", api.unzOpenCurrentFile) &&
                 bind(zip, "unzReadCurrentFile", api.unzReadCurrentFile) &&
                 bind(zip, "unzCloseCurrentFile", api.unzCloseCurrentFile) &&
                 bind(zip, "unzGoToFirstFile", api.unzGoToFirstFile) &&
                 bind(zip, "unzGoToNextFile", api.unzGoToNextFile) &&
                 bind(xml, "XML_ParserCreateNS", api.XML_ParserCreateNS) &&
                 bind(xml, "XML_ParserFree", api.XML_ParserFree) && bind(xml, "XML_SetUserData", api.XML_SetUserData) &&
                 bind(xml, "XML_SetElementHandler", api.XML_SetElementHandler) &&
                 bind(xml, "XML_SetCharacterDataHandler", api.XML_SetCharacterDataHandler) &&
                 bind(xml, "XML_Parse", api.XML_Parse) && bind(xml, "XML_GetErrorCode", api.XML_GetErrorCode) &&
                 bind(xml, "XML_ErrorString", api.XML_ErrorString) &&
                 bind(xml, "XML_GetCurrentLineNumber", api.XML_GetCurrentLineNumber);
        if (!loaded) failure = "the zip or XML library lacks a function it needs";
    });
    // error is written only on failure; on success the caller's error is left as it was.
    if (!loaded) error = failure;
    return loaded ? &api : nullptr;
}

const XlsxWriter *xlsx_writer(std::string &error) {
    static std::once_flag once;
    static XlsxWriter api{};
    static bool loaded = false;
    static std::string failure;
    std::call_once(once, [] {
        void *library = load_library(VELDRA_XLSXWRITER_LIBRARY, "workbook library", failure);
        if (!library) return;
        loaded = bind(library, "workbook_new_opt", api.workbook_new_opt) &&
                 bind(library, "workbook_add_worksheet", api.workbook_add_worksheet) &&
                 bind(library, "workbook_add_format", api.workbook_add_format) &&
                 bind(library, "workbook_validate_sheet_name", api.workbook_validate_sheet_name) &&
                 bind(library, "workbook_close", api.workbook_close) &&
                 bind(library, "lxw_workbook_free", api.lxw_workbook_free) &&
                 bind(library, "worksheet_set_column", api.worksheet_set_column) &&
                 bind(library, "worksheet_write_string", api.worksheet_write_string) &&
                 bind(library, "worksheet_write_number", api.worksheet_write_number) &&
                 bind(library, "format_set_num_format", api.format_set_num_format) &&
                 bind(library, "lxw_strerror", api.lxw_strerror);
        if (!loaded) failure = "the workbook library lacks a function it needs";
    });
    if (!loaded) error = failure;
    return loaded ? &api : nullptr;
}

}  // namespace engine
