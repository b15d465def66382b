#include "common/workbook.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "orb_fixture.h"
#include "workbook_fixture.h"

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
    void write_zip(const std::string &name, const WorkbookParts &parts) { ::write_zip(path(name), parts); }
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
    EXPECT_EQ(s.cell(1, 1).kind, Kind::Boolean);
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
    // The workbook with these elements before its sheets.
    const auto book_with = [&](const std::string &before_sheets) {
        return std::string(workbook).insert(workbook.find("<sheets>"), before_sheets);
    };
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
         sheet_xml("<dimension ref=\"A1:D1\"/><sheetViews><sheetView workbookViewId=\"0\" tabSelected=\"1\" "
                   "zoomScale=\"85\" zoomScaleNormal=\"85\" zoomScalePageLayoutView=\"100\" showGridLines=\"true\" "
                   "topLeftCell=\"A1\"/></sheetViews>",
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
        {"hidden grid lines",
         sheet_xml(R"(<sheetViews><sheetView showGridLines="0" workbookViewId="0"/></sheetViews>)", plain_row),
         workbook,
         strings,
         {},
         "hidden grid lines in sheet \"Data\""},
        {"a page layout view",
         sheet_xml(R"(<sheetViews><sheetView view="pageLayout" workbookViewId="0"/></sheetViews>)", plain_row),
         workbook,
         strings,
         {},
         "a page layout view in sheet \"Data\""},
        {"a page layout zoom",
         sheet_xml(R"(<sheetViews><sheetView zoomScalePageLayoutView="120" workbookViewId="0"/></sheetViews>)",
                   plain_row),
         workbook,
         strings,
         {},
         "a page layout zoom in sheet \"Data\""},
        {"a zoom no spreadsheet shows",
         sheet_xml(R"(<sheetViews><sheetView zoomScale="5" workbookViewId="0"/></sheetViews>)", plain_row),
         workbook,
         strings,
         {},
         "a zoom of 5 % in sheet \"Data\""},
        {"an unknown view setting",
         sheet_xml(R"(<sheetViews><sheetView showSparkles="1" workbookViewId="0"/></sheetViews>)", plain_row),
         workbook,
         strings,
         {},
         "the view setting showSparkles in sheet \"Data\""},
        // Values the writer cannot write again as what they are.
        {"an error value",
         sheet_xml("", R"(<row r="1"><c r="A1" t="e"><v>#N/A</v></c></row>)"),
         workbook,
         strings,
         {},
         "an error value (#N/A) in sheet \"Data\""},
        {"a date stored as text",
         sheet_xml("", R"(<row r="1"><c r="A1" t="d"><v>2026-05-01T00:00:00</v></c></row>)"),
         workbook,
         strings,
         {},
         "a date in sheet \"Data\""},
        {"a cell of an unknown type",
         sheet_xml("", R"(<row r="1"><c r="A1" t="x"><v>1</v></c></row>)"),
         workbook,
         strings,
         {},
         "a cell of type \"x\" in sheet \"Data\""},
        {"a text of a formula's type without a formula",
         sheet_xml("", R"(<row r="1"><c r="A1" t="str"><v>zone</v></c></row>)"),
         workbook,
         strings,
         {},
         ""},
        {"phonetic text",
         sheet_xml("", R"(<row r="1"><c r="A1" t="s"><v>1</v></c></row>)"),
         workbook,
         R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
         R"(<si><t>zone</t></si><si><t>z</t><rPh sb="0" eb="1"><t>zo</t></rPh></si></sst>)",
         {},
         "phonetic text"},
        {"phonetic text shown",
         sheet_xml("", R"(<row r="1"><c r="A1" ph="1"><v>1</v></c></row>)"),
         workbook,
         strings,
         {},
         "phonetic text shown in sheet \"Data\""},
        {"an unknown cell setting",
         sheet_xml("", R"(<row r="1"><c r="A1" vm="1"><v>1</v></c></row>)"),
         workbook,
         strings,
         {},
         "the cell setting vm in sheet \"Data\""},
        // Settings of rows, of the sheet and of its printing.
        {"grouped rows",
         sheet_xml("", R"(<row r="1" outlineLevel="1"><c r="A1"><v>1</v></c></row>)"),
         workbook,
         strings,
         {},
         "grouped rows in sheet \"Data\""},
        {"a default column width",
         sheet_xml(R"(<sheetFormatPr defaultColWidth="20" defaultRowHeight="15"/>)", plain_row),
         workbook,
         strings,
         {},
         "a default column width in sheet \"Data\""},
        {"a default row height",
         sheet_xml(R"(<sheetFormatPr defaultRowHeight="30" customHeight="1"/>)", plain_row),
         workbook,
         strings,
         {},
         "a default row height in sheet \"Data\""},
        {"printed on one page",
         sheet_xml(R"(<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>)", plain_row),
         workbook,
         strings,
         {},
         "print settings in sheet \"Data\""},
        {"a header",
         sheet_xml("", plain_row, "<headerFooter><oddHeader>&amp;CStats</oddHeader></headerFooter>"),
         workbook,
         strings,
         {},
         "print headers and footers in sheet \"Data\""},
        {"a header margin of 0",
         sheet_xml("", plain_row, R"(<pageMargins left="1" right="1" top="1" bottom="1" header="0" footer="0.5"/>)"),
         workbook,
         strings,
         {},
         "print margins that cannot be kept in sheet \"Data\""},
        {"settings every writer gives a sheet: margins, an empty header, marks of other namespaces",
         sheet_xml(
             R"(<sheetPr><outlinePr summaryBelow="1" summaryRight="1"/><pageSetUpPr/></sheetPr>)"
             R"(<sheetFormatPr baseColWidth="8" defaultRowHeight="15" x14ac:dyDescent="0.25" )"
             R"(xmlns:x14ac="urn:x14ac"/>)",
             R"(<row r="1" spans="1:4" x14ac:dyDescent="0.25" xmlns:x14ac="urn:x14ac"><c r="A1"><v>1</v></c></row>)",
             R"(<pageMargins left="0.75" right="0.75" top="1" bottom="1" header="0.5" footer="0.5"/>)"
             "<headerFooter><oddHeader></oddHeader><oddFooter/></headerFooter>"),
         workbook,
         strings,
         {},
         ""},
        // The workbook's window.
        {"the window where a person left it",
         sheet_xml("", plain_row),
         book_with(R"(<bookViews><workbookView xWindow="-120" yWindow="-120" windowWidth="29040" )"
                   R"(windowHeight="15840" tabRatio="500" minimized="0" visibility="visible" showSheetTabs="true" )"
                   R"(activeTab="0" firstSheet="0" xr2:uid="{0}" xmlns:xr2="urn:xr2"/></bookViews>)"),
         strings,
         {},
         ""},
        {"a hidden window",
         sheet_xml("", plain_row),
         book_with(R"(<bookViews><workbookView visibility="hidden"/></bookViews>)"),
         strings,
         {},
         "a hidden workbook window"},
        {"hidden sheet tabs",
         sheet_xml("", plain_row),
         book_with(R"(<bookViews><workbookView showSheetTabs="0"/></bookViews>)"),
         strings,
         {},
         "hidden sheet tabs"},
        {"an unknown window setting",
         sheet_xml("", plain_row),
         book_with(R"(<bookViews><workbookView showSparkles="1"/></bookViews>)"),
         strings,
         {},
         "the window setting showSparkles"},
        {"a second window",
         sheet_xml("", plain_row),
         book_with("<bookViews><workbookView/><workbookView/></bookViews>"),
         strings,
         {},
         "a second workbook window"},
        {"an active tab that is no sheet",
         sheet_xml("", plain_row),
         book_with(R"(<bookViews><workbookView activeTab="1"/></bookViews>)"),
         strings,
         {},
         "a window whose active or first tab is no sheet"},
        {"custom views",
         sheet_xml("", plain_row),
         std::string(workbook).insert(workbook.size() - 11,
                                      R"(<customWorkbookViews><customWorkbookView name="v"/></customWorkbookViews>)"),
         strings,
         {},
         "custom views"},
        {"dates counted from 1904",
         sheet_xml("", plain_row),
         book_with(R"(<workbookPr date1904="1"/>)"),
         strings,
         {},
         "dates counted from 1904"},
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
    EXPECT_EQ(s.zoom, 100);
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

// What the writer carries besides the values comes back as it was: the
// decimals of numbers, of texts and of empty cells, each sheet's zoom and
// the document's properties.
TEST_F(Workbooks, FormatsZoomAndPropertiesWrittenAndReadBack) {
    Workbook book;
    book.properties = {.title = "My report",
                       .subject = "Rain",
                       .author = "R\xc3\xa9my",
                       .manager = "M",
                       .company = "C",
                       .category = "Stats",
                       .keywords = "rain, ndvi",
                       .comments = "<none> & more",
                       .status = "Draft",
                       .hyperlink_base = "http://example.org/",
                       .created = 1765781211};
    book.sheets.resize(2);
    Worksheet &first = book.sheets[0];
    first.name = "Zoomed";
    first.zoom = 150;
    first.set(0, 0, WorkbookCell::of_number(1.5, 3));
    WorkbookCell text = WorkbookCell::of_text("t");
    text.decimals = 2;
    first.set(0, 1, text);
    WorkbookCell blank;
    blank.decimals = 1;
    first.set(0, 2, blank);
    book.sheets[1].set(0, 0, WorkbookCell::of_text("plain"));
    write_book(book, "f.xlsx");

    const Workbook back = read_book("f.xlsx");
    EXPECT_EQ(back.unkept, "");
    const engine::WorkbookProperties &p = back.properties;
    EXPECT_EQ(p.title, "My report");
    EXPECT_EQ(p.subject, "Rain");
    EXPECT_EQ(p.author, "R\xc3\xa9my");
    EXPECT_EQ(p.manager, "M");
    EXPECT_EQ(p.company, "C");
    EXPECT_EQ(p.category, "Stats");
    EXPECT_EQ(p.keywords, "rain, ndvi");
    EXPECT_EQ(p.comments, "<none> & more");
    EXPECT_EQ(p.status, "Draft");
    EXPECT_EQ(p.hyperlink_base, "http://example.org/");
    EXPECT_EQ(p.created, 1765781211);
    ASSERT_EQ(back.sheets.size(), 2u);
    const Worksheet &s = back.sheets[0];
    EXPECT_EQ(s.zoom, 150);
    EXPECT_EQ(s.cell(0, 0).decimals, 3);
    EXPECT_EQ(s.cell(0, 1).text, "t");
    EXPECT_EQ(s.cell(0, 1).decimals, 2);
    EXPECT_TRUE(s.cell(0, 2).empty());
    EXPECT_EQ(s.cell(0, 2).decimals, 1);
    EXPECT_EQ(back.sheets[1].zoom, 100);
    EXPECT_EQ(back.sheets[1].cell(0, 0).decimals, -1);

    // An empty cell without a format is no cell at all.
    first.set(0, 2, WorkbookCell{});
    EXPECT_EQ(first.rows.at(0).size(), 2u);
    first.zoom = 5;
    std::string bytes, error;
    EXPECT_FALSE(engine::workbook_bytes(book, bytes, error));
    EXPECT_EQ(error, "the zoom of sheet \"Zoomed\" is not 10 to 400 %");
}

// Booleans stay booleans, and the active sheet, the selected tabs, the
// first tab shown and each sheet's print margins come back as they were
// written; the writer refuses what it cannot write.
TEST_F(Workbooks, BooleansTabsAndMarginsWrittenAndReadBack) {
    Workbook book;
    book.sheets = {{"A", {}}, {"B", {}}, {"C", {}}};
    book.sheets[0].set(0, 0, WorkbookCell::of_boolean(true));
    WorkbookCell formatted = WorkbookCell::of_boolean(false);
    formatted.decimals = 2;
    book.sheets[0].set(0, 1, formatted);
    book.sheets[0].selected = true;
    book.sheets[1].margins = {.left = 1.25, .right = 0, .top = 1, .bottom = 0.5, .header = 0.5, .footer = 0.125};
    book.sheets[2].margins.top = 2;
    book.active_sheet = 2;
    book.first_tab = 1;
    write_book(book, "t.xlsx");

    const Workbook back = read_book("t.xlsx");
    EXPECT_EQ(back.unkept, "");
    ASSERT_EQ(back.sheets.size(), 3u);
    const Worksheet &s = back.sheets[0];
    EXPECT_EQ(s.cell(0, 0).kind, Kind::Boolean);
    EXPECT_EQ(s.cell(0, 0).as_text(), "TRUE");
    EXPECT_EQ(s.cell(0, 1).kind, Kind::Boolean);
    EXPECT_EQ(s.cell(0, 1).as_text(), "FALSE");
    EXPECT_EQ(s.cell(0, 1).decimals, 2);
    EXPECT_EQ(back.active_sheet, 2u);
    EXPECT_EQ(back.first_tab, 1u);
    EXPECT_TRUE(back.sheets[0].selected);
    EXPECT_FALSE(back.sheets[1].selected);
    EXPECT_TRUE(back.sheets[2].selected);  // the active sheet's tab is selected
    EXPECT_TRUE(back.sheets[0].margins == Worksheet::Margins{});
    EXPECT_TRUE(back.sheets[1].margins == book.sheets[1].margins);
    EXPECT_EQ(back.sheets[2].margins.top, 2);
    EXPECT_EQ(back.sheets[2].margins.header, 0.3);

    const struct {
        const char *what;
        void (*change)(Workbook &);
        std::string error;
    } refused[] = {
        {"an active sheet that is none",
         [](Workbook &b) { b.active_sheet = 3; },
         "its active sheet or first tab is no sheet of it"},
        {"a first tab that is none",
         [](Workbook &b) { b.first_tab = 5; },
         "its active sheet or first tab is no sheet of it"},
        {"a header margin of 0",
         [](Workbook &b) { b.sheets[1].margins.header = 0; },
         "the print margins of sheet \"B\" cannot be written"},
        {"a negative margin",
         [](Workbook &b) { b.sheets[2].margins.left = -1; },
         "the print margins of sheet \"C\" cannot be written"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        Workbook changed = book;
        c.change(changed);
        std::string bytes, error;
        EXPECT_FALSE(engine::workbook_bytes(changed, bytes, error));
        EXPECT_EQ(error, c.error);
    }
}

// The active tab, the first tab, the selected tabs and the margins of
// another writer are read.
TEST_F(Workbooks, TabsAndMarginsOfOtherWriters) {
    WorkbookParts parts = one_sheet_workbook(
        sheet_xml("",
                  R"(<row r="1"><c r="A1" t="b"><v>0</v></c></row>)",
                  R"(<pageMargins left="0.75" right="0.75" top="1" bottom="1" header="0.5" footer="0.5"/>)"),
        strings_xml({}),
        "<styleSheet/>");
    add_sheet(parts,
              "Two",
              "sheet2.xml",
              sheet_xml(R"(<sheetViews><sheetView tabSelected="1" workbookViewId="0"/></sheetViews>)", ""));
    add_sheet(parts, "Three", "sheet3.xml", sheet_xml("", ""));
    std::string &workbook = parts[1].second;
    workbook.insert(workbook.find("<sheets>"),
                    R"(<bookViews><workbookView xWindow="240" activeTab="1" firstSheet="2"/></bookViews>)");
    write_zip("o.xlsx", parts);
    const Workbook book = read_book("o.xlsx");
    EXPECT_EQ(book.unkept, "");
    ASSERT_EQ(book.sheets.size(), 3u);
    EXPECT_EQ(book.active_sheet, 1u);
    EXPECT_EQ(book.first_tab, 2u);
    EXPECT_FALSE(book.sheets[0].selected);
    EXPECT_TRUE(book.sheets[1].selected);
    EXPECT_EQ(book.sheets[0].cell(0, 0).kind, Kind::Boolean);
    EXPECT_EQ(book.sheets[0].cell(0, 0).number, 0);
    const Worksheet::Margins margins{.left = 0.75, .right = 0.75, .top = 1, .bottom = 1, .header = 0.5, .footer = 0.5};
    EXPECT_TRUE(book.sheets[0].margins == margins);
    EXPECT_TRUE(book.sheets[1].margins == Worksheet::Margins{});

    // A boolean that is neither 0 nor 1 is no value.
    parts[5].second = sheet_xml("", R"(<row r="1"><c r="A1" t="b"><v>yes</v></c></row>)");
    write_zip("b.xlsx", parts);
    Workbook bad;
    std::string error;
    EXPECT_FALSE(engine::read_workbook(path("b.xlsx"), bad, error));
    EXPECT_EQ(error, "in sheet \"Data\" a cell holds the boolean \"yes\" that cannot be read");
}

const char *const kCoreProperties =
    R"(<?xml version="1.0"?><cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
    R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/">)"
    R"(<dc:title>My report</dc:title><dc:creator>Ann</dc:creator><cp:lastModifiedBy>Bob</cp:lastModifiedBy>)"
    R"(<dcterms:created>2025-12-15T07:46:51.25+01:00</dcterms:created><dcterms:modified>2026-01-01T00:00:00Z</dcterms:modified>)"
    R"(<cp:revision>4</cp:revision><cp:lastPrinted>2026-01-02T00:00:00Z</cp:lastPrinted>%s</cp:coreProperties>)";
const char *const kExtendedProperties =
    R"(<?xml version="1.0"?><Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties" )"
    R"(xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"><Application>Writer</Application>)"
    R"(<HeadingPairs><vt:vector size="1" baseType="variant"><vt:variant><vt:lpstr>Worksheets</vt:lpstr></vt:variant></vt:vector>)"
    R"(</HeadingPairs><Company>Acme</Company><Template></Template>%s</Properties>)";

