#include "workbook/workbook.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "child_as_user.h"
#include "common/runaway.h"
#include "orb_fixture.h"
#include "workbook/formula_dependencies.h"
#include "workbook/formula_references.h"
#include "workbook/workbook_extension.h"
#include "workbook_fixture.h"

namespace VELDRA_TEST_FILE {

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
    // The first worksheet's cells.
    Worksheet read_sheet(const std::string &name) {
        engine::WorkbookExtension book;
        std::string error;
        EXPECT_TRUE(book.open(path(name), error)) << error;
        return book.is_open() ? book.sheet() : Worksheet{};
    }
    // Why the workbook cannot be read ("" when it can).
    std::string refusal(const std::string &name, std::size_t max_cells = engine::kWorkbookCellsRead) {
        engine::WorkbookExtension book;
        std::string error;
        const bool opened = book.open(path(name), error, max_cells);
        EXPECT_EQ(opened, error.empty()) << error;
        return error;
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

    const Worksheet s = read_sheet("b.xlsx");
    EXPECT_EQ(s.name, "Stats");
    EXPECT_EQ(s.cell(0, 1).text, "M\xc3\xa9rida <&> \"q\"");
    EXPECT_EQ(s.cell(1, 0).kind, Kind::Number);
    EXPECT_EQ(s.cell(1, 0).number, 3);
    EXPECT_TRUE(s.cell(1, 1).empty());
    EXPECT_EQ(s.cell(1, 3).as_text(), "-9999");
    EXPECT_EQ(s.cell(4, 2).as_text(), "0.1");
    EXPECT_EQ(s.cell(4, 4).text, " 3.00");  // a text stays a text
    EXPECT_TRUE(s.cell(9, 9).empty());
}

TEST_F(Workbooks, AnEmptyWorkbookHasOneEmptySheet) {
    write_book({}, "e.xlsx");
    const Worksheet back = read_sheet("e.xlsx");
    EXPECT_EQ(back.name, "Sheet1");
    EXPECT_TRUE(back.rows.empty());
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
    const Worksheet s = read_sheet("o.xlsx");
    EXPECT_EQ(s.name, "Second tab");
    const std::vector<std::string> row1 = {"zone", "name", "", "rich "};
    const std::vector<std::string> row2 = {"plain", "TRUE", "#N/A", "zone", "", "150"};
    for (std::size_t c = 0; c < row1.size(); ++c) EXPECT_EQ(s.cell(0, c).as_text(), row1[c]) << c;
    for (std::size_t c = 0; c < row2.size(); ++c) EXPECT_EQ(s.cell(1, c).as_text(), row2[c]) << c;
    EXPECT_EQ(s.cell(1, 1).kind, Kind::Boolean);
    EXPECT_EQ(s.cell(1, 5).kind, Kind::Number);
}

// Only the cells present take room: a sheet of one cell per row in the
// last column holds one cell per row, written and read back.
TEST_F(Workbooks, ASparseSheetHoldsOnlyItsCells) {
    Workbook book;
    Worksheet &sheet = book.sheets.emplace_back();
    for (std::size_t r = 0; r < 2000; ++r) sheet.set(r, engine::kWorkbookColumns - 1, WorkbookCell::of_text("far"));
    sheet.set(engine::kWorkbookRows - 1, 0, WorkbookCell::of_number(7));
    write_book(book, "sparse.xlsx");
    const Worksheet s = read_sheet("sparse.xlsx");
    ASSERT_EQ(s.rows.size(), 2001u);
    for (const auto &[row, cells] : s.rows) EXPECT_EQ(cells.size(), 1u) << row;
    EXPECT_EQ(s.cell(1999, engine::kWorkbookColumns - 1).text, "far");
    EXPECT_EQ(s.cell(engine::kWorkbookRows - 1, 0).number, 7);
    EXPECT_TRUE(s.cell(5, 5).empty());
    // An empty cell set over one removes it.
    sheet.set(0, engine::kWorkbookColumns - 1, WorkbookCell{});
    EXPECT_EQ(sheet.rows.size(), 2000u);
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

// A workbook extended in place: the cells written, the rows that gain
// cells and the dimension change in the sheet's part, the workbook asks to
// be calculated anew, and every other byte stays. Each case changes the
// cells of a one-sheet workbook (whose styles hold a format of three
// decimals, xf 1) and gives the sheet's data and dimension afterwards.
TEST_F(Workbooks, ExtendedInPlace) {
    using Change = std::function<void(Worksheet &)>;
    const std::string ns = std::string(engine::kSpreadsheetNamespace);
    const struct {
        const char *what;
        std::string before;  // what comes before the data: the dimension, columns
        std::string rows;
        Change change;
        std::size_t table_rows, table_columns;
        std::string after;           // the sheet's dimension and data afterwards
        std::string changed_styles;  // what the styles part gains, in order ("" none)
    } cases[] = {
        {"a value over a cell keeps its style, cells and rows are added, the span and the dimension grow",
         R"(<dimension ref="A1:B2"/>)",
         R"(<row r="1" spans="1:2"><c r="A1" t="s"><v>0</v></c><c r="B1" s="5"><v>5</v></c></row>)"
         R"(<row r="2"><c r="A2"><v>1</v></c></row><row r="9"><c r="A9"><v>9</v></c></row>)",
         [](Worksheet &s) {
             s.set(0, 1, WorkbookCell::of_number(6, 3));
             s.set(0, 2, WorkbookCell::of_text("new"));
             s.set(2, 0, WorkbookCell::of_number(-9999, 0));
             s.set(4, 1, WorkbookCell::of_number(0.5));
         },
         5,
         3,
         R"(<dimension ref="A1:C5"/>)"
         R"(<sheetData><row r="1" spans="1:3"><c r="A1" t="s"><v>0</v></c><c r="B1" s="5"><v>6</v></c>)"
         R"(<c r="C1" t="inlineStr"><is><t>new</t></is></c></row><row r="2"><c r="A2"><v>1</v></c></row>)"
         R"(<row r="3"><c r="A3" s="6"><v>-9999</v></c></row><row r="5"><c r="B5"><v>0.5</v></c></row>)"
         R"(<row r="9"><c r="A9"><v>9</v></c></row></sheetData>)",
         R"(<xf numFmtId="1" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>)"},
        {"cells take the style of their row or column, else the format of their decimals",
         R"(<cols><col min="3" max="4" width="20" style="3" customWidth="1"/></cols>)",
         R"(<row r="1" s="4" customFormat="1"><c r="A1"><v>1</v></c></row><row r="2" s="4"/>)",
         [](Worksheet &s) {
             s.set(0, 1, WorkbookCell::of_number(2, 3));
             s.set(1, 2, WorkbookCell::of_number(3, 3));
             s.set(1, 1, WorkbookCell::of_number(4, 3));
             s.set(1, 0, WorkbookCell::of_number(5, 4));
         },
         2,
         3,
         R"(<sheetData><row r="1" s="4" customFormat="1"><c r="A1"><v>1</v></c><c r="B1" s="4"><v>2</v></c></row>)"
         R"(<row r="2" s="4"><c r="A2" s="6"><v>5</v></c><c r="B2" s="1"><v>4</v></c><c r="C2" s="3"><v>3</v></c>)"
         R"(</row></sheetData>)",
         R"(<numFmt numFmtId="166" formatCode="0.0000"/>)"
         R"(<xf numFmtId="166" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>)"},
        {"a formula is written over even with its own value, another loses its stored value; texts are escaped; "
         "emptied cells go or keep their style",
         "",
         R"(<row r="1"><c r="A1"><f>1+1</f><v>2</v></c><c r="B1" t="s"><v>0</v></c><c r="C1" s="5" t="s"><v>0</v></c>)"
         R"(<c r="E1"><f>A1*2</f><v>4</v></c></row>)",
         [](Worksheet &s) {
             s.set(0, 0, WorkbookCell::of_number(2));
             s.set(0, 1, WorkbookCell::of_text(""));
             s.set(0, 2, WorkbookCell::of_text(""));
             s.set(0, 3, WorkbookCell::of_text(" a<b & \"c\"\x01_x0041_ "));
         },
         1,
         4,
         R"(<sheetData><row r="1"><c r="A1"><v>2</v></c><c r="C1" s="5"/>)"
         R"(<c r="D1" t="inlineStr"><is><t xml:space="preserve"> a&lt;b &amp; &quot;c&quot;_x0001__x005F_x0041_ </t>)"
         R"(</is></c><c r="E1"><f>A1*2</f></c></row></sheetData>)",
         ""},
        {"cells keep their type: a code read as its text stays a number, one written where a number stood too",
         "",
         R"(<row r="1"><c r="A1" s="5"><v>1</v></c><c r="B1"><v>2</v></c><c r="C1"><v>4</v></c>)"
         R"(<c r="D1" t="b"><v>1</v></c></row>)",
         [](Worksheet &s) {
             s.set(0, 0, WorkbookCell::of_text("1"));
             s.set(0, 1, WorkbookCell::of_text("3"));
             s.set(0, 2, WorkbookCell::of_text("04"));
             s.set(0, 3, WorkbookCell::of_text("TRUE"));
         },
         1,
         4,
         R"(<sheetData><row r="1"><c r="A1" s="5"><v>1</v></c><c r="B1"><v>3</v></c>)"
         R"(<c r="C1" t="inlineStr"><is><t>04</t></is></c><c r="D1" t="b"><v>1</v></c></row></sheetData>)",
         ""},
        {"elements of a prefix, an empty sheet, a row without cells",
         "",
         "",
         [](Worksheet &s) { s.set(0, 0, WorkbookCell::of_text("stats")); },
         1,
         1,
         "",
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string sheet = sheet_xml(c.before, c.rows, R"(<pageMargins left="0.7"/>)");
        std::string expected = sheet_xml(c.before, c.rows, R"(<pageMargins left="0.7"/>)");
        const std::size_t data = expected.find("<sheetData>");
        expected.replace(data, expected.find("</sheetData>") + 12 - data, "@");
        if (c.after.starts_with("<dimension")) {
            expected.replace(expected.find("<dimension"),
                             expected.find("/>", expected.find("<dimension")) + 2 - expected.find("<dimension"),
                             "");
        }
        expected.replace(expected.find("@"), 1, c.after);
        if (c.after.empty()) {
            // The same with prefixed elements and an empty sheet's data.
            sheet = "<?xml version=\"1.0\"?><x:worksheet xmlns:x=\"" + ns +
                    "\"><x:dimension ref=\"A1\"/><x:sheetData/></x:worksheet>";
            expected = "<?xml version=\"1.0\"?><x:worksheet xmlns:x=\"" + ns +
                       "\"><x:dimension ref=\"A1\"/><x:sheetData><x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\">"
                       "<x:is><x:t>stats</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>";
        }
        WorkbookParts parts = one_sheet_workbook(sheet, strings_xml({"zone"}), kPlainStyles);
        parts.emplace_back("docProps/app.xml", "<Properties/>");
        write_zip("in.xlsx", parts);
        engine::WorkbookExtension book;
        std::string error;
        ASSERT_TRUE(book.open(path("in.xlsx"), error)) << error;
        c.change(book.sheet());
        std::FILE *out = std::fopen(path("out.xlsx").c_str(), "wb");
        ASSERT_TRUE(out);
        const bool written = book.write(out, c.table_rows, c.table_columns, error);
        std::fclose(out);
        ASSERT_TRUE(written) << error;
        EXPECT_EQ(unpacked_part(path("out.xlsx"), "xl/worksheets/sheet1.xml"), expected);
        EXPECT_EQ(
            unpacked_part(path("out.xlsx"), "xl/workbook.xml"),
            std::string(parts[1].second).insert(parts[1].second.find("</workbook>"), "<calcPr fullCalcOnLoad=\"1\"/>"));
        std::string styles = kPlainStyles;
        if (!c.changed_styles.empty()) {
            const std::size_t format = c.changed_styles.find("<xf");
            styles.insert(styles.find("</numFmts>"), c.changed_styles.substr(0, format));
            styles.insert(styles.find("</cellXfs>"), c.changed_styles.substr(format));
            styles.replace(styles.find("cellXfs count=\"6\""), 17, "cellXfs count=\"7\"");
        }
        EXPECT_EQ(unpacked_part(path("out.xlsx"), "xl/styles.xml"), styles);
        // Every other entry is copied as it is stored.
        const WorkbookParts before = stored_entries(path("in.xlsx")), after = stored_entries(path("out.xlsx"));
        ASSERT_EQ(before.size(), after.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i].first, before[i].first);
            const std::string &name = before[i].first;
            if (name != "xl/worksheets/sheet1.xml" && name != "xl/workbook.xml" && name != "xl/styles.xml") {
                EXPECT_TRUE(after[i].second == before[i].second) << name;
            }
        }
        std::filesystem::remove(path("in.xlsx"));
        std::filesystem::remove(path("out.xlsx"));
    }
}

// A formula written over leaves the calculation chain wrong: it goes with
// its relationship and its content type, which the spreadsheet rebuilds;
// the calculation settings gain the request to calculate anew. What the
// table cannot write is refused and nothing is written: a refusal names
// the array formula it would change, as its cell holds it (on one line),
// and its range (in capitals, however the workbook spells it).
TEST_F(Workbooks, FormulasWrittenOverAndRefusals) {
    const std::string relationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string chain_rel =
        "<Relationship Id=\"rId9\" Type=\"" + relationships + "/calcChain\" Target=\"calcChain.xml\"/>";
    const std::string override_chain = R"(<Override PartName="/xl/calcChain.xml" ContentType="application/vnd.calc"/>)";
    const std::string types =
        R"(<?xml version="1.0"?><Types><Default Extension="xml" ContentType="x"/>)" + override_chain + "</Types>";
    const auto workbook = [&](const std::string &rows) {
        WorkbookParts parts = one_sheet_workbook(sheet_xml("", rows), strings_xml({}), kPlainStyles);
        parts[0].second = types;
        parts[1].second.insert(parts[1].second.find("</workbook>"), R"(<calcPr calcId="191029" calcMode="manual"/>)");
        parts[2].second.insert(parts[2].second.find("</Relationships>"), chain_rel);
        parts.emplace_back("xl/calcChain.xml", R"(<calcChain><c r="A1" i="1"/></calcChain>)");
        return parts;
    };
    const std::string formula = R"(<row r="1"><c r="A1"><f>1+1</f><v>2</v></c></row>)";
    write_zip("f.xlsx", workbook(formula));
    engine::WorkbookExtension book;
    std::string error;
    ASSERT_TRUE(book.open(path("f.xlsx"), error)) << error;
    book.sheet().set(0, 1, WorkbookCell::of_number(3));
    std::FILE *out = std::fopen(path("out.xlsx").c_str(), "wb");
    ASSERT_TRUE(book.write(out, 1, 2, error)) << error;
    std::fclose(out);
    EXPECT_EQ(unpacked_part(path("out.xlsx"), "xl/calcChain.xml"), "");
    EXPECT_EQ(unpacked_part(path("out.xlsx"), "[Content_Types].xml"),
              std::string(types).erase(types.find(override_chain), override_chain.size()));
    const std::string rels = unpacked_part(path("out.xlsx"), "xl/_rels/workbook.xml.rels");
    EXPECT_EQ(rels.find("calcChain"), std::string::npos);
    EXPECT_NE(rels.find("sharedStrings.xml"), std::string::npos);
    EXPECT_NE(unpacked_part(path("out.xlsx"), "xl/workbook.xml")
                  .find(R"(<calcPr fullCalcOnLoad="1" calcId="191029" calcMode="manual"/>)"),
              std::string::npos);
    EXPECT_EQ(unpacked_part(path("out.xlsx"), "xl/worksheets/sheet1.xml"),
              sheet_xml("", R"(<row r="1"><c r="A1"><v>2</v></c><c r="B1"><v>3</v></c></row>)"));

    const struct {
        const char *what;
        std::string rows;
        std::string error;
        const char *lock = nullptr;  // a lock file that appears once the workbook was read
    } refused[] = {
        {"a shared formula that reaches below the table",
         R"(<row r="1"><c r="B1"><f t="shared" ref="B1:B3" si="0">A1*2</f><v>2</v></c></row>)"
         R"(<row r="2"><c r="B2"><f t="shared" si="0"/><v>2</v></c></row>)",
         "the table would write over a part of the formula of cells B1:B3 in sheet \"Data\", which spans cells "
         "outside the table"},
        {"an array formula that reaches beside the table",
         R"(<row r="1"><c r="B1"><f t="array" ref="B1:C1">A1:A2*2</f><v>2</v></c><c r="C1"><v>2</v></c></row>)",
         "the table would change cell B1, part of the array formula A1:A2*2 of cells B1:C1 in sheet \"Data\", which "
         "a spreadsheet program changes only as a whole"},
        {"an array formula inside the table",
         R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c></row>)"
         R"(<row r="2"><c r="B2"><f t="array" ref="B2">A1*7</f><v>7</v></c></row>)",
         "the table would change cell B2, part of the array formula A1*7 of cells B2 in sheet \"Data\", which a "
         "spreadsheet program changes only as a whole"},
        {"an array formula in small letters that reaches beside the table",
         R"(<row r="1"><c r="b1"><f t="array" ref="b1:c1">A1:A2*2</f><v>2</v></c><c r="c1"><v>2</v></c></row>)",
         "the table would change cell B1, part of the array formula A1:A2*2 of cells B1:C1 in sheet \"Data\", which "
         "a spreadsheet program changes only as a whole"},
        {"a malformed array formula, held by a cell inside its range but not its first",
         R"(<row r="2"><c r="B2"><f t="array" ref="B1:B3">A1*7</f><v>7</v></c></row>)",
         "the table would change cell B1, part of the array formula A1*7 of cells B1:B3 in sheet \"Data\", which a "
         "spreadsheet program changes only as a whole"},
        {"a malformed array formula that holds none",
         R"(<row r="1"><c r="B1"><f t="array" ref="B1:B2"/><v>2</v></c></row>)",
         "the table would change cell B1, part of the empty array formula of cells B1:B2 in sheet \"Data\", which a "
         "spreadsheet program changes only as a whole"},
        {"an array formula over two lines",
         R"(<row r="1"><c r="B1"><f t="array" ref="B1">A1&#13;&#10;*2</f><v>2</v></c></row>)",
         "the table would change cell B1, part of the array formula A1\\r\\n*2 of cells B1 in sheet \"Data\", which a "
         "spreadsheet program changes only as a whole"},
        {"a data table",
         R"(<row r="1"><c r="B1"><f t="dataTable" ref="B1:B2" dt2D="0" dtr="0" r1="A1"/><v>2</v></c></row>)",
         "the table would change cell B1, part of the data table of cells B1:B2 in sheet \"Data\", which a "
         "spreadsheet program changes only as a whole"},
        {"a workbook a spreadsheet program opened meanwhile",
         formula,
         "it is open in a spreadsheet program (its lock file " + path("~$r.xlsx") +
             " names Ann); close it there, or delete the lock file if no program has it open",
         "~$r.xlsx"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        write_zip("r.xlsx", workbook(c.rows));
        ASSERT_TRUE(book.open(path("r.xlsx"), error)) << error;
        if (c.lock)
            write_bytes(path(c.lock),
                        "\x03"
                        "Ann");
        book.sheet().set(0, 1, WorkbookCell::of_number(7));
        book.sheet().set(1, 1, WorkbookCell::of_number(7));
        std::FILE *scratch = std::tmpfile();
        EXPECT_FALSE(book.write(scratch, 2, 2, error));
        std::fclose(scratch);
        EXPECT_EQ(error, c.error);
        std::filesystem::remove(path("r.xlsx"));
        if (c.lock) std::filesystem::remove(path(c.lock));
    }
}

// Only the sheet's own cells are read and written: rows, cells, values and
// formulas inside <sheetData> of the workbook's namespace. A form
// control's anchor after the data (its <xdr:row> and <xdr:col>), an
// extension's formulas (<xm:f>) and elements of other namespaces inside
// the data are passed over and kept as they are, and the rows the table
// adds go into the data, also when it held none.
TEST_F(Workbooks, OnlyTheSheetsOwnCellsAreRead) {
    const std::string control =
        R"(<controls xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"><control )"
        R"(shapeId="1025" name="Check Box 1"><controlPr><anchor moveWithCells="1"><from><xdr:col>7</xdr:col>)"
        R"(<xdr:row>1</xdr:row></from><to><xdr:col>9</xdr:col><xdr:row>3</xdr:row></to></anchor></controlPr>)"
        R"(</control></controls><extLst><ext uri="{78C0D931}" xmlns:x14="urn:x14"><x14:conditionalFormattings>)"
        R"(<x14:conditionalFormatting xmlns:xm="http://schemas.microsoft.com/office/excel/2006/main">)"
        R"(<x14:cfRule type="expression" priority="1"><xm:f>A1&gt;0</xm:f></x14:cfRule><xm:sqref>A1:A3</xm:sqref>)"
        R"(</x14:conditionalFormatting></x14:conditionalFormattings></ext></extLst>)";
    const std::string row1 =
        R"(<row r="1"><c r="A1"><v>1</v><x:v xmlns:x="urn:other">9</x:v></c><o:c xmlns:o="urn:other" r="B1">)"
        R"(<v>5</v></o:c></row>)";
    const struct {
        const char *what;
        std::string data, data_after;  // the sheet's data before and after
    } cases[] = {
        {"a sheet with cells",
         "<sheetData>" + row1 + "</sheetData>",
         "<sheetData>" + row1 + R"(<row r="2"><c r="A2" t="inlineStr"><is><t>new</t></is></c></row></sheetData>)"},
        {"a sheet without cells",
         "<sheetData/>",
         R"(<sheetData><row r="2"><c r="A2" t="inlineStr"><is><t>new</t></is></c></row></sheetData>)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string head = std::string(R"(<?xml version="1.0"?><worksheet xmlns=")") +
                                 std::string(engine::kSpreadsheetNamespace) + "\">";
        write_zip("in.xlsx",
                  one_sheet_workbook(head + c.data + control + "</worksheet>", strings_xml({}), kPlainStyles));
        engine::WorkbookExtension book;
        std::string error;
        ASSERT_TRUE(book.open(path("in.xlsx"), error)) << error;
        const Worksheet &read = book.sheet();
        EXPECT_EQ(read.rows.size(), c.data == "<sheetData/>" ? 0u : 1u);
        EXPECT_EQ(read.cell(0, 0).as_text(), c.data == "<sheetData/>" ? "" : "1");
        EXPECT_TRUE(read.cell(0, 1).empty());
        book.sheet().set(1, 0, WorkbookCell::of_text("new"));
        std::FILE *out = std::fopen(path("out.xlsx").c_str(), "wb");
        ASSERT_TRUE(out);
        const bool written = book.write(out, 2, 1, error);
        std::fclose(out);
        ASSERT_TRUE(written) << error;
        EXPECT_EQ(unpacked_part(path("out.xlsx"), "xl/worksheets/sheet1.xml"),
                  head + c.data_after + control + "</worksheet>");
    }
}

// A formula's cell is read with its formula; one never calculated holds no
// value but its formula.
TEST_F(Workbooks, FormulasAreReadWithTheirCells) {
    write_zip("f.xlsx",
              one_sheet_workbook(sheet_xml("",
                                           R"(<row r="1"><c r="A1"><f>10+6</f><v>16</v></c><c r="B1"><f>20+3</f></c>)"
                                           R"(<c r="C1" t="str"><f>"a"&amp;"b"</f><v>ab</v></c>)"
                                           R"(<c r="D1"><f t="shared" ref="D1:E1" si="0">A1*2</f><v>32</v></c>)"
                                           R"(<c r="E1"><f t="shared" si="0"/></c><c r="F1"><v>4</v></c></row>)"),
                                 strings_xml({}),
                                 kPlainStyles));
    const Worksheet s = read_sheet("f.xlsx");
    const struct {
        std::size_t column;
        std::string value, formula;
        bool uncalculated;
    } cells[] = {
        {0, "16", "10+6", false},
        {1, "", "20+3", true},
        {2, "ab", "\"a\"&\"b\"", false},
        {3, "32", "A1*2", false},
        {4, "", "", true},
    };
    for (const auto &c : cells) {
        SCOPED_TRACE(c.column);
        const WorkbookCell &cell = s.cell(0, c.column);
        EXPECT_EQ(cell.as_text(), c.value);
        EXPECT_TRUE(cell.formula);
        EXPECT_EQ(cell.formula_text, c.formula);
        EXPECT_EQ(cell.uncalculated(), c.uncalculated);
    }
    EXPECT_FALSE(s.cell(0, 5).formula);
}

// On a protected sheet a spreadsheet program changes only the cells whose
// format unlocks them: a table that would change a locked one is refused,
// one that changes only unlocked cells, or none, is written.
TEST_F(Workbooks, AProtectedSheetKeepsItsLockedCells) {
    const std::string styles =
        std::string(R"(<?xml version="1.0"?><styleSheet xmlns=")") + std::string(engine::kSpreadsheetNamespace) +
        R"("><cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>)"
        R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0" applyProtection="1"><protection locked="0"/></xf>)"
        R"(</cellXfs></styleSheet>)";
    const std::string rows = R"(<row r="1"><c r="A1" s="1"><v>1</v></c><c r="B1"><v>2</v></c></row>)";
    const struct {
        const char *what;
        std::string protection;
        std::size_t row, column;  // the cell the table writes 7 into
        std::string error;        // "": written
    } cases[] = {
        {"a locked cell",
         R"(<sheetProtection sheet="1" password="CC3D"/>)",
         0,
         1,
         "its sheet \"Data\" is protected, and the table would change its locked cell B1; remove the sheet's "
         "protection to extend the table"},
        {"a new cell",
         R"(<sheetProtection sheet="1"/>)",
         1,
         0,
         "its sheet \"Data\" is protected, and the table would change its locked cell A2; remove the sheet's "
         "protection to extend the table"},
        {"an unlocked cell", R"(<sheetProtection sheet="1"/>)", 0, 0, ""},
        {"a sheet not protected", R"(<sheetProtection sheet="0"/>)", 0, 1, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write_zip("p.xlsx", one_sheet_workbook(sheet_xml("", rows, c.protection), strings_xml({}), styles));
        engine::WorkbookExtension book;
        std::string error;
        ASSERT_TRUE(book.open(path("p.xlsx"), error)) << error;
        std::FILE *scratch = std::tmpfile();
        // Nothing changed: nothing to refuse.
        EXPECT_TRUE(book.write(scratch, 2, 2, error)) << error;
        std::rewind(scratch);
        book.sheet().set(c.row, c.column, WorkbookCell::of_number(7));
        EXPECT_EQ(book.write(scratch, 2, 2, error), c.error.empty());
        std::fclose(scratch);
        if (!c.error.empty()) {
            EXPECT_EQ(error, c.error);
        }
        std::filesystem::remove(path("p.xlsx"));
    }
}

// What a formula reads: cells, ranges, whole columns and rows, on its own
// sheet or others (quoted, a quote doubled, a range of sheets), defined
// names (of a sheet's scope after its name), the names of sheets and
// defined names as written, of any script; texts in quotes and error
// values read nothing; what
// cannot be followed (INDIRECT, OFFSET, another workbook, a table's
// columns, a range operator that joins no two cells) makes it read
// anything ("?"), its function's name written before "(" or blanks and
// then "(".
TEST(FormulaReferences, WhatAFormulaReads) {
    const auto sheets = [](const std::string &first, const std::string &last) {
        return first.empty() ? "" : first + (last != first ? ":" + last : "") + "!";
    };
    const auto described = [&](const engine::FormulaReferences &r) {
        std::string text;
        for (const engine::ReferenceArea &a : r.areas)
            text += (text.empty() ? "" : " ") + sheets(a.first_sheet, a.last_sheet) + a.cells.text();
        for (const engine::NameReference &name : r.names)
            text += (text.empty() ? "" : " ") + sheets(name.first_sheet, name.last_sheet) + name.name;
        return r.unknown ? text + " ?" : text;
    };
    const struct {
        const char *formula, *reads;
    } cases[] = {
        {"SUM(Data!C2:C9)", "Data!C2:C9"},
        {"data!$c$2*2", "data!C2"},
        {"'My Data'!B3+'It''s'!A1", "My Data!B3 It's!A1"},
        {"SUM(First:Last!C2)", "First:Last!C2"},
        {"SUM('First:Last'!C2:D3)", "First:Last!C2:D3"},
        {"SUM(C:C)+SUM($2:$3)", "C1:C1048576 A2:XFD3"},
        {"B5:A1", "A1:B5"},
        {"SUM(zones)*Data!total+'My Data'!Zones", "zones Data!total My Data!Zones"},
        {"IF(A1>0,\"B2 and Data!C3\",1.5E+3)", "A1"},
        {"LOG10(100)+LOG10", "LOG10"},
        {"TRUE+FALSE+true+#N/A+Data!#REF!", ""},
        {"_xlfn.IFS(A1,B1)", "A1 B1"},
        {"INDIRECT(\"Da\"&\"ta!C2\")", " ?"},
        {"_xlfn.SINGLE(OFFSET(A1,1,1))", "A1 ?"},
        {"[1]Data!C2", "Data!C2 ?"},
        {"'[1]Data'!C2", " ?"},
        {"SUM(Table1[Total])", "Table1 Total ?"},
        {"SUM(A1:zones)", "zones ?"},
        {"1+1", ""},
        // Sheet names and defined names of other scripts, in other letter
        // cases.
        {"SUM('ÉTÉ 2026'!E2:E13)+'été 2026'!A1", "ÉTÉ 2026!E2:E13 été 2026!A1"},
        {"ZONÉS!E3+Zonés:ÉTÉ!B1", "ZONÉS!E3 Zonés:ÉTÉ!B1"},
        {"DÉBIT*1+Débit+ΣΎΝΟΛΟ+Итог+sıcaklık", "DÉBIT Débit ΣΎΝΟΛΟ Итог sıcaklık"},
        {"'ΣΕΛΊΔΑ'!A1+'Straße'!A2+'STRAẞE'!A3+'Işık'!A4", "ΣΕΛΊΔΑ!A1 Straße!A2 STRAẞE!A3 Işık!A4"},
        // A function's name, blanks, then its "(".
        {"INDIRECT (\"Stats!E2\")*1", " ?"},
        {"OFFSET (Stats!A1,1,4)*1", "Stats!A1 ?"},
        {"SUM(_xlfn.SINGLE\n(OFFSET  (A1,1,4,12,1)))", "A1 ?"},
        {"indirect\r\n(\"A1\")", " ?"},
        {"SUM (Stats!E2:E13)+LOG10 (A1)", "Stats!E2:E13 A1 SUM LOG10"},
        {"tot2 (A1:B3)+Data!zones (A2)", "A1:B3 A2 tot2 Data!zones"},
        {"INDIRECT_X (A1)+OFFSETS(A2)", "A1 A2 INDIRECT_X"},
    };
    for (const auto &c : cases) EXPECT_EQ(described(engine::formula_references(c.formula)), c.reads) << c.formula;
    // A cell written without "$" may also be a defined name of its
    // spelling, of the scope of the sheet written before it.
    std::string cell_like;
    for (const engine::NameReference &name :
         engine::formula_references("tot2+Data!$A$1+SUM(dek1:xfd1)+$B2+'My Data'!RNG2").cell_like_names)
        cell_like += sheets(name.first_sheet, name.last_sheet) + name.name + " ";
    EXPECT_EQ(cell_like, "tot2 dek1 xfd1 My Data!RNG2 ");
}

// A shared formula's other cells read its references moved as far as they
// are from its first cell, the corners with "$" staying.
TEST(FormulaReferences, MovedForASharedFormula) {
    const engine::FormulaReferences r = engine::formula_references("A1+$B1+C$1+$D$1+SUM(E1:E3)");
    std::string moved;
    for (const engine::ReferenceArea &a : r.areas) moved += a.shifted(2, 1).cells.text() + " ";
    EXPECT_EQ(moved, "B3 B3 D1 D1 F3:F5 ");
    EXPECT_EQ(r.areas[0].shifted(-5, -5).cells.text(), "A1");  // kept within the sheet
}

// Which formulas read a changed cell: directly, through other formulas on
// any sheet (in any order), through defined names (a name through
// another), through a range of sheets that spans the cell's, through an
// array formula's cells; whatever cannot be followed reads it. Every
// other formula reads nothing that changed.
TEST(FormulaDependencies, FormulasThatReadAChange) {
    const std::vector<engine::SheetEntry> sheets = {{"First", ""}, {"Data", ""}, {"Last", ""}, {"Far", ""}};
    const std::vector<engine::DefinedName> names = {{"zones", "Data!$A$2:$A$3"},
                                                    {"twice", "zones*2"},
                                                    {"elsewhere", "Far!$A$9"},
                                                    {"fixed", "Data!$A$1"},
                                                    {"relative", "Data!B1"},
                                                    {"loop", "loop+1"},
                                                    {"tot2", "SUM(Data!$A$2:$A$3)"},
                                                    {"rng9", "Data!$A$2", 3}};
    struct Formula {
        std::size_t sheet;
        const char *cell, *text;
        bool reads;
    };
    const struct {
        const char *what;
        std::vector<Formula> formulas;
    } cases[] = {
        {"direct",
         {{0, "A1", "SUM(Data!A2:C9)", true},
          {1, "B1", "A2*2", true},
          {1, "B2", "C2*2", false},
          {0, "A2", "data!$A$3", false},
          {0, "A3", "SUM(Data!A:A)", true},
          {0, "A4", "SUM(Data!4:4)", false},
          {1, "D1", "SUM(Far!A2)", false},
          {0, "A5", "MyData!A2", false}}},
        {"through formulas, names and sheets",
         {{3, "A1", "First!B1+1", true},
          {0, "B1", "Last!C1", true},
          {2, "C1", "Data!E1", true},
          {1, "E1", "twice", true},
          {0, "B2", "elsewhere+zones", true},
          {0, "B3", "elsewhere+Far!B1", false},
          {0, "B4", "fixed", false},
          {0, "B6", "relative", true},
          {0, "B5", "SUM(First:Last!Z1)", false}}},
        {"a name spelled like a cell reads as both",
         {{0, "C1", "tot2*2", true},
          {2, "C1", "First!tot2", false},  // the cell, or a name of First's scope: neither there
          {0, "C2", "rng2+Far!xfd1", false},
          {3, "TOT2", "Data!A2", true},
          {0, "C3", "Far!$TOT$2", true},
          {0, "C4", "$TOT$2", false},
          {2, "C5", "Far!rng9*1", true},
          {2, "C6", "rng9*1", false}}},
        {"a range of sheets",
         {{3, "A1", "SUM(First:Last!A2)", true},
          {3, "A2", "SUM(Last:Far!A2)", false},
          {3, "A3", "SUM('Far:First'!A2)", true}}},
        {"running totals up and down a column",
         {{3, "A3", "A2+1", true},
          {3, "A2", "A1+1", true},
          {3, "A1", "Data!A2", true},
          {3, "B1", "Data!A2", true},
          {3, "B2", "B1+1", true},
          {3, "C1", "C2+1", false},
          {3, "C2", "B9", false}}},
        {"an array formula's cells",
         {{1, "F1", "Data!A2:A3*2", true}, {0, "C1", "Data!F2", true}, {0, "C2", "Data!G2", false}}},
        {"what cannot be followed",
         {{0, "D1", "INDIRECT(\"B\"&1)", true},
          {0, "D2", "OFFSET(Far!A1,0,0)", true},
          {0, "D3", "[1]Far!A1", true},
          {0, "D4", "loop", true},
          {0, "D5", "nowhere+1", false}}},
    };
    for (const auto &c : cases) {
        engine::FormulaDependencies graph(sheets, names);
        for (const Formula &f : c.formulas) {
            engine::FormulaCell cell;
            cell.sheet = f.sheet;
            ASSERT_TRUE(engine::parse_reference(f.cell, cell.row, cell.column));
            cell.reads = engine::formula_references(f.text);
            if (std::string_view(f.cell) == "F1") cell.fills = engine::CellRange{0, 5, 2, 5};  // F1:F3
            graph.add(std::move(cell));
        }
        graph.change(1, 1, 0);  // Data!A2
        const std::vector<bool> reads = graph.readers().value();
        for (std::size_t i = 0; i < c.formulas.size(); ++i)
            EXPECT_EQ(reads[i], c.formulas[i].reads) << c.what << ": " << c.formulas[i].text;
    }
    // A chain of names deeper than any workbook nests them counts as reading
    // anything, rather than being followed name by name.
    std::vector<engine::DefinedName> chain;
    for (int i = 0; i < 10000; ++i)
        chain.push_back({std::string("n_").append(std::to_string(i)), std::string("n_").append(std::to_string(i + 1))});
    engine::FormulaDependencies deep(sheets, chain);
    deep.add({.sheet = 0, .row = 0, .column = 0, .reads = engine::formula_references("n_0"), .fills = {}});
    deep.add({.sheet = 0, .row = 1, .column = 0, .reads = engine::formula_references("n_9999"), .fills = {}});
    deep.change(1, 1, 0);
    EXPECT_EQ(deep.readers().value(), (std::vector<bool>{true, false}));
    engine::FormulaDependencies unchanged(sheets, names);
    unchanged.add(
        {.sheet = 0, .row = 0, .column = 0, .reads = engine::formula_references("INDIRECT(\"A2\")"), .fills = {}});
    EXPECT_EQ(unchanged.readers().value(), std::vector<bool>{false});  // nothing changed, nothing read
}

// A sheet or a defined name spelled in other letter cases, of any script,
// is that sheet or name: its formulas read the change; a spelling that
// differs by more than letter case (an accent left out, "ss" for ß) names
// no sheet or name of the workbook and reads nothing.
TEST(FormulaDependencies, SheetsAndNamesInOtherLetterCases) {
    const std::vector<engine::SheetEntry> sheets = {{"Été 2026", ""}, {"Σύνολα", ""}, {"Straße", ""}, {"Итог", ""}};
    const std::vector<engine::DefinedName> names = {{"Débit", "SUM('ÉTÉ 2026'!$E$2:$E$13)"},
                                                    {"Ἀρχή", "ΣΎΝΟΛΑ!$A$1"},
                                                    {"Tot2", "итог!$B$1"},
                                                    {"Zéro", "'été 2026'!$A$1"}};
    // Formulas that read the change, or not, whatever is tested: Σύνολα!A1,
    // Straße!A1 and Итог!B1 read it, Итог!A2 does not.
    const struct {
        std::size_t sheet;
        const char *cell, *text;
    } fixed[] = {{1, "A1", "'été 2026'!E2"}, {2, "A1", "DÉBIT"}, {3, "B1", "SUM('ÉTÉ 2026'!E2:E3)"}, {3, "A2", "zéro"}};
    const struct {
        const char *text;
        bool reads;
    } cases[] = {
        {"SUM('ÉTÉ 2026'!E2:E13)", true},
        {"SUM('été 2026'!E2:E13)", true},
        {"'Été 2026'!E2", true},
        {"'ÉTÉ 2026'!C2", false},
        {"'Ete 2026'!E2", false},
        {"DÉBIT*1", true},
        {"débit+1", true},
        {"DEBIT*1", false},
        {"ΣΎΝΟΛΑ!A1+1", true},
        {"'σύνολα'!A1", true},
        {"'Συνολα'!A1", false},
        {"ἀρχή+0", true},
        {"ἈΡΧΉ+0", true},
        {"'STRAẞE'!A1", true},
        {"'STRASSE'!A1", false},
        {"ИТОГ!B1", true},
        {"итог!A2", false},
        {"TOT2*1", true},
        {"ZÉRO", false},
    };
    for (const auto &c : cases) {
        engine::FormulaDependencies graph(sheets, names);
        for (const auto &f : fixed) {
            engine::FormulaCell cell{
                .sheet = f.sheet, .row = 0, .column = 0, .reads = engine::formula_references(f.text), .fills = {}};
            ASSERT_TRUE(engine::parse_reference(f.cell, cell.row, cell.column));
            graph.add(std::move(cell));
        }
        graph.add({.sheet = 2, .row = 8, .column = 1, .reads = engine::formula_references(c.text), .fills = {}});
        graph.change(0, 1, 4);  // 'Été 2026'!E2
        EXPECT_EQ(graph.readers().value(), (std::vector<bool>{true, true, true, false, c.reads})) << c.text;
    }
}

// Sheets and names found as a spreadsheet program finds them: each sheet
// by its own spelling (Kelvin with the letter K and with the Kelvin sign
// are two sheets), every sheet that a spelling names (a workbook may hold
// two that the program takes as one, Straße and STRAẞE: both are read); a
// name in its scope (as LibreOffice finds it): unqualified in a formula,
// that of the formula's sheet or else the workbook's; in a name's
// definition, that of the name's scope (the workbook's alone for a name of
// the workbook's); after a sheet's name, that of the sheet's scope alone.
// A name of a sheet the workbook does not have (which LibreOffice refuses
// to open) counts as the workbook's.
TEST(FormulaDependencies, SheetsAndNamesOfEachSpellingAndScope) {
    const std::vector<engine::SheetEntry> sheets = {{"Stats", ""},
                                                    {"Kelvin", ""},
                                                    {"\u212Aelvin", ""},
                                                    {"Straße", ""},
                                                    {"STRAẞE", ""},
                                                    {"A", ""},
                                                    {"B", ""},
                                                    {"ab", ""},
                                                    {"AB", ""}};
    constexpr std::size_t kA = 5, kB = 6, kab = 7, kAB = 8;
    // Stats!A1 changes; Stats!B1 and Stats!C1 do not.
    const std::vector<engine::DefinedName> names = {{"N", "Stats!$A$1"},
                                                    {"n", "Stats!$B$1", kA},
                                                    {"N", "Stats!$C$1", kB},
                                                    {"G", "N*10"},
                                                    {"LA", "N*100", kA},
                                                    {"LB", "A!N*100", kB},
                                                    {"OnlyA", "Stats!$A$1", kA},
                                                    {"Far", "Stats!$A$1", 99},  // of a sheet not there
                                                    {"nm", "Stats!$B$1", kab},
                                                    {"nm", "Stats!$A$1"},
                                                    {"ON_AB", "Stats!$A$1", kAB},
                                                    {"ON_AB", "Stats!$B$1"}};
    // Formulas that read the change, or not, whatever is tested.
    const struct {
        std::size_t sheet;
        const char *text;
    } fixed[] = {{1, "Stats!A1"}, {2, "Stats!B1"}, {3, "Stats!B1"}, {4, "Stats!A1"}};
    const struct {
        std::size_t sheet;
        const char *text;
        bool reads;
    } cases[] = {
        {0, "'Kelvin'!A1*1", true},
        {0, "'kelvin'!A1+'KELVIN'!A1", true},
        {0, "'\u212Aelvin'!A1*1", false},
        {0, "'\u212AELVIN'!A1*1", false},
        {0, "'straße'!A1*1", true},
        {0, "'STRASSE'!A1*1", false},
        {0, "SUM('\u212Aelvin:Straße'!A1)", true},  // up to both sheets Straße
        {0, "SUM('\u212Aelvin:Straße'!B1)", false},
        {0, "N*1", true},
        {kA, "N*1", false},
        {kA, "a!n+b!N", false},
        {kB, "n*1", false},
        {0, "A!N*1", false},
        {0, "Stats!N*1", false},
        {kA, "G*1", true},
        {kA, "LA*1", false},
        {kB, "LA*1", false},
        {kB, "LB+A!LA", false},
        {kA, "OnlyA*1", true},
        {kB, "OnlyA*1", false},
        {kB, "A!OnlyA*1", true},
        {0, "Far*1", true},  // read as the workbook's
        // Two sheets of one name in capitals keep their scopes apart, as
        // LibreOffice does, which renames the later one ("AB -1"): a name
        // of ab's scope is no name of AB, where the workbook's counts; a
        // name after the sheets' name is the first one's.
        {kab, "nm*1", false},
        {kAB, "nm*1", true},
        {0, "AB!nm*1", false},
        {kAB, "ab!nm*1", false},
        {kAB, "ON_AB*1", true},
        {kab, "ON_AB*1", false},
    };
    for (const auto &c : cases) {
        engine::FormulaDependencies graph(sheets, names);
        for (const auto &f : fixed)
            graph.add(
                {.sheet = f.sheet, .row = 0, .column = 0, .reads = engine::formula_references(f.text), .fills = {}});
        graph.add({.sheet = c.sheet, .row = 8, .column = 25, .reads = engine::formula_references(c.text), .fills = {}});
        graph.change(0, 0, 0);  // Stats!A1
        EXPECT_EQ(graph.readers().value(), (std::vector<bool>{true, false, false, true, c.reads}))
            << c.sheet << ": " << c.text;
    }
}

// The four i's (i, I, ı, İ) are one letter in the search, so that it
// finds what a program set to Turkish finds too (İzmir as 'izmir' and
// 'İZMİR', a name as ilçe where it is İlçe), and a little more. A name
// that a sheet's scope holds by the key of each locale is that one alone;
// one that it holds by the key of one locale only is also the workbook's,
// as the other locale finds it there (on Mid, a Turkish program finds
// kir as the workbook's, another Mid's Kır).
TEST(FormulaDependencies, TheFourIsAreOneLetterInTheSearch) {
    const std::vector<engine::SheetEntry> sheets = {{"Stats", ""}, {"İzmir", ""}, {"Mid", ""}, {"Işık", ""}};
    constexpr std::size_t kMid = 2;
    // Stats!A1 changes; Stats!B1 does not.
    const std::vector<engine::DefinedName> names = {
        {"İlçe", "Stats!$A$1"}, {"Kır", "Stats!$B$1", kMid}, {"kir", "Stats!$A$1"}};
    // Formulas that read the change, or not, whatever is tested.
    const struct {
        std::size_t sheet;
        const char *text;
    } fixed[] = {{1, "Stats!A1"}, {2, "Stats!B1"}, {3, "Stats!A1"}};
    const struct {
        std::size_t sheet;
        const char *text;
        bool reads;
    } cases[] = {
        {0, "'İzmir'!A1*1", true},
        {0, "'İZMİR'!A1*1", true},  // as a Turkish program reads it
        {0, "'izmir'!A1*1", true},
        {0, "'IZMIR'!A1*1", true},         // as neither does: a little more
        {0, "'i\u0307zmir'!A1*1", false},  // a combining dot makes another name
        {0, "'İzmir'!B1*1", false},
        {0, "'IŞIK'!A1+'işik'!A1", true},
        {0, "Mid!A1*1", false},
        {0, "İLÇE*1", true},
        {0, "ilçe*1", true},
        {0, "ILÇE*1", true},
        {kMid, "KIR*1", false},  // Mid's Kır in each locale
        {kMid, "Kır*1", false},
        {kMid, "kir*1", true},  // Mid's Kır, or in Turkish the workbook's kir
        {kMid, "KİR*1", true},
        {0, "KIR*1", true},
        {0, "Mid!kır*1", false},
        {0, "'MİD'!KIR*1", false},
    };
    for (const auto &c : cases) {
        engine::FormulaDependencies graph(sheets, names);
        for (const auto &f : fixed)
            graph.add(
                {.sheet = f.sheet, .row = 0, .column = 0, .reads = engine::formula_references(f.text), .fills = {}});
        graph.add({.sheet = c.sheet, .row = 8, .column = 25, .reads = engine::formula_references(c.text), .fills = {}});
        graph.change(0, 0, 0);  // Stats!A1
        EXPECT_EQ(graph.readers().value(), (std::vector<bool>{true, false, true, c.reads}))
            << c.sheet << ": " << c.text;
    }
}

// Sheets and names that the program takes as one are searched as one: in
// a workbook of 2,000 sheets of one name in capitals, each of which, like
// the workbook, defines one name 2,000 times over, what 2,000 formulas
// that name those sheets and names read is found with work that grows with
// the formulas, not with the formulas times the sheets or the definitions.
TEST(FormulaDependencies, SheetsAndNamesTakenAsOneAreSearchedAsOne) {
    constexpr std::size_t kMany = 2000;
    std::vector<engine::SheetEntry> sheets = {{"Stats", ""}};
    std::vector<engine::DefinedName> names;
    for (std::size_t i = 0; i < kMany; ++i) {
        sheets.push_back({i % 2 ? "STRAẞE" : "Straße", ""});
        names.push_back({i % 2 ? "total" : "TOTAL", "Stats!$A$1"});
        names.push_back({"Total", "Stats!$B$1", i + 1});
    }
    engine::FormulaDependencies graph(sheets, names);
    for (std::size_t i = 0; i < kMany; ++i)
        graph.add({.sheet = i + 1,
                   .row = 0,
                   .column = 0,
                   .reads = engine::formula_references("'straße'!A2+Straße!Total+Stats!Total+Total"),
                   .fills = {}});
    graph.change(0, 0, 1);  // Stats!B1
    const std::vector<bool> reads = graph.readers().value();
    EXPECT_EQ(std::count(reads.begin(), reads.end(), true), static_cast<std::ptrdiff_t>(kMany));
    EXPECT_LT(graph.work(), 50 * kMany);
}

// A chain that goes back and forth between two sheets (P!A1 reads the
// table's Stats!E2, Q!Ak reads P!Ak, P!Ak+1 reads Q!Ak) is found whole in
// one search, whose work grows with the formulas, not with their square:
// the search that passed over every formula once per link took some
// 20,000 passes here. A formula off the chain keeps its value.
TEST(FormulaDependencies, AChainAcrossTwoSheetsIsFoundInOneSearch) {
    const std::vector<engine::SheetEntry> sheets = {{"Stats", ""}, {"P", ""}, {"Q", ""}};
    engine::FormulaDependencies graph(sheets, {});
    constexpr std::size_t kLinks = 10000;
    for (std::size_t k = 0; k < kLinks; ++k) {
        const std::string before = std::string("Q!A").append(std::to_string(k)).append("+1");
        const std::string beside = std::string("P!A").append(std::to_string(k + 1)).append("+1");
        graph.add({.sheet = 1,
                   .row = k,
                   .column = 0,
                   .reads = engine::formula_references(k == 0 ? "Stats!E2" : before),
                   .fills = {}});
        graph.add({.sheet = 2, .row = k, .column = 0, .reads = engine::formula_references(beside), .fills = {}});
    }
    graph.add({.sheet = 2, .row = 0, .column = 1, .reads = engine::formula_references("P!B1+Stats!E3"), .fills = {}});
    graph.change(0, 1, 4);  // Stats!E2
    const std::vector<bool> reads = graph.readers().value();
    ASSERT_EQ(reads.size(), 2 * kLinks + 1);
    EXPECT_EQ(std::count(reads.begin(), reads.end(), true), static_cast<std::ptrdiff_t>(2 * kLinks));
    EXPECT_FALSE(reads.back());
    EXPECT_LT(graph.work(), 200 * reads.size());
}

// The search reports its progress, done never beyond the total, and ends
// without an answer when the report asks it to stop.
TEST(FormulaDependencies, AStopEndsTheSearch) {
    const std::vector<engine::SheetEntry> sheets = {{"Stats", ""}, {"P", ""}};
    engine::FormulaDependencies graph(sheets, {});
    constexpr std::size_t kFormulas = 5000;
    graph.add({.sheet = 1, .row = 0, .column = 0, .reads = engine::formula_references("Stats!E2"), .fills = {}});
    for (std::size_t k = 1; k < kFormulas; ++k)
        graph.add({.sheet = 1,
                   .row = k,
                   .column = 0,
                   .reads = engine::formula_references(std::string("A").append(std::to_string(k)).append("*2")),
                   .fills = {}});
    graph.change(0, 1, 4);
    std::vector<std::pair<std::size_t, std::size_t>> reports;
    const auto report = [&](std::size_t done, std::size_t total) {
        reports.emplace_back(done, total);
        return false;
    };
    ASSERT_TRUE(graph.readers(report).has_value());
    ASSERT_GE(reports.size(), 3u);
    for (const auto &[done, total] : reports) EXPECT_LE(done, total);
    reports.clear();
    EXPECT_FALSE(graph
                     .readers([&](std::size_t done, std::size_t total) {
                         reports.emplace_back(done, total);
                         return reports.size() == 2;
                     })
                     .has_value());
    EXPECT_EQ(reports.size(), 2u);
}

// When the table changes, the formulas that read a cell it changed lose
// their stored values, so that every program computes them anew when it
// opens the workbook: on the table's sheet (below the rows read too) and
// on other sheets, directly, through a defined name, through a shared
// formula's other cells (its references moved), through other formulas on
// any sheet. Every formula that reads nothing that changed keeps its value
// (on the table's sheet too), and a sheet none of whose formulas reads a
// change stays as it is stored. A stop ends the search without an error.
TEST_F(Workbooks, StoredValuesOfFormulasThatReadAChangeAreDropped) {
    const auto rows = [](const std::string &cells) { return "<row r=\"1\">" + cells + "</row>"; };
    const std::string data = rows(R"(<c r="A1"><v>1</v></c><c r="B1"><f>A1*2</f><v>2</v></c>)"
                                  R"(<c r="C1"><f>D1*2</f><v>0</v></c>)") +
                             R"(<row r="9"><c r="A9"><f>SUM(A1:B1)</f><v>3</v></c></row>)";
    const std::string reading =
        rows(R"(<c r="A1"><f>Data!A1</f><v>1</v></c><c r="B1"><f>Other!A1</f><v>5</v></c>)"
             R"(<c r="C1" t="str"><f>IF('Data'!A1&gt;0,"yes","no")</f><v>yes</v></c>)"
             R"(<c r="D1"><f>SUM(zones)</f><v>1</v></c><c r="E1"><f t="shared" ref="E1:F1" si="0">Data!A1+1</f>)"
             R"(<v>2</v></c><c r="F1"><f t="shared" si="0"/><v>3</v></c><c r="G1"><f t="shared" ref="G1:H1" )"
             R"(si="1">1+1</f><v>2</v></c><c r="H1"><f t="shared" si="1"/><v>2</v></c><c r="I1"><v>4</v></c>)"
             R"(<c r="J1"><f>Data!C1</f><v>0</v></c><c><f>A1*3</f><v>3</v></c>)");
    const std::string read_after =
        rows(R"(<c r="A1"><f>Data!A1</f></c><c r="B1"><f>Other!A1</f><v>5</v></c>)"
             R"(<c r="C1" t="str"><f>IF('Data'!A1&gt;0,"yes","no")</f></c>)"
             R"(<c r="D1"><f>SUM(zones)</f></c><c r="E1"><f t="shared" ref="E1:F1" si="0">Data!A1+1</f>)"
             R"(</c><c r="F1"><f t="shared" si="0"/></c><c r="G1"><f t="shared" ref="G1:H1" )"
             R"(si="1">1+1</f><v>2</v></c><c r="H1"><f t="shared" si="1"/><v>2</v></c><c r="I1"><v>4</v></c>)"
             R"(<c r="J1"><f>Data!C1</f><v>0</v></c><c><f>A1*3</f></c>)");
    const std::string other = rows(R"(<c r="A1"><f>1+4</f><v>5</v></c><c r="B1"><f>Reading!K1</f><v>3</v></c>)");
    WorkbookParts parts = one_sheet_workbook(sheet_xml("", data), strings_xml({}), kPlainStyles);
    add_sheet(parts, "Reading", "sheet2.xml", sheet_xml("", reading));
    add_sheet(parts, "Other", "sheet3.xml", sheet_xml("", other));
    std::string &book = parts[1].second;
    book.insert(book.find("</workbook>"),
                R"(<definedNames><definedName name="zones">Data!$A$1</definedName>)"
                R"(</definedNames>)");
    write_zip("in.xlsx", parts);

    engine::WorkbookExtension extension;
    std::string error;
    ASSERT_TRUE(extension.open(path("in.xlsx"), error, engine::kWorkbookCellsRead, 2)) << error;
    std::FILE *out = std::fopen(path("same.xlsx").c_str(), "wb");
    ASSERT_TRUE(extension.write(out, 1, 1, error)) << error;  // nothing changed: every value stays
    std::fclose(out);
    EXPECT_EQ(unpacked_part(path("same.xlsx"), "xl/worksheets/sheet2.xml"), sheet_xml("", reading));
    EXPECT_EQ(unpacked_part(path("same.xlsx"), "xl/worksheets/sheet1.xml"), sheet_xml("", data));

    extension.sheet().set(0, 0, WorkbookCell::of_number(7));
    // The engine's stop request ends the search for those formulas: no
    // workbook, and no error to report.
    engine::run_away_cancel();
    out = std::fopen(path("stopped.xlsx").c_str(), "wb");
    EXPECT_FALSE(extension.write(out, 1, 1, error));
    std::fclose(out);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(engine::run_away_called());
    out = std::fopen(path("out.xlsx").c_str(), "wb");
    ASSERT_TRUE(extension.write(out, 1, 1, error)) << error;
    std::fclose(out);
    EXPECT_EQ(unpacked_part(path("out.xlsx"), "xl/worksheets/sheet1.xml"),
              sheet_xml("",
                        rows(R"(<c r="A1"><v>7</v></c><c r="B1"><f>A1*2</f></c><c r="C1"><f>D1*2</f><v>0</v></c>)") +
                            R"(<row r="9"><c r="A9"><f>SUM(A1:B1)</f></c></row>)"));
    EXPECT_EQ(unpacked_part(path("out.xlsx"), "xl/worksheets/sheet2.xml"), sheet_xml("", read_after));
    EXPECT_EQ(unpacked_part(path("out.xlsx"), "xl/worksheets/sheet3.xml"),
              sheet_xml("", rows(R"(<c r="A1"><f>1+4</f><v>5</v></c><c r="B1"><f>Reading!K1</f></c>)")));
    const WorkbookParts before = stored_entries(path("in.xlsx")), after = stored_entries(path("out.xlsx"));
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        const std::string &name = before[i].first;
        if (!name.starts_with("xl/worksheets/sheet") && name != "xl/workbook.xml") {
            EXPECT_TRUE(after[i].second == before[i].second) << name;
        }
    }
}

