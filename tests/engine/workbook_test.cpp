#include "common/workbook.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>

#include "orb_fixture.h"

namespace {

using engine::Workbook;
using engine::WorkbookCell;
using engine::Worksheet;
using Kind = WorkbookCell::Kind;

class Workbooks : public TempDirTest {
protected:
    void write_book(const Workbook &book, const std::string &name) {
        std::string bytes, error;
        ASSERT_TRUE(engine::workbook_bytes(book, bytes, error)) << error;
        write_bytes(path(name), bytes);
    }
    // A zip archive of the named parts, as another writer might make it.
    void write_zip(const std::string &name, const std::vector<std::pair<std::string, std::string>> &parts) {
        zipFile zip = zipOpen64(path(name).c_str(), APPEND_STATUS_CREATE);
        ASSERT_NE(zip, nullptr);
        for (const auto &[part, text] : parts) {
            zip_fileinfo info{};
            ASSERT_EQ(
                zipOpenNewFileInZip64(
                    zip, part.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0),
                ZIP_OK);
            ASSERT_EQ(zipWriteInFileInZip(zip, text.data(), static_cast<unsigned>(text.size())), ZIP_OK);
            ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
        }
        ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
    }
    Workbook read_book(const std::string &name) {
        Workbook book;
        std::string error;
        EXPECT_TRUE(engine::read_workbook(path(name), book, error)) << error;
        return book;
    }
};

// Texts (any characters), numbers with their decimals, gaps and several
// sheets come back as they were written.
TEST_F(Workbooks, WrittenAndReadBack) {
    Workbook book;
    book.sheets.resize(2);
    Worksheet &first = book.sheets[0];
    first.name = "Stats";
    first.set(0, 0, WorkbookCell::of_text("stats"));
    first.set(0, 1, WorkbookCell::of_text("M\xc3\xa9rida <&> \"q\""));
    first.set(1, 0, WorkbookCell::of_number(3, 2));
    first.set(1, 3, WorkbookCell::of_number(-9999, 0));
    first.set(4, 2, WorkbookCell::of_number(0.1));
    first.set(4, 4, WorkbookCell::of_text(" 3.00"));
    book.sheets[1].name = "Notes";
    book.sheets[1].set(2, 2, WorkbookCell::of_text("kept"));
    write_book(book, "b.xlsx");

    const Workbook back = read_book("b.xlsx");
    ASSERT_EQ(back.sheets.size(), 2u);
    EXPECT_EQ(back.sheets[0].name, "Stats");
    EXPECT_EQ(back.sheets[1].name, "Notes");
    const Worksheet &s = back.sheets[0];
    EXPECT_EQ(s.cell(0, 1).text, "M\xc3\xa9rida <&> \"q\"");
    EXPECT_EQ(s.cell(1, 0).kind, Kind::Number);
    EXPECT_EQ(s.cell(1, 0).number, 3);
    EXPECT_TRUE(s.cell(1, 1).empty());
    EXPECT_EQ(s.cell(1, 3).as_text(), "-9999");
    EXPECT_EQ(s.cell(4, 2).as_text(), "0.1");
    EXPECT_EQ(s.cell(4, 4).text, " 3.00");  // a text stays a text
    EXPECT_TRUE(s.cell(9, 9).empty());
    EXPECT_EQ(back.sheets[1].cell(2, 2).text, "kept");
}

TEST_F(Workbooks, AnEmptyWorkbookHasOneEmptySheet) {
    write_book({}, "e.xlsx");
    const Workbook back = read_book("e.xlsx");
    ASSERT_EQ(back.sheets.size(), 1u);
    EXPECT_EQ(back.sheets[0].name, "Sheet1");
    EXPECT_TRUE(back.sheets[0].rows.empty());
}

TEST_F(Workbooks, ABadSheetNameIsAnError) {
    Workbook book;
    book.sheets.push_back({"a/b", {}});
    std::string bytes, error;
    EXPECT_FALSE(engine::workbook_bytes(book, bytes, error));
    EXPECT_EQ(error, "the sheet name \"a/b\" cannot be used");
}

const char *const kRootRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="book/main.xml"/>)"
    R"(</Relationships>)";
const char *const kWorkbook =
    R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="Second tab" sheetId="2" rel:id="rB"/><sheet name="First" sheetId="1" rel:id="rA"/></sheets></workbook>)";