std::string with(const char *format, const std::string &more) {
    std::string text = format;
    return text.replace(text.find("%s"), 2, more);
}

// The document's properties are read; those that describe the last save
// are replaced by the next one; any other is noted when it holds anything.
TEST_F(Workbooks, DocumentPropertiesAreReadOrNoted) {
    const struct {
        const char *what;
        std::string core, app;
        std::string unkept;
    } cases[] = {
        {"properties kept or replaced", with(kCoreProperties, ""), with(kExtendedProperties, ""), ""},
        {"a language",
         with(kCoreProperties, "<dc:language>en-US</dc:language>"),
         with(kExtendedProperties, ""),
         "the document property language"},
        {"a template",
         with(kCoreProperties, ""),
         with(kExtendedProperties, "<Template>report.xltx</Template>"),
         "the document property Template"},
        {"a creation date of another form",
         std::string(with(kCoreProperties, ""))
             .replace(with(kCoreProperties, "").find("2025-12-15T07:46:51.25+01:00"), 28, "yesterday"),
         with(kExtendedProperties, ""),
         "a document creation date that cannot be read"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WorkbookParts parts = one_sheet_workbook(
            sheet_xml("", R"(<row r="1"><c r="A1"><v>1</v></c></row>)"), strings_xml({}), "<styleSheet/>", c.core);
        parts.emplace_back("docProps/app.xml", c.app);
        write_zip("p.xlsx", parts);
        const Workbook book = read_book("p.xlsx");
        EXPECT_EQ(book.unkept, c.unkept);
        EXPECT_EQ(book.properties.title, "My report");
        EXPECT_EQ(book.properties.author, "Ann");
        EXPECT_EQ(book.properties.company, "Acme");
        std::filesystem::remove(path("p.xlsx"));
    }
    WorkbookParts parts =
        one_sheet_workbook(sheet_xml("", ""), strings_xml({}), "<styleSheet/>", with(kCoreProperties, ""));
    write_zip("d.xlsx", parts);
    EXPECT_EQ(read_book("d.xlsx").properties.created, 1765781211);  // 2025-12-15T06:46:51Z
}

// A part that declares a document type is refused, whichever it is and
// whether or not it declares entities: an entity the reader skips would
// read as nothing, and the table in its place as missing.
TEST_F(Workbooks, APartThatDeclaresADocumentTypeIsRefused) {
    const std::string external = R"(<!DOCTYPE x [<!ENTITY e SYSTEM "file:///etc/hostname">]>)";
    const std::string rows = R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" s="1"><v>2</v></c></row>)";
    const std::string root_rels =
        R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
        R"(</Relationships>)";
    const struct {
        const char *part;
        std::string declaration;
    } cases[] = {
        {"xl/sharedStrings.xml", external},
        {"xl/sharedStrings.xml", "<!DOCTYPE sst>"},
        {"xl/sharedStrings.xml", R"(<!DOCTYPE sst [<!ENTITY e "stats">]>)"},
        {"xl/worksheets/sheet1.xml", external},
        {"xl/workbook.xml", external},
        {"xl/_rels/workbook.xml.rels", external},
        {"_rels/.rels", external},
        {"xl/styles.xml", external},
        {"docProps/core.xml", external},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.part) + " " + c.declaration);
        WorkbookParts parts = one_sheet_workbook(sheet_xml("", rows), strings_xml({"&e;"}), kPlainStyles);
        parts.emplace_back("_rels/.rels", root_rels);
        for (auto &[name, text] : parts) {
            if (name != c.part) continue;
            const std::size_t prolog = text.find("?>");
            text.insert(prolog == std::string::npos ? 0 : prolog + 2, c.declaration);
        }
        if (std::string(c.part) != "xl/sharedStrings.xml") parts[4].second = strings_xml({"stats"});
        write_zip("t.xlsx", parts);
        Workbook book;
        std::string error;
        EXPECT_FALSE(engine::read_workbook(path("t.xlsx"), book, error));
        EXPECT_EQ(error,
                  "its part " + std::string(c.part) +
                      " declares a document type (<!DOCTYPE>), which the parts of a workbook may not hold");
        std::filesystem::remove(path("t.xlsx"));
    }
}