// The formulas that read the table lose their stored values however they
// spell its sheet and the names over it (in other letter cases, accents
// too), through every cell of a shared formula over a name spelled like a
// cell, and through INDIRECT or OFFSET written with blanks before "(" (or
// a name before blanks and "(", which may be an intersection); the others
// keep theirs.
TEST_F(Workbooks, StoredValuesDroppedWhateverTheSpelling) {
    const struct {
        const char *formula;  // the <f> element of a cell of column A, a row each
        bool dropped;
    } cases[] = {
        {"<f>SUM('ÉTÉ 2026'!E2:E13)</f>", true},
        {"<f>SUM('été 2026'!E2:E13)</f>", true},
        {"<f>SUM('Été 2026'!E2:E13)</f>", true},
        {"<f>SUM('ÉTÉ 2026'!C2:C13)</f>", false},
        {"<f>DÉBIT*1</f>", true},
        {"<f>DEBIT*1</f>", false},
        {"<f>INDIRECT (\"B1\")*1</f>", true},
        {"<f>OFFSET (A4,0,0)*1</f>", true},
        {"<f>SUM(OFFSET&#10;(A4,0,0))</f>", true},
        {"<f>SUM (A4)</f>", false},
        {"<f>dyn*1</f>", true},
        {R"(<f t="shared" ref="A12:A14" si="0">tot2*1</f>)", true},
        {R"(<f t="shared" si="0"/>)", true},
        {R"(<f t="shared" si="0"/>)", true},
        {R"(<f t="shared" ref="A15:A16" si="1">rng9*1</f>)", false},
        {R"(<f t="shared" si="1"/>)", false},
        {R"(<f t="shared" ref="A17:A18" si="2">'ÉTÉ 2026'!E1*1</f>)", false},
        {R"(<f t="shared" si="2"/>)", true},
        {"<f>A10+A11</f>", true},
        {"<f>SUM(reach (B1:B9))</f>", true},  // an intersection with a name that moves its cells
        {"<f>SUM(LOG10 (B1:B9))</f>", false},
    };
    std::string reading;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string row = std::to_string(i + 1);
        reading += "<row r=\"" + row + "\"><c r=\"A" + row + "\">" + cases[i].formula + "<v>0</v></c></row>";
    }
    WorkbookParts parts = one_sheet_workbook(sheet_xml("",
                                                       R"(<row r="1"><c r="A1"><v>1</v></c></row>)"
                                                       R"(<row r="2"><c r="E2"><v>5</v></c></row>)"),
                                             strings_xml({}),
                                             kPlainStyles);
    add_sheet(parts, "Reading", "sheet2.xml", sheet_xml("", reading));
    std::string &book = parts[1].second;
    book.replace(book.find("name=\"Data\""), 11, "name=\"Été 2026\"");
    book.insert(book.find("</workbook>"),
                R"(<definedNames><definedName name="Débit">SUM('Été 2026'!$E$2:$E$13)</definedName>)"
                R"(<definedName name="tot2">'ÉTÉ 2026'!$E$2</definedName>)"
                R"(<definedName name="dyn">SUM(INDIRECT (&quot;'Été 2026'!E2&quot;))</definedName>)"
                R"(<definedName name="reach">OFFSET(Reading!$B$1,0,0,'Été 2026'!$E$2,1)</definedName>)"
                R"(</definedNames>)");
    write_zip("in.xlsx", parts);

    engine::WorkbookExtension extension;
    std::string error;
    ASSERT_TRUE(extension.open(path("in.xlsx"), error, engine::kWorkbookCellsRead, 2)) << error;
    extension.sheet().set(1, 4, WorkbookCell::of_number(7));  // E2
    std::FILE *out = std::fopen(path("out.xlsx").c_str(), "wb");
    ASSERT_TRUE(extension.write(out, 2, 5, error)) << error;
    std::fclose(out);
    const std::string after = unpacked_part(path("out.xlsx"), "xl/worksheets/sheet2.xml");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::size_t cell = after.find("<c r=\"A" + std::to_string(i + 1) + "\">");
        ASSERT_NE(cell, std::string::npos) << cases[i].formula;
        const std::string element = after.substr(cell, after.find("</c>", cell) - cell);
        EXPECT_EQ(element.find("<v>") == std::string::npos, cases[i].dropped) << cases[i].formula;
    }
}

