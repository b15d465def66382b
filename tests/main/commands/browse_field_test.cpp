/*
 * Tests how browsing from an option row fills it in. The filter-index lookup and the multi-file
 * list text are checked directly. The Browse fixture binds fake pickers so that BrowseField can
 * run on rows of each type. The fake file picker records each request and returns filesChosen,
 * where an empty optional acts as a cancel; the fake colour picker counts its openings and sets
 * ColorChoice to 12. Each test sets rows through setRow, may rebind a picker, calls BrowseField on
 * the row index and then reads the row's text.
 */
#include "commands/browse_field.h"
#include "commands/picker_choices.h"

#include "command_fixture.h"

#include "core/parameters.h"

namespace VELDRA_TEST_FILE {

using namespace veldra::commands;

namespace {

class Browse : public CommandBench {
protected:
    // Every request the file picker got, in order; tests read its title, start directory, filter
    // index and multiple flag.
    std::vector<RowFileRequest> fileRequests;
    // What the file picker returns; left empty, or reset, it stands for a cancelled dialog.
    std::optional<QStringList> filesChosen;
    // Counts openings of the colour picker, so a test can tell whether BrowseField opened it at
    // all.
    int colourOpened = 0;

    void SetUp() override {
        CommandBench::SetUp();
        // Registering rowPickers with the seam scope under its current value lets seams.reset() in
        // TearDown restore it after the lambdas below and after any test's own rebinding.
        seams.replace(rowPickers, *rowPickers);
        rowPickers->files = [this](const RowFileRequest &request) {
            fileRequests.push_back(request);
            return filesChosen;
        };
        rowPickers->colour = [this] {
            ++colourOpened;
            ColorChoice = 12;
        };
    }
    void TearDown() override { CommandBench::TearDown(); }
    // SetupOptionField gets the address of a local copy of the text and the prompt "Prompt k"; the
    // returned reference is the row inside FormOpts(), which BrowseField then edits in place.
    OptionRow &setRow(int k, OptionTypeCode type, const QString &text) {
        QString value = text;
        SetupOptionField(k, "Prompt " + QString::number(k), &value, type, "");
        return FormOpts().rows[std::size_t(k)];
    }
};

}  // namespace

// Pairs count from 1 and extensions match case-insensitively: ".XLS" is in pairs 5 and 7 and gives
// 7, while ".IMG" is not taken by *.im? and gives 8, as does the unknown ".xyz".
TEST(FilterIndex, TheLastPairHoldingTheExtensionWins) {
    const QString filter =
        "Image (*.im?)|*.im?|Color table (*.clr)|*.clr|Map (*.bna)|*.bna|Bitmap (*.bmp;*.gif)|"
        "*.bmp;*.gif|Statisticss (*.sta;*.xls)|*.sta;*.xls;*.mdb|Batch (*.cmd)|*.cmd|Header "
        "Files(*.txt;*.xls)|*.txt;*.xls|All Files (*.*)|*.*";
    struct Case {
        const char *extension;
        int index;
    } cases[] = {{".CLR", 2},
                 {".bna", 3},
                 {".BMP", 4},
                 {".STA", 5},
                 {".CMD", 6},
                 {".TXT", 7},
                 {".XLS", 7},
                 {".*", 8},
                 {".IMG", 8},
                 {".xyz", 8}};
    for (const auto &c : cases) EXPECT_EQ(filterIndexFor(c.extension, filter), c.index) << c.extension;
}

TEST(MultiFileText, KeepsPathsWholeAndInTheirCase) {
    // With no paths only the "LIST, A" head is left; each path follows its 1-based number, with
    // spaces and case unchanged.
    EXPECT_EQ(multiFileText({}), "LIST, A");
    EXPECT_EQ(multiFileText({"/data/My Images/A.IMG"}), "LIST, A, 1, /data/My Images/A.IMG");
    EXPECT_EQ(multiFileText({"/d/a.img", "/d/B c.img", "/d/c.img"}),
              "LIST, A, 1, /d/a.img, 2, /d/B c.img, 3, /d/c.img");
}

TEST_F(Browse, FileRowTakesTheChosenFileAndCancelKeepsTheText) {
    OptionRow &row = setRow(0, ExistFileType, "/maps/typed.bna");
    filesChosen = QStringList{"/maps/Chosen Map.BNA"};
    BrowseField(0);
    EXPECT_EQ(row.text, "/maps/Chosen Map.BNA");
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_EQ(fileRequests[0].title, "Prompt 0");
    // The start directory is the folder of the typed text, kept with its trailing slash, and index
    // 3 is the one expected for the typed .bna name.
    EXPECT_EQ(fileRequests[0].directory, "/maps/");
    EXPECT_EQ(fileRequests[0].filterIndex, 3);
    EXPECT_FALSE(fileRequests[0].multiple);
    // An empty optional is a cancel, so the second browse leaves the chosen path in place.
    filesChosen.reset();
    BrowseField(0);
    EXPECT_EQ(row.text, "/maps/Chosen Map.BNA");
}

TEST_F(Browse, MultiFileRowListsEveryChosenPath) {
    OptionRow &row = setRow(1, MultiFileType, "");
    filesChosen = QStringList{"/Data/Rain 2001/A.img", "/Data/Rain 2001/b.IMG"};
    BrowseField(1);
    EXPECT_TRUE(fileRequests.back().multiple);
    EXPECT_EQ(row.text, "LIST, A, 1, /Data/Rain 2001/A.img, 2, /Data/Rain 2001/b.IMG");
    filesChosen.reset();
    BrowseField(1);
    EXPECT_EQ(row.text, "LIST, A, 1, /Data/Rain 2001/A.img, 2, /Data/Rain 2001/b.IMG");
}

TEST_F(Browse, ColourRowOpensThePickerOnlyFromAColourNumber) {
    // Only "16" opens the picker, whose fake sets 12; empty, non-numeric and "300" texts leave
    // both the text and the opening count as they were.
    OptionRow &row = setRow(2, EGAtype, "16");
    BrowseField(2);
    EXPECT_EQ(colourOpened, 1);
    EXPECT_EQ(row.text, "12");
    for (const char *text : {"", "abc", "300"}) {
        row.text = text;
        BrowseField(2);
        EXPECT_EQ(row.text, QString::fromLatin1(text));
    }
    EXPECT_EQ(colourOpened, 1);
}

TEST_F(Browse, StylePickersWorkOnTheirChoices) {
    OptionRow &line = setRow(0, LineType, "3");
    // The line picker starts from the row's 3 and steps it to 4, so LineChoice is seeded from the
    // row text and written back; the fill row's "x" stays even though its picker sets 5.
    rowPickers->line = [] { LineChoice = int16_t(LineChoice + 1); };
    BrowseField(0);
    EXPECT_EQ(line.text, "4");
    OptionRow &fill = setRow(1, FillType, "x");
    rowPickers->fill = [] { FillChoice = 5; };
    BrowseField(1);
    EXPECT_EQ(fill.text, "x");
}

TEST_F(Browse, FieldRowNamesTheTableAboveIt) {
    DatName = "old.csv";
    DatField = "OLD";
    setRow(5, ExistFileType, "/t/table.csv");
    // Row 5, above the field row, holds the table; the picker sees that row index and the row's
    // current field, and afterwards DatName and DatField follow the table path and the chosen
    // field.
    OptionRow &row = setRow(6, CropType, "RAIN");
    int16_t source = -1;
    QString seenChoice;
    rowPickers->field = [&] {
        source = FieldSourceRow;
        seenChoice = FieldChoice;
        FieldChoice = "NDVI";
    };
    BrowseField(6);
    EXPECT_EQ(source, 5);
    EXPECT_EQ(seenChoice, "RAIN");
    EXPECT_EQ(row.text, "NDVI");
    EXPECT_EQ(DatName, "/t/table.csv");
    EXPECT_EQ(DatField, "NDVI");
}

TEST_F(Browse, ListRowWithoutTheListBuilderPicksAListFile) {
    // With no list builder bound, a list row falls back to a single-file pick that starts in the
    // typed folder.
    rowPickers->listBuilder = nullptr;
    OptionRow &row = setRow(0, ListFileType, "/series/typed.lst");
    filesChosen = QStringList{"/series/Rain Season.LST"};
    BrowseField(0);
    EXPECT_EQ(row.text, "/series/Rain Season.LST");
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_EQ(fileRequests[0].directory, "/series/");
    EXPECT_FALSE(fileRequests[0].multiple);
}

TEST_F(Browse, OtherAreasPickersAndTheFontDialog) {
    OptionRow &list = setRow(0, ListFileType, "a.lst");
    BrowseField(0);  // no list builder bound: the row stays
    EXPECT_EQ(list.text, "a.lst");
    // A bound builder gets the row's text, and its return value becomes the new text.
    rowPickers->listBuilder = [](const QString &file) { return file + ".new"; };
    BrowseField(0);
    EXPECT_EQ(list.text, "a.lst.new");

    TextFont = "Courier/10/NoStrikeThru/NoUnderline/NoItalic/NoBold/";
    OptionRow &fontRow = setRow(1, FontType, "typed");
    QString start;
    // The font dialog starts from the TextFont setting rather than the row text, and a nullopt
    // answer leaves the row as typed.
    rowPickers->font = [&](const QString &s) -> std::optional<QString> {
        start = s;
        return std::nullopt;
    };
    BrowseField(1);
    EXPECT_EQ(start, TextFont);
    EXPECT_EQ(fontRow.text, "typed");

    DatName = "t.csv";
    DatField = "F";
    OptionRow &minimum = setRow(2, DataMinType, "");
    OptionRow &maximum = setRow(3, DataMaxType, "");
    // Each data-range row takes its own end of the pair, written without trailing zeros: -2.5 and
    // 40.
    rowPickers->dataRange = [](const QString &, const QString &) {
        return std::optional<std::pair<float, float>>({-2.5f, 40.f});
    };
    BrowseField(2);
    BrowseField(3);
    EXPECT_EQ(minimum.text, "-2.5");
    EXPECT_EQ(maximum.text, "40");
}

}  // namespace VELDRA_TEST_FILE