const char *const kWorkbookRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rA" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="sheets/a.xml"/>)"
    R"(<Relationship Id="rB" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/book/sheets/b.xml"/>)"
    R"(<Relationship Id="rS" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="strings.xml"/>)"
    R"(</Relationships>)";
const char *const kStrings =
    R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<si><t>plain</t></si><si><r><t>ri</t></r><r><t xml:space="preserve">ch </t></r><rPh><t>no</t></rPh></si></sst>)";
const char *const kSheetB =
    R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
    R"(<row r="1"><c r="A1" t="inlineStr"><is><t>zone</t></is></c><c t="inlineStr"><is><r><t>na</t></r><r><t>me</t></r></is></c>)"
    R"(<c r="D1" t="s"><v>1</v></c></row>)"
    R"(<row><c t="s"><v>0</v></c><c t="b"><v>1</v></c><c t="e"><v>#N/A</v></c><c t="str"><f>A1</f><v>zone</v></c>)"
    R"(<c s="3"/><c><v>1.5E+2</v></c></row></sheetData></worksheet>)";
const char *const kSheetA =
    R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
    R"(<row r="3"><c r="B3"><v>-2</v></c></row></sheetData></worksheet>)";

// Other writers: parts anywhere the relationships say, inline and rich
// texts, cells without references, booleans, errors and the cached values
// of formulas; the first sheet is the first in the workbook's list.
TEST_F(Workbooks, WorkbooksOfOtherWriters) {
    write_zip("o.xlsx",
              {{"_rels/.rels", kRootRels},
               {"book/main.xml", kWorkbook},
               {"book/_rels/main.xml.rels", kWorkbookRels},
               {"book/strings.xml", kStrings},
               {"book/sheets/a.xml", kSheetA},
               {"book/sheets/b.xml", kSheetB}});
    const Workbook book = read_book("o.xlsx");
    ASSERT_EQ(book.sheets.size(), 2u);
    const Worksheet &s = book.sheets[0];
    EXPECT_EQ(s.name, "Second tab");
    const std::vector<std::string> row1 = {"zone", "name", "", "rich "};
    const std::vector<std::string> row2 = {"plain", "TRUE", "#N/A", "zone", "", "150"};
    for (std::size_t c = 0; c < row1.size(); ++c) EXPECT_EQ(s.cell(0, c).as_text(), row1[c]) << c;
    for (std::size_t c = 0; c < row2.size(); ++c) EXPECT_EQ(s.cell(1, c).as_text(), row2[c]) << c;
    EXPECT_EQ(s.cell(1, 5).kind, Kind::Number);
    EXPECT_EQ(book.sheets[1].cell(2, 1).number, -2);
}

// Only the cells present take room: a sheet of one cell per row in the
// last column holds one cell per row, written and read back.
TEST_F(Workbooks, ASparseSheetHoldsOnlyItsCells) {
    Workbook book;
    Worksheet &sheet = book.sheets.emplace_back();
    for (std::size_t r = 0; r < 2000; ++r) sheet.set(r, engine::kWorkbookColumns - 1, WorkbookCell::of_text("far"));
    sheet.set(engine::kWorkbookRows - 1, 0, WorkbookCell::of_number(7));
    write_book(book, "sparse.xlsx");
    const Workbook back = read_book("sparse.xlsx");
    const Worksheet &s = back.sheets.at(0);
    ASSERT_EQ(s.rows.size(), 2001u);
    for (const auto &[row, cells] : s.rows) EXPECT_EQ(cells.size(), 1u) << row;
    EXPECT_EQ(s.cell(1999, engine::kWorkbookColumns - 1).text, "far");
    EXPECT_EQ(s.cell(engine::kWorkbookRows - 1, 0).number, 7);
    EXPECT_TRUE(s.cell(5, 5).empty());
    // An empty cell set over one removes it.
    sheet.set(0, engine::kWorkbookColumns - 1, WorkbookCell{});
    EXPECT_EQ(sheet.rows.size(), 2000u);
    EXPECT_TRUE(back.unkept.empty()) << back.unkept;
}

const char *const kPlainRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
    R"(</Relationships>)";
const char *const kPlainStyles =
    R"(<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<numFmts><numFmt numFmtId="164" formatCode="0.000"/><numFmt numFmtId="165" formatCode="yyyy-mm-dd"/></numFmts>)"
    R"(<fonts count="2"><font/><font><b/></font></fonts><cellXfs count="6">)"
    R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0"/><xf numFmtId="164" fontId="0" fillId="0" borderId="0"/>)"
    R"(<xf numFmtId="2" fontId="0" fillId="0" borderId="0"/><xf numFmtId="0" fontId="1" fillId="0" borderId="0"/>)"
    R"(<xf numFmtId="165" fontId="0" fillId="0" borderId="0"/>)"
    R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0"><alignment horizontal="center"/></xf>)"
    R"(</cellXfs></styleSheet>)";