// Every cell of an array formula or a data table that reads a change
// loses its stored value, as its first cell does (which holds the formula
// and the range it fills; every other cell holds its part of the result
// alone, of any type), and what reads one of its cells too; every cell of
// one that reads nothing that changed keeps its own, and so does a value
// beside or under a range. Ranges side by side, a range under others in
// their columns, and cells without their reference are followed.
TEST_F(Workbooks, EveryCellOfAnArrayFormulaOrADataTable) {
    const struct {
        int row;
        const char *cell;  // the <c> element as stored
        bool dropped;
    } cases[] = {
        {1, R"(<c r="B1"><f t="array" ref="B1:B3">Data!A1:A3*2</f><v>2</v></c>)", true},
        {1, R"(<c r="C1"><f t="array" ref="C1:C3">Data!C1:C3*2</f><v>0</v></c>)", false},
        {1, R"(<c r="D1"><f t="dataTable" ref="D1:D2" dt2D="0" dtr="0" r1="A1"/><v>1</v></c>)", true},
        {1, R"(<c r="E1"><v>5</v></c>)", false},
        {1, R"(<c r="F1"><f>B3+1</f><v>5</v></c>)", true},
        {2, R"(<c r="B2"><v>4</v></c>)", true},
        {2, R"(<c r="C2"><v>0</v></c>)", false},
        {2, R"(<c r="D2" t="str"><v>x</v></c>)", true},
        {2, R"(<c r="E2"><v>5</v></c>)", false},
        {2, R"(<c r="F2"><f>C2+1</f><v>1</v></c>)", false},
        {3, R"(<c r="B3" t="e"><v>#N/A</v></c>)", true},
        {3, R"(<c><v>0</v></c>)", false},  // C3
        {3, R"(<c r="D3"><v>9</v></c>)", false},
        {5, R"(<c r="B5"><f t="array" ref="B5:C6">Data!A2*{1,2}</f><v>14</v></c>)", true},
        {5, R"(<c><v>28</v></c>)", true},  // C5
        {6, R"(<c r="B6" t="b"><v>1</v></c>)", true},
        {6, R"(<c r="C6"><v>2</v></c>)", true},
        {7, R"(<c r="B7"><v>3</v></c>)", false},
    };
    std::string before, after;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const bool opens = i == 0 || cases[i - 1].row != cases[i].row;
        const bool closes = i + 1 == std::size(cases) || cases[i + 1].row != cases[i].row;
        const std::string open = opens ? "<row r=\"" + std::to_string(cases[i].row) + "\">" : "";
        const std::string close = closes ? "</row>" : "";
        std::string cell = cases[i].cell;
        before += open + cell + close;
        if (cases[i].dropped) cell.erase(cell.find("<v>"), cell.find("</v>") + 4 - cell.find("<v>"));
        after += open + cell + close;
    }
    WorkbookParts parts = one_sheet_workbook(
        sheet_xml("", R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="2"><c r="A2"><v>2</v></c></row>)"),
        strings_xml({}),
        kPlainStyles);
    add_sheet(parts, "Reading", "sheet2.xml", sheet_xml("", before));
    write_zip("in.xlsx", parts);

    engine::WorkbookExtension extension;
    std::string error;
    ASSERT_TRUE(extension.open(path("in.xlsx"), error)) << error;
    extension.sheet().set(1, 0, WorkbookCell::of_number(7));  // A2
    std::FILE *out = std::fopen(path("out.xlsx").c_str(), "wb");
    ASSERT_TRUE(extension.write(out, 2, 1, error)) << error;
    std::fclose(out);
    EXPECT_EQ(unpacked_part(path("out.xlsx"), "xl/worksheets/sheet2.xml"), sheet_xml("", after));
}

