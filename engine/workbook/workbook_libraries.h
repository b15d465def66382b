// The functions of the libraries that read and write workbooks (.xlsx),
// loaded by name the first time they are needed rather than when the
// program starts: most runs never touch a workbook, and loading them costs
// every start of the console program.
//
//     std::string error;
//     const XlsxWriter *lxw = xlsx_writer(error);
//     if (!lxw) return report(error);   // "the workbook library cannot be loaded (...)"
#pragma once

#include <expat.h>
#include <unzip.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <string>

namespace engine {

// The functions of minizip (which brings zlib) and expat that read a
// workbook's package and write it again with its first sheet changed.
struct PackageLibraries {
    decltype(&::unzOpen2_64) unzOpen2_64;
    decltype(&::unzClose) unzClose;
    decltype(&::unzGetGlobalInfo64) unzGetGlobalInfo64;
    decltype(&::unzGetGlobalComment) unzGetGlobalComment;
    decltype(&::unzGetCurrentFileInfo64) unzGetCurrentFileInfo64;
    decltype(&::unzOpenCurrentFile) unzOpenCurrentFile;
    decltype(&::unzOpenCurrentFile2) unzOpenCurrentFile2;
    decltype(&::unzGetLocalExtrafield) unzGetLocalExtrafield;
    decltype(&::unzGetCurrentFileZStreamPos64) unzGetCurrentFileZStreamPos64;
    decltype(&::unzReadCurrentFile) unzReadCurrentFile;
    decltype(&::unzCloseCurrentFile) unzCloseCurrentFile;
    decltype(&::unzGoToFirstFile) unzGoToFirstFile;
    decltype(&::unzGoToNextFile) unzGoToNextFile;
    decltype(&::unzGetFilePos64) unzGetFilePos64;
    decltype(&::unzGoToFilePos64) unzGoToFilePos64;
    decltype(&::zipOpen2_64) zipOpen2_64;
    decltype(&::zipOpenNewFileInZip4_64) zipOpenNewFileInZip4_64;
    decltype(&::zipWriteInFileInZip) zipWriteInFileInZip;
    decltype(&::zipCloseFileInZip) zipCloseFileInZip;
    decltype(&::zipCloseFileInZipRaw64) zipCloseFileInZipRaw64;
    decltype(&::zipClose) zipClose;
    decltype(&::XML_ParserCreateNS) XML_ParserCreateNS;
    decltype(&::XML_ParserFree) XML_ParserFree;
    decltype(&::XML_SetUserData) XML_SetUserData;
    decltype(&::XML_SetElementHandler) XML_SetElementHandler;
    decltype(&::XML_SetCharacterDataHandler) XML_SetCharacterDataHandler;
    decltype(&::XML_SetStartDoctypeDeclHandler) XML_SetStartDoctypeDeclHandler;
    decltype(&::XML_SetXmlDeclHandler) XML_SetXmlDeclHandler;
    decltype(&::XML_StopParser) XML_StopParser;
    decltype(&::XML_Parse) XML_Parse;
    decltype(&::XML_GetErrorCode) XML_GetErrorCode;
    decltype(&::XML_ErrorString) XML_ErrorString;
    decltype(&::XML_GetCurrentLineNumber) XML_GetCurrentLineNumber;
    decltype(&::XML_GetCurrentByteIndex) XML_GetCurrentByteIndex;
    decltype(&::XML_GetCurrentByteCount) XML_GetCurrentByteCount;
    decltype(&::XML_GetInputContext) XML_GetInputContext;
};

// The loaded libraries, or null with `error` saying why they cannot be
// loaded.
const PackageLibraries *package_libraries(std::string &error);

// The functions of libxlsxwriter that write a workbook (the library brings
// the cryptography library with it, several milliseconds to load).
struct XlsxWriter {
    decltype(&::workbook_new_opt) workbook_new_opt;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet;
    decltype(&::workbook_add_format) workbook_add_format;
    decltype(&::workbook_validate_sheet_name) workbook_validate_sheet_name;
    decltype(&::workbook_close) workbook_close;
    decltype(&::lxw_workbook_free) lxw_workbook_free;
    decltype(&::worksheet_set_column) worksheet_set_column;
    decltype(&::worksheet_write_string) worksheet_write_string;
    decltype(&::worksheet_write_number) worksheet_write_number;
    decltype(&::worksheet_write_blank) worksheet_write_blank;
    decltype(&::worksheet_write_boolean) worksheet_write_boolean;
    decltype(&::format_set_num_format) format_set_num_format;
    decltype(&::lxw_strerror) lxw_strerror;
};

// The loaded library, or null with `error` saying why it cannot be loaded.
const XlsxWriter *xlsx_writer(std::string &error);

}  // namespace engine
