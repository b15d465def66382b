// Workbooks as other writers make them, built part by part in a test: a
// zip archive of named XML texts, and the parts of a one-sheet workbook
// whose sheet is xl/worksheets/sheet1.xml.
#pragma once

#include "workbook/xml_part.h"

#include <gtest/gtest.h>
#include <unzip.h>
#include <zip.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using WorkbookParts = std::vector<std::pair<std::string, std::string>>;

// Writes the parts, in their order, as a zip archive.
inline void write_zip(const std::string &path, const WorkbookParts &parts) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto &[part, text] : parts) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip64(
                      zip, part.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, text.data(), static_cast<unsigned>(text.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// The entries of an archive as stored: each name with its compressed
// bytes, in the archive's order.
inline WorkbookParts stored_entries(const std::string &path) {
    WorkbookParts entries;
    unzFile zip = unzOpen64(path.c_str());
    if (!zip) return entries;
    for (int at = unzGoToFirstFile(zip); at == UNZ_OK; at = unzGoToNextFile(zip)) {
        char name[512];
        unz_file_info64 info{};
        int method = 0, level = 0;
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzOpenCurrentFile2(zip, &method, &level, 1) != UNZ_OK)
            break;
        std::string bytes(info.compressed_size, '\0');
        if (!bytes.empty()) unzReadCurrentFile(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
        unzCloseCurrentFile(zip);
        entries.emplace_back(name, bytes);
    }
    unzClose(zip);
    return entries;
}

// A part of an archive unpacked; empty when it is not there.
inline std::string unpacked_part(const std::string &path, const std::string &part) {
    std::string text;
    unzFile zip = unzOpen64(path.c_str());
    if (!zip) return text;
    if (unzLocateFile(zip, part.c_str(), 0) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buffer[1 << 14];
        int got = 0;
        while ((got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(got));
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return text;
}

// ------------------------------------------------ archives' ends changed

inline uint64_t little_endian_at(const std::string &bytes, std::size_t at, int count) {
    uint64_t value = 0;
    for (int i = count; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

inline std::string little_endian(uint64_t value, int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xff);
    return bytes;
}

// Where an archive's end record begins.
inline std::size_t end_record(const std::string &zip) { return zip.rfind(std::string("PK\x05\x06", 4)); }

// The archive with its end record counting `entries` entries (as a
// writer that lost count would leave it).
inline std::string with_entry_count(std::string zip, uint16_t entries) {
    const std::size_t end = end_record(zip);
    zip.replace(end + 8, 4, little_endian(entries, 2) + little_endian(entries, 2));
    return zip;
}

// The archive with the signature of its n-th directory entry (from 1)
// broken.
inline std::string with_broken_entry(std::string zip, int n) {
    std::size_t at = little_endian_at(zip, end_record(zip) + 16, 4);
    for (int i = 1; i < n; ++i)
        at += 46 + little_endian_at(zip, at + 28, 2) + little_endian_at(zip, at + 30, 2) +
              little_endian_at(zip, at + 32, 2);
    zip[at] = 'X';
    return zip;
}

// The archive with the checksum of the named part changed, in its local
// header and its directory entry alike: the part reads as one damaged on
// the disk does.
inline std::string with_checksum_changed(std::string zip, const std::string &part) {
    const struct {
        const char *signature;
        std::size_t checksum, name;  // where they lie in the header
    } headers[] = {{"PK\x03\x04", 14, 30}, {"PK\x01\x02", 16, 46}};
    for (const auto &h : headers)
        for (std::size_t at = zip.find(h.signature); at != std::string::npos; at = zip.find(h.signature, at + 4))
            if (zip.compare(at + h.name, part.size(), part) == 0) zip[at + h.checksum] ^= 0x55;
    return zip;
}

// The archive ended by a 64-bit end record and its locator before its end
// record, whose fields say to look there (as a writer of large archives
// ends them).
inline std::string with_zip64_end(std::string zip) {
    const std::size_t end = end_record(zip);
    const uint64_t entries = little_endian_at(zip, end + 10, 2), size = little_endian_at(zip, end + 12, 4),
                   offset = little_endian_at(zip, end + 16, 4);
    const std::string record = std::string("PK\x06\x06", 4) + little_endian(44, 8) + little_endian(45, 2) +
                               little_endian(45, 2) + little_endian(0, 8) + little_endian(entries, 8) +
                               little_endian(entries, 8) + little_endian(size, 8) + little_endian(offset, 8);
    const std::string locator =
        std::string("PK\x06\x07", 4) + little_endian(0, 4) + little_endian(end, 8) + little_endian(1, 4);
    zip.replace(end + 8,
                12,
                little_endian(0xffff, 2) + little_endian(0xffff, 2) + little_endian(0xffffffff, 4) +
                    little_endian(0xffffffff, 4));
    zip.insert(end, record + locator);
    return zip;
}

// A worksheet part: what comes before its data, its rows, what follows.
inline std::string sheet_xml(const std::string &before_data, const std::string &rows,
                             const std::string &after_data = "") {
    return std::string(R"(<?xml version="1.0"?><worksheet xmlns=")") + std::string(engine::kSpreadsheetNamespace) +
           "\">" + before_data + "<sheetData>" + rows + "</sheetData>" + after_data + "</worksheet>";
}

// A shared strings part of these texts.
inline std::string strings_xml(const std::vector<std::string> &texts, const std::string &prolog = "") {
    std::string xml =
        R"(<?xml version="1.0"?>)" + prolog + "<sst xmlns=\"" + std::string(engine::kSpreadsheetNamespace) + "\">";
    for (const std::string &t : texts) xml += "<si><t>" + t + "</t></si>";
    return xml + "</sst>";
}

// The parts of a workbook of one sheet named "Data", with shared strings
// and styles, its properties in docProps/core.xml.
inline WorkbookParts one_sheet_workbook(const std::string &sheet, const std::string &strings, const std::string &styles,
                                        const std::string &core = "<coreProperties/>") {
    const std::string relationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    return {
        {"[Content_Types].xml", "<Types/>"},
        {"xl/workbook.xml",
         std::string(R"(<?xml version="1.0"?><workbook xmlns=")") + std::string(engine::kSpreadsheetNamespace) +
             "\" xmlns:r=\"" + relationships +
             R"("><sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         "<Relationship Id=\"rId1\" Type=\"" +
             relationships +
             "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
             "<Relationship Id=\"rId2\" Type=\"" +
             relationships +
             "/styles\" Target=\"styles.xml\"/>"
             "<Relationship Id=\"rId3\" Type=\"" +
             relationships +
             "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
             "</Relationships>"},
        {"xl/styles.xml", styles},
        {"xl/sharedStrings.xml", strings},
        {"xl/worksheets/sheet1.xml", sheet},
        {"docProps/core.xml", core},
    };
}

// Adds a sheet of this name and part (xl/worksheets/<file>) to the parts
// of one_sheet_workbook.
inline void add_sheet(WorkbookParts &parts, const std::string &name, const std::string &file,
                      const std::string &sheet) {
    const std::string id = "rIdSheet" + std::to_string(parts.size());
    for (auto &[part, text] : parts) {
        if (part == "xl/workbook.xml")
            text.insert(
                text.find("</sheets>"),
                "<sheet name=\"" + name + "\" sheetId=\"" + std::to_string(parts.size()) + "\" r:id=\"" + id + "\"/>");
        if (part == "xl/_rels/workbook.xml.rels")
            text.insert(text.find("</Relationships>"),
                        "<Relationship Id=\"" + id +
                            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                            "Target=\"worksheets/" +
                            file + "\"/>");
    }
    parts.emplace_back("xl/worksheets/" + file, sheet);
}