// An array formula's range and its cells' references written in small
// letters, wholly or in part ("c1:c3", as LibreOffice reads it), name the
// same cells as in capitals: on another sheet and on the table's own,
// every cell of an array formula that reads a change loses its stored
// value, and so does a formula that reads one of its cells; a value
// beside it keeps its own, and the table's own sheet is written.
TEST_F(Workbooks, AnArrayFormulaInAnyLetterCase) {
    const char *const spellings[] = {"c1:c3", "C1:c3", "c1:C3", "C1:C3"};
    for (const char *spelling : spellings) {
        for (const bool on_table_sheet : {false, true}) {
            SCOPED_TRACE(std::string(spelling) + (on_table_sheet ? " on the table's sheet" : " on another sheet"));
            // Each row's cells of column A (the table's), then those of the
            // array, of the formula that reads it and of a value beside it.
            const std::string table[] = {
                R"(<c r="A1"><v>1</v></c>)", R"(<c r="A2"><v>2</v></c>)", R"(<c r="A3"><v>3</v></c>)"};
            const std::string array[] = {std::string(R"(<c r="c1"><f t="array" ref=")") + spelling +
                                             R"(">Data!A1:A3*2</f><v>2</v></c><c r="D1"><f>c3+1</f><v>7</v></c>)"
                                             R"(<c r="E1"><v>5</v></c>)",
                                         R"(<c r="c2"><v>4</v></c>)",
                                         R"(<c r="C3"><v>6</v></c>)"};
            // The cells without the stored values that go (E1's 5 stays).
            const auto dropped = [](std::string cells) {
                for (const std::string value : {"<v>2</v>", "<v>4</v>", "<v>6</v>", "<v>7</v>"})
                    if (const std::size_t at = cells.find(value); at != std::string::npos)
                        cells.erase(at, value.size());
                return cells;
            };
            std::string data, reading, data_after, reading_after;
            for (std::size_t r = 0; r < 3; ++r) {
                const std::string open = "<row r=\"" + std::to_string(r + 1) + "\">";
                const std::string a_after = r == 1 ? R"(<c r="A2"><v>7</v></c>)" : table[r];
                if (on_table_sheet) {
                    data += open + table[r] + array[r] + "</row>";
                    data_after += open + a_after + dropped(array[r]) + "</row>";
                } else {
                    data += open + table[r] + "</row>";
                    data_after += open + a_after + "</row>";
                    reading += open + array[r] + "</row>";
                    reading_after += open + dropped(array[r]) + "</row>";
                }
            }
            WorkbookParts parts = one_sheet_workbook(sheet_xml("", data), strings_xml({}), kPlainStyles);
            add_sheet(parts, "Reading", "sheet2.xml", sheet_xml("", reading));
            write_zip("in.xlsx", parts);

            engine::WorkbookExtension extension;
            std::string error;
            ASSERT_TRUE(extension.open(path("in.xlsx"), error)) << error;
            extension.sheet().set(1, 0, WorkbookCell::of_number(7));  // A2
            std::FILE *out = std::fopen(path("out.xlsx").c_str(), "wb");
            ASSERT_TRUE(extension.write(out, 3, 1, error)) << error;
            std::fclose(out);
            EXPECT_EQ(unpacked_part(path("out.xlsx"), "xl/worksheets/sheet1.xml"), sheet_xml("", data_after));
            EXPECT_EQ(unpacked_part(path("out.xlsx"), "xl/worksheets/sheet2.xml"), sheet_xml("", reading_after));
        }
    }
}

