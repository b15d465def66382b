#include "common/workbook.h"

#include <gtest/gtest.h>
#include <zip.h>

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
            ASSERT_EQ(zipOpenNewFileInZip64(zip, part.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                            Z_DEFAULT_COMPRESSION, 0),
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
    write_zip("o.xlsx", {{"_rels/.rels", kRootRels},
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

TEST_F(Workbooks, WhatIsNotAWorkbook) {
    write_bytes(path("text.xlsx"), "not a zip");
    write_zip("empty.xlsx", {{"readme.txt", "nothing"}});
    write_zip("broken.xlsx", {{"xl/workbook.xml", "<workbook><sheets>"}});
    write_zip("nosheet.xlsx", {{"xl/workbook.xml", R"(<workbook><sheets><sheet name="S" r:id="r9" )"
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