std::string cells(int count, const std::string &cell = "<c><v>1</v></c>") {
    std::string row = "<row>";
    for (int i = 0; i < count; ++i) row += cell;
    return row + "</row>";
}

// A workbook is read up to a number of cells (of every sheet together) and
// of bytes of text, so that a small archive that unpacks to millions of
// cells or to one text copied into every cell is refused at once: reading
// stops where the workbook passes the bound, as the broken tail after it
// shows.
TEST_F(Workbooks, ReadingStopsAtItsBounds) {
    const std::string long_text(700, 'x'), text(100, 'y');
    const struct {
        const char *what;
        std::string sheet, strings;
        std::string error;  // empty: read
    } cases[] = {
        {"as many cells as the bound", sheet_xml("", cells(10)), strings_xml({}), ""},
        {"more cells", sheet_xml("", cells(11)), strings_xml({}), "in sheet \"Data\" it holds more than 10 cells"},
        {"more cells, then no end",
         sheet_xml("", cells(11)).substr(0, sheet_xml("", cells(11)).find("</row>")) + "<<",
         strings_xml({}),
         "in sheet \"Data\" it holds more than 10 cells"},
        {"more cells that hold only a format",
         sheet_xml("", cells(11, R"(<c s="1"/>)")),
         strings_xml({}),
         "in sheet \"Data\" it holds more than 10 cells"},
        {"a long shared text",
         sheet_xml("", ""),
         strings_xml({long_text}),
         "its texts take more than 640 bytes (its part xl/sharedStrings.xml)"},
        {"more shared texts than cells",
         sheet_xml("", ""),
         strings_xml(std::vector<std::string>(11, "a")),
         "its part xl/sharedStrings.xml holds more than 10 texts"},
        {"a shared text in every cell",
         sheet_xml("", cells(7, R"(<c t="s"><v>0</v></c>)")),
         strings_xml({text}),
         "in sheet \"Data\" its texts take more than 640 bytes"},
        {"a long inline text",
         sheet_xml("", cells(1, "<c t=\"inlineStr\"><is><t>" + long_text + "</t></is></c>")),
         strings_xml({}),
         "in sheet \"Data\" its texts take more than 640 bytes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write_zip("b.xlsx", one_sheet_workbook(c.sheet, c.strings, kPlainStyles));
        Workbook book;
        std::string error;
        EXPECT_EQ(engine::read_workbook(path("b.xlsx"), book, error, 10), c.error.empty()) << error;
        EXPECT_EQ(error, c.error);
        if (c.error.empty()) {
            EXPECT_EQ(book.sheets.at(0).rows.at(0).size(), 10u);
        }
        std::filesystem::remove(path("b.xlsx"));
    }

    // The cells of every sheet count together; the error names the sheet
    // that passes the bound.
    WorkbookParts two = one_sheet_workbook(sheet_xml("", cells(6)), strings_xml({}), kPlainStyles);
    add_sheet(two, "More", "sheet2.xml", sheet_xml("", cells(6)));
    write_zip("two.xlsx", two);
    Workbook book;
    std::string error;
    EXPECT_FALSE(engine::read_workbook(path("two.xlsx"), book, error, 10));
    EXPECT_EQ(error, "in sheet \"More\" it holds more than 10 cells");

    // A list of a part is read up to 65536 entries.
    WorkbookParts listed = one_sheet_workbook(sheet_xml("", ""), strings_xml({}), kPlainStyles);
    std::string &relationships = listed[2].second;
    std::string more;
    for (int i = 0; i < 65536; ++i) more += "<Relationship Id=\"x" + std::to_string(i) + "\" Type=\"t\" Target=\"p\"/>";
    relationships.replace(relationships.find("</Relationships>"), 0, more);
    write_zip("listed.xlsx", listed);
    EXPECT_FALSE(engine::read_workbook(path("listed.xlsx"), book, error));
    EXPECT_EQ(error, "its part xl/_rels/workbook.xml.rels lists more than 65536 relationships");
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
    EXPECT_EQ(WorkbookCell::of_boolean(true).as_text(), "TRUE");
    EXPECT_EQ(WorkbookCell::of_boolean(false).as_text(), "FALSE");
    EXPECT_EQ(WorkbookCell().as_text(), "");
}

// The scratch file a workbook is built in goes with the write; one that a
// process stopped outright left behind goes with the next write.
TEST_F(Workbooks, TheWritersScratchFileIsLeftByNoWrite) {
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const std::string stale = path(".veldra_workbook.veldra-tmp." + std::to_string(ended) + ".AbCdEf");
    write_bytes(stale, "partial");
    const char *before = std::getenv("TMPDIR");
    const std::string kept = before ? before : "";
    ::setenv("TMPDIR", path("").c_str(), 1);
    Workbook book;
    book.sheets.resize(1);
    book.sheets[0].set(0, 0, WorkbookCell::of_text("stats"));
    std::string bytes, error;
    const bool written = engine::workbook_bytes(book, bytes, error);
    if (before)
        ::setenv("TMPDIR", kept.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    ASSERT_TRUE(written) << error;
    EXPECT_TRUE(std::filesystem::is_empty(path("")));
}

}  // namespace