// The sheets and the names the formulas of a workbook spell are found as
// a spreadsheet program finds them: the sheet Kelvin of the letter K by
// its spellings, the one of the Kelvin sign by its own; a name of a
// sheet's scope (localSheetId) on that sheet, the workbook's of that name
// elsewhere, also on another sheet of the same name in capitals (ab and
// AB); ı as I; the four i's as one letter, as a spreadsheet program
// set to Turkish finds İzmir as 'İZMİR' and 'izmir' and İlçe as ilçe too.
TEST_F(Workbooks, SheetsAndNamesFoundAsTheSpreadsheetFindsThem) {
    const struct {
        const char *sheet, *cell, *formula;
        bool dropped;
    } cases[] = {
        {"Kelvin", "A1", "Data!A1*1", true},
        {"Kelvin", "A2", "Total*1", true},
        {"\u212Aelvin", "A1", "Data!B1*1", false},
        {"Reading", "A1", "'KELVIN'!A1*1", true},
        {"Reading", "A2", "'\u212Aelvin'!A1*1", false},
        {"Reading", "A3", "Total*1", false},
        {"Reading", "A4", "SICAKLIK*1+'IŞIK'!A1", true},
        {"Reading", "A5", "Kelvin!Total*1", false},
        {"Reading", "A6", "'İZMİR'!A1*1", true},
        {"Reading", "A7", "'izmir'!A1*1", true},
        {"Reading", "A8", "'İzmir'!A1*1", true},
        {"Reading", "A9", "'İzmir'!B1*1", false},
        {"Reading", "A10", "İLÇE*1", true},
        {"Reading", "A11", "ilçe*1", true},
        {"Reading", "A12", "İlçe*1", true},
        {"Işık", "A1", "Data!A1*1", true},
        {"İzmir", "A1", "Data!A1*1", true},
        // ab and AB: one name in capitals, two scopes (LibreOffice renames
        // the later sheet on opening).
        {"ab", "A1", "Total*1", false},
        {"AB", "A1", "Total*1", true},
        {"Reading", "A13", "AB!Total*1", false},
    };
    const std::vector<std::string> names = {"Kelvin", "\u212Aelvin", "Reading", "Işık", "İzmir", "ab", "AB"};
    WorkbookParts parts =
        one_sheet_workbook(sheet_xml("", R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c></row>)"),
                           strings_xml({}),
                           kPlainStyles);
    for (std::size_t s = 0; s < names.size(); ++s) {
        std::string rows;
        for (const auto &c : cases)
            if (c.sheet == names[s])
                rows += std::string("<row r=\"") + (c.cell + 1) + "\"><c r=\"" + c.cell + "\"><f>" + c.formula +
                        "</f><v>0</v></c></row>";
        add_sheet(parts, names[s], "sheet" + std::to_string(s + 2) + ".xml", sheet_xml("", rows));
    }
    std::string &book = parts[1].second;
    book.insert(book.find("</workbook>"),
                R"(<definedNames><definedName name="Total">Data!$A$1</definedName>)"
                R"(<definedName name="Total" localSheetId="3">Data!$B$1</definedName>)"
                R"(<definedName name="Total" localSheetId="6">Data!$B$1</definedName>)"
                R"(<definedName name="sıcaklık">Data!$A$1</definedName>)"
                R"(<definedName name="İlçe">Data!$A$1</definedName></definedNames>)");
    write_zip("in.xlsx", parts);

    engine::WorkbookExtension extension;
    std::string error;
    ASSERT_TRUE(extension.open(path("in.xlsx"), error)) << error;
    extension.sheet().set(0, 0, WorkbookCell::of_number(7));  // A1
    std::FILE *out = std::fopen(path("out.xlsx").c_str(), "wb");
    ASSERT_TRUE(extension.write(out, 1, 1, error)) << error;
    std::fclose(out);
    for (const auto &c : cases) {
        const std::size_t s = std::find(names.begin(), names.end(), c.sheet) - names.begin();
        const std::string sheet =
            unpacked_part(path("out.xlsx"), "xl/worksheets/sheet" + std::to_string(s + 2) + ".xml");
        const std::size_t at = sheet.find(std::string("<c r=\"") + c.cell + "\">");
        ASSERT_NE(at, std::string::npos) << c.sheet << "!" << c.cell;
        const std::string element = sheet.substr(at, sheet.find("</c>", at) - at);
        EXPECT_EQ(element.find("<v>") == std::string::npos, c.dropped) << c.sheet << "!" << c.cell << ": " << c.formula;
    }
}