std::string sheet_xml(const std::string &before_data, const std::string &row, const std::string &after_data = "") {
    return R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
           before_data + "<sheetData>" + row + "</sheetData>" + after_data + "</worksheet>";
}

// What a workbook holds besides its cells' values and their decimals is
// noted, so that a command that would write it again can refuse it; the
// decimals of a plain number format are read with the number.
TEST_F(Workbooks, WhatWritingAgainWouldLoseIsNoted) {
    const std::string plain_row = R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" s="1"><v>2.5</v></c>)"
                                  R"(<c r="C1" s="2"><v>3</v></c><c r="D1" s="0"><v>4</v></c></row>)";
    const std::string workbook =
        R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
        R"(<sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    const std::string strings =
        R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
        R"(<si><t>zone</t></si><si><r><t>two </t></r><r><t>runs</t></r></si></sst>)";
    const std::string bold_strings =
        R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
        R"(<si><t>zone</t></si><si><r><rPr><b/></rPr><t>bold</t></r></si></sst>)";
    const struct {
        const char *what;
        std::string sheet;
        std::string workbook;
        std::string strings;
        std::vector<std::pair<std::string, std::string>> more_parts;
        std::string unkept;
    } cases[] = {
        {"values only",
         sheet_xml("<dimension ref=\"A1:D1\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>",
                   plain_row,
                   "<pageMargins left=\"0.7\"/>"),
         workbook,
         strings,
         {},
         ""},
        {"a formula",
         sheet_xml("", R"(<row r="1"><c r="A1"><f>1+1</f><v>2</v></c></row>)"),
         workbook,
         strings,
         {},
         "a formula in sheet \"Data\""},
        {"column widths",
         sheet_xml("<cols><col min=\"1\" max=\"1\" width=\"30\" customWidth=\"1\"/></cols>", plain_row),
         workbook,
         strings,
         {},
         "column widths in sheet \"Data\""},
        {"merged cells",
         sheet_xml("", plain_row, "<mergeCells><mergeCell ref=\"A1:B1\"/></mergeCells>"),
         workbook,
         strings,
         {},
         "merged cells in sheet \"Data\""},
        {"a row height",
         sheet_xml("", R"(<row r="1" ht="30" customHeight="1"><c r="A1"><v>1</v></c></row>)"),
         workbook,
         strings,
         {},
         "row heights in sheet \"Data\""},
        {"a bold cell",
         sheet_xml("", R"(<row r="1"><c r="A1" s="3"><v>1</v></c></row>)"),
         workbook,
         strings,
         {},
         "cell formatting (fonts, fills, borders or number formats) in sheet \"Data\""},
        {"a date",
         sheet_xml("", R"(<row r="1"><c r="A1" s="4"><v>46000</v></c></row>)"),
         workbook,
         strings,
         {},
         "cell formatting (fonts, fills, borders or number formats) in sheet \"Data\""},
        {"an alignment",
         sheet_xml("", R"(<row r="1"><c r="A1" s="5"><v>1</v></c></row>)"),
         workbook,
         strings,
         {},
         "cell formatting (fonts, fills, borders or number formats) in sheet \"Data\""},
        {"an unknown element",
         sheet_xml("", plain_row, "<sheetCalcPr/>"),
         workbook,
         strings,
         {},
         "the sheetCalcPr element in sheet \"Data\""},
        {"a chart",
         sheet_xml("", plain_row, "<drawing r:id=\"rId9\" xmlns:r=\"urn:r\"/>"),
         workbook,
         strings,
         {{"xl/drawings/drawing1.xml", "<wsDr/>"}, {"xl/charts/chart1.xml", "<chartSpace/>"}},
         "the part xl/drawings/drawing1.xml"},
        {"named ranges",
         sheet_xml("", plain_row),
         std::string(workbook).insert(workbook.size() - 11,
                                      "<definedNames><definedName name=\"n\">Data!A1</definedName></definedNames>"),
         strings,
         {},
         "named ranges"},
        {"a hidden sheet",
         sheet_xml("", plain_row),
         std::string(workbook).insert(workbook.find("r:id=\"rId1\""), "state=\"hidden\" "),
         strings,
         {},
         "a hidden sheet"},
        {"formatted text",
         sheet_xml("", R"(<row r="1"><c r="A1" t="s"><v>1</v></c></row>)"),
         workbook,
         bold_strings,
         {},
         "formatted text"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<std::string, std::string>> parts = {{"xl/workbook.xml", c.workbook},
                                                                  {"xl/_rels/workbook.xml.rels", kPlainRels},
                                                                  {"xl/styles.xml", kPlainStyles},
                                                                  {"xl/sharedStrings.xml", c.strings},
                                                                  {"xl/worksheets/sheet1.xml", c.sheet},
                                                                  {"[Content_Types].xml", "<Types/>"},
                                                                  {"docProps/core.xml", "<coreProperties/>"}};
        parts.insert(parts.end(), c.more_parts.begin(), c.more_parts.end());
        write_zip("u.xlsx", parts);
        const Workbook book = read_book("u.xlsx");
        EXPECT_EQ(book.unkept, c.unkept);
        // The values are read whatever else the workbook holds.
        EXPECT_FALSE(book.sheets.at(0).cell(0, 0).empty());
        std::filesystem::remove(path("u.xlsx"));
    }
    // The numbers of a workbook of values keep the decimals of their plain
    // formats.
    write_zip("v.xlsx",
              {{"xl/workbook.xml", workbook},
               {"xl/_rels/workbook.xml.rels", kPlainRels},
               {"xl/styles.xml", kPlainStyles},
               {"xl/sharedStrings.xml", strings},
               {"xl/worksheets/sheet1.xml", sheet_xml("", plain_row)}});
    const Workbook book = read_book("v.xlsx");
    EXPECT_EQ(book.unkept, "");
    const Worksheet &s = book.sheets.at(0);
    EXPECT_EQ(s.cell(0, 0).text, "zone");
    EXPECT_EQ(s.cell(0, 1).decimals, 3);
    EXPECT_EQ(s.cell(0, 2).decimals, 2);
    EXPECT_EQ(s.cell(0, 3).decimals, -1);
    // A workbook this system wrote holds nothing more either.
    Workbook ours;
    ours.sheets.emplace_back().set(0, 0, WorkbookCell::of_number(1.5, 2));
    ours.sheets[0].set(3, 2, WorkbookCell::of_text("t"));
    write_book(ours, "ours.xlsx");
    const Workbook back = read_book("ours.xlsx");
    EXPECT_EQ(back.unkept, "");
    EXPECT_EQ(back.sheets.at(0).cell(0, 0).decimals, 2);
}

TEST_F(Workbooks, WhatIsNotAWorkbook) {
    write_bytes(path("text.xlsx"), "not a zip");
    write_zip("empty.xlsx", {{"readme.txt", "nothing"}});
    write_zip("broken.xlsx", {{"xl/workbook.xml", "<workbook><sheets>"}});
    write_zip("nosheet.xlsx",
              {{"xl/workbook.xml",
                R"(<workbook><sheets><sheet name="S" r:id="r9" )"
                R"(xmlns:r="urn:r"/></sheets></workbook>)"}});
    struct Case {
        const char *name;
        const char *error;
    };
    const Case cases[] = {
        {"text.xlsx", "it is not a workbook (no zip archive)"},
        {"missing.xlsx", "it cannot be opened: No such file or directory"},
        {"empty.xlsx", "it has no part xl/workbook.xml"},
        {"broken.xlsx", "its part xl/workbook.xml is not well-formed XML (no element found at line 1)"},
        {"nosheet.xlsx", "its sheet \"S\" has no part"},
    };
    for (const Case &c : cases) {
        Workbook book;
        std::string error;
        EXPECT_FALSE(engine::read_workbook(path(c.name), book, error)) << c.name;
        EXPECT_EQ(error, c.error);
    }
}

TEST(WorkbookCell, AsText) {
    EXPECT_EQ(WorkbookCell::of_number(3).as_text(), "3");
    EXPECT_EQ(WorkbookCell::of_number(2.5).as_text(), "2.5");
    EXPECT_EQ(WorkbookCell::of_number(-0.125).as_text(), "-0.125");
    EXPECT_EQ(WorkbookCell::of_number(1e20).as_text(), "1e+20");
    EXPECT_EQ(WorkbookCell::of_text(" a ").as_text(), " a ");
    EXPECT_EQ(WorkbookCell().as_text(), "");
}

}  // namespace