// Every entry copied as it is stored is checked whole first: one whose
// data do not match its checksum, whose compressed data are broken, or
// whose local header does not match its entry of the directory (another
// name, another method) makes the extension fail naming it, as a part the
// extension reads would; the whole package is extended.
TEST_F(Workbooks, AnEntryCopiedUnreadIsCheckedWhole) {
    const std::string notes = "docProps/notes.xml";
    WorkbookParts parts =
        one_sheet_workbook(sheet_xml("", R"(<row r="1"><c r="A1"><v>1</v></c></row>)"), strings_xml({}), kPlainStyles);
    parts.emplace_back(notes, std::string(200, 'n'));
    write_zip("whole.xlsx", parts);
    const std::string whole = read_bytes(path("whole.xlsx"));
    // The local header of the notes: the first one followed by its name.
    std::size_t header = std::string::npos;
    for (std::size_t at = whole.find("PK\x03\x04"); at != std::string::npos; at = whole.find("PK\x03\x04", at + 4))
        if (whole.compare(at + 30, notes.size(), notes) == 0) header = at;
    ASSERT_NE(header, std::string::npos);
    const std::size_t data = header + 30 + notes.size() + little_endian_at(whole, header + 28, 2);
    const struct {
        const char *what;
        std::function<void(std::string &)> damage;
    } cases[] = {
        {"whole", [](std::string &) {}},
        {"its checksum", [&](std::string &zip) { zip = with_checksum_changed(zip, notes); }},
        {"its compressed data", [&](std::string &zip) { zip[data] = '\xff'; }},
        {"its local name", [&](std::string &zip) { zip[header + 30 + notes.size() - 5] = 'X'; }},
        {"its local method", [&](std::string &zip) { zip[header + 8] = 0; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string zip = whole;
        c.damage(zip);
        write_bytes(path("in.xlsx"), zip);
        engine::WorkbookExtension extension;
        std::string error;
        ASSERT_TRUE(extension.open(path("in.xlsx"), error)) << error;
        extension.sheet().set(0, 0, WorkbookCell::of_number(2));
        std::FILE *out = std::fopen(path("out.xlsx").c_str(), "wb");
        const bool written = extension.write(out, 1, 1, error);
        std::fclose(out);
        if (std::string_view(c.what) == "whole") {
            EXPECT_TRUE(written) << error;
            EXPECT_EQ(unpacked_part(path("out.xlsx"), notes), std::string(200, 'n'));
        } else {
            EXPECT_FALSE(written);
            EXPECT_EQ(error, "its part " + notes + " is damaged");
        }
    }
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
        EXPECT_EQ(refusal("t.xlsx"),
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

// A workbook's first sheet and shared texts are read up to a number of
// cells and of bytes of text, so that a small archive that unpacks to
// millions of cells or to one text copied into every cell is refused at
// once: reading stops where the workbook passes the bound, as the broken
// tail after it shows. Other sheets are not read.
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
        EXPECT_EQ(refusal("b.xlsx", 10), c.error);
        if (c.error.empty()) {
            EXPECT_EQ(read_sheet("b.xlsx").rows.at(0).size(), 10u);
        }
        std::filesystem::remove(path("b.xlsx"));
    }

    // Another sheet, however large, is not read.
    WorkbookParts two = one_sheet_workbook(sheet_xml("", cells(6)), strings_xml({}), kPlainStyles);
    add_sheet(two, "More", "sheet2.xml", sheet_xml("", cells(60)) + "<<");
    write_zip("two.xlsx", two);
    EXPECT_EQ(refusal("two.xlsx", 10), "");

    // A list of a part is read up to 65536 entries.
    WorkbookParts listed = one_sheet_workbook(sheet_xml("", ""), strings_xml({}), kPlainStyles);
    std::string &relationships = listed[2].second;
    std::string more;
    for (int i = 0; i < 65536; ++i) more += "<Relationship Id=\"x" + std::to_string(i) + "\" Type=\"t\" Target=\"p\"/>";
    relationships.replace(relationships.find("</Relationships>"), 0, more);
    write_zip("listed.xlsx", listed);
    EXPECT_EQ(refusal("listed.xlsx"), "its part xl/_rels/workbook.xml.rels lists more than 65536 relationships");
}

// A sheet whose data cannot be read is refused naming the sheet and,
// where the fault lies in one, the cell or the row; a value of any length
// is shown cut short.
TEST_F(Workbooks, ASheetThatCannotBeReadIsRefusedNamingTheCell) {
    const struct {
        const char *what;
        std::string rows;
        std::string error;
    } cases[] = {
        {"a number that is none",
         R"(<row r="2"><c r="A2"><v>1</v></c><c r="C2"><v>abc</v></c></row>)",
         "cell C2 holds the number \"abc\" that cannot be read"},
        {"a long number that is none",
         R"(<row r="2"><c r="C2"><v>)" + std::string(40, '7') + "x</v></c></row>",
         "cell C2 holds the number \"" + std::string(32, '7') + "...\" that cannot be read"},
        {"a boolean that is none",
         R"(<row r="4"><c r="B4" t="b"><v>yes</v></c></row>)",
         "cell B4 holds the boolean \"yes\" that cannot be read"},
        {"a shared text the workbook does not hold",
         R"(<row r="2"><c r="A2" t="s"><v>5</v></c></row>)",
         "cell A2 refers to the shared text \"5\", which the workbook does not hold"},
        {"rows out of order",
         R"(<row r="3"><c r="A3"><v>1</v></c></row><row r="2"><c r="A2"><v>1</v></c></row>)",
         "its rows are not in order (row 2 follows row 3)"},
        {"cells out of order",
         R"(<row r="2"><c r="C2"><v>1</v></c><c r="B2"><v>1</v></c></row>)",
         "the cells of row 2 are not in order (B2 follows C2)"},
        {"a cell outside its row", R"(<row r="2"><c r="C5"><v>1</v></c></row>)", "cell C5 lies outside its row 2"},
        {"a row outside the largest sheet",
         R"(<row r="1048577"><c><v>1</v></c></row>)",
         "row 1048577 lies outside the largest sheet"},
        {"a formula over cells that are none",
         R"(<row r="2"><c r="D2"><f t="shared" ref="D2:" si="0">C2*2</f><v>2</v></c></row>)",
         "the formula of cell D2 spans the cells \"D2:\" that cannot be read"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write_zip("b.xlsx", one_sheet_workbook(sheet_xml("", c.rows), strings_xml({"a"}), kPlainStyles));
        EXPECT_EQ(refusal("b.xlsx"), "in sheet \"Data\" " + c.error);
    }
}

// What cannot be read as a workbook is refused with its reason; a
// workbook is read from its first worksheet, past a chart sheet.
TEST_F(Workbooks, WhatIsNotAWorkbook) {
    write_bytes(path("text.xlsx"), "not a zip");
    // A compound file: an encrypted package, and an older binary workbook.
    const std::string compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    std::string name;
    for (const char c : std::string("EncryptedPackage")) name += {c, '\0'};
    write_bytes(path("encrypted.xlsx"), compound + std::string(1000, '\0') + name + std::string(100, '\0'));
    write_bytes(path("binary.xlsx"), compound + std::string(1000, '\0'));
    const std::string chart_first =
        R"(<?xml version="1.0"?><workbook xmlns:r="urn:r"><sheets><sheet name="Chart" r:id="c"/>)"
        R"(<sheet name="Data" r:id="d"/></sheets></workbook>)";
    const std::string sheets_rels =
        R"(<Relationships><Relationship Id="c" Type="urn:x/chartsheet" Target="charts/c.xml"/>)"
        R"(<Relationship Id="d" Type="urn:x/worksheet" Target="worksheets/d.xml"/></Relationships>)";
    write_zip("chart.xlsx",
              {{"xl/workbook.xml", chart_first},
               {"xl/_rels/workbook.xml.rels", sheets_rels},
               {"xl/charts/c.xml", "<chartsheet/>"},
               {"xl/worksheets/d.xml", sheet_xml("", R"(<row r="1"><c r="A1"><v>7</v></c></row>)")}});
    write_zip(
        "chartonly.xlsx",
        {{"xl/workbook.xml", chart_first.substr(0, chart_first.find("<sheet name=\"Data\"")) + "</sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels", sheets_rels},
         {"xl/charts/c.xml", "<chartsheet/>"}});
    WorkbookParts damaged = one_sheet_workbook(sheet_xml("", ""), strings_xml({"a", "b"}), kPlainStyles);
    damaged[4].second.resize(damaged[4].second.size() - 10);
    write_zip("strings.xlsx", damaged);
    write_zip("empty.xlsx", {{"readme.txt", "nothing"}});
    write_zip("broken.xlsx", {{"xl/workbook.xml", "<workbook><sheets>"}});
    write_zip("nosheet.xlsx",
              {{"xl/workbook.xml",
                R"(<workbook><sheets><sheet name="S" r:id="r9" )"
                R"(xmlns:r="urn:r"/></sheets></workbook>)"}});
    // Packages read whole or not at all: an end record that counts one
    // entry less (which other readers pass over) or one more than the
    // directory holds, a damaged entry of the directory, two entries of
    // one name; an archive ended by a 64-bit end record is read whole.
    WorkbookParts seven = one_sheet_workbook(sheet_xml("", ""), strings_xml({}), kPlainStyles);
    write_zip("whole.xlsx", seven);
    const std::string whole = read_bytes(path("whole.xlsx"));
    write_bytes(path("short.xlsx"), with_entry_count(whole, 6));
    write_bytes(path("long.xlsx"), with_entry_count(whole, 8));
    write_bytes(path("damaged.xlsx"), with_broken_entry(whole, 6));
    write_bytes(path("zip64.xlsx"), with_zip64_end(whole));
    seven.emplace_back("xl/media/a.bin", "first");
    seven.emplace_back("xl/media/A.bin", "SECOND");
    write_zip("case.xlsx", seven);
    seven.back().first = "xl/media/a.bin";
    write_zip("same.xlsx", seven);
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
        {"encrypted.xlsx", "it is encrypted"},
        {"binary.xlsx", "it is not a workbook (no zip archive)"},
        {"chartonly.xlsx", "it holds no worksheet"},
        {"strings.xlsx", "its part xl/sharedStrings.xml is not well-formed XML (unclosed token at line 1)"},
        {"short.xlsx", "its zip directory holds more entries than the 6 its end record counts"},
        {"long.xlsx", "its zip directory holds 7 entries where its end record counts 8"},
        {"damaged.xlsx", "its zip directory is damaged at its entry 6"},
        {"case.xlsx",
         "its entries xl/media/a.bin and xl/media/A.bin name one part (letter case aside), which a package may not "
         "hold"},
        {"same.xlsx", "two of its entries are named xl/media/a.bin, which a package may not hold"},
        {"whole.xlsx", ""},
        {"zip64.xlsx", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal(c.name), c.error);
    }
    const Worksheet data = read_sheet("chart.xlsx");
    EXPECT_EQ(data.name, "Data");
    EXPECT_EQ(data.cell(0, 0).number, 7);
}

// A workbook that a spreadsheet program has open is refused: the reason
// names the lock file beside it and, where that file says so, who holds
// the workbook. The lock file is read with care: a name is cut short, one
// with control characters is not shown, and what cannot be read shows no
// one. The lock file of another workbook does not count.
TEST_F(Workbooks, AnOpenWorkbookIsRefused) {
    write_zip("b.xlsx", one_sheet_workbook(sheet_xml("", ""), strings_xml({}), kPlainStyles));
    const auto open_in = [&](const std::string &lock, const std::string &who) {
        return "it is open in a spreadsheet program (its lock file " + path(lock) + who +
               "); close it there, or delete the lock file if no program has it open";
    };
    // A name, padded, and the same name in UTF-16 after it.
    const std::string owner = std::string("\x03") + "Ann" + std::string(50, ' ') + std::string("\x03\0A\0n\0n\0", 8);
    const struct {
        const char *lock;
        std::optional<std::string> bytes;  // none: a folder
        std::string who;                   // as the reason shows it; "-": not refused
    } cases[] = {
        {".~lock.b.xlsx#", ",ann,pc7,01.05.2026 10:00,file:///home/ann/.config/office;", " names ann on pc7"},
        {".~lock.b.xlsx#",
         "Ann Smith\\, Rain Unit,ann,pc7,01.05.2026 10:00,file:///x;\n",
         " names Ann Smith, Rain Unit on pc7"},
        {".~lock.b.xlsx#", "Ren\xe9,rene,pc7;", " names Ren\xc3\xa9 on pc7"},
        {".~lock.b.xlsx#", "\x1b[2J,rene,\x07;", " names rene"},
        {".~lock.b.xlsx#", std::string(600, 'n') + ",rene,pc7;", " names " + std::string(64, 'n')},
        {".~lock.b.xlsx#", "", ""},
        {".~lock.b.xlsx#", std::nullopt, ""},
        {"~$b.xlsx", owner, " names Ann"},
        {"~$b.xlsx", std::string(1, '\x40') + "Ann", ""},  // a length past the end
        {"~$b.xlsx", std::string("\x04\x01\x02\x03\x04", 5), ""},
        {".~lock.c.xlsx#", ",ann,pc7;", "-"},
        {".~lock.B.xlsx#", ",ann,pc7;", "-"},
        {"~$B.xlsx", "", "-"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lock);
        if (c.bytes)
            write_bytes(path(c.lock), *c.bytes);
        else
            std::filesystem::create_directory(path(c.lock));
        EXPECT_EQ(refusal("b.xlsx"), c.who == "-" ? "" : open_in(c.lock, c.who));
        std::filesystem::remove_all(path(c.lock));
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

// A new workbook whose scratch file cannot be made or written says why,
// naming the folder: TMPDIR names a folder that is not there, or a file,
// or one the user may not write; the file-size limit stops the writing.
// Each is tried in a child process as a user (child_as_user.h), so that
// the environment and the limit stay there.
TEST_F(Workbooks, AScratchFileThatCannotBeMadeOrWrittenSaysWhy) {
    namespace fs = std::filesystem;
    write_bytes(path("a file"), "");
    fs::create_directory(path("locked"));
    fs::permissions(path("locked"), fs::perms(0555));
    fs::create_directory(path("small"));
    fs::permissions(path("small"), fs::perms(0777));
    const struct {
        const char *what;
        std::string folder;  // TMPDIR
        rlim_t file_size;    // 0: no limit
        std::string error;
    } cases[] = {
        {"a folder that is not there",
         path("none"),
         0,
         "no temporary file can be made for it in the folder " + path("none") + " (TMPDIR): No such file or directory"},
        {"a file",
         path("a file"),
         0,
         "no temporary file can be made for it in the folder " + path("a file") + " (TMPDIR): Not a directory"},
        {"a folder the user may not write",
         path("locked"),
         0,
         "no temporary file can be made for it in the folder " + path("locked") + " (TMPDIR): Permission denied"},
        {"the file-size limit",
         path("small"),
         1024,
         "it cannot be written in the folder " + path("small") + " (TMPDIR): File too large"},
    };
    Workbook book;
    book.sheets.resize(1);
    for (std::size_t r = 0; r < 100; ++r) book.sheets[0].set(r, 0, WorkbookCell::of_text("row " + std::to_string(r)));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string told = answer_as_user([&] {
            const int quiet = ::open("/dev/null", O_WRONLY);  // the library's own complaints
            if (quiet < 0 || ::dup2(quiet, 2) < 0) return std::string("no /dev/null");
            ::setenv("TMPDIR", c.folder.c_str(), 1);
            if (c.file_size > 0) {
                ::signal(SIGXFSZ, SIG_IGN);
                const struct rlimit limit { c.file_size, c.file_size };
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no limit");
            }
            std::string bytes, error;
            return engine::workbook_bytes(book, bytes, error) ? std::string("written") : error;
        });
        EXPECT_EQ(told, c.error);
    }
    EXPECT_TRUE(fs::is_empty(path("small")));
    fs::permissions(path("locked"), fs::perms::owner_all, fs::perm_options::add);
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

}  // namespace VELDRA_TEST_FILE
