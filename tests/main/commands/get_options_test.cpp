/*
 * Tests GetOptions, which collects a command's parameters from its option rows and writes them
 * into the bound variables. Depending on BatchMode and the fromBatch flag, the values come from
 * the dialog, from a played batch line, or from both. The values are then joined into
 * CurrentParameters. Each test primes the bench's played line, typed dialog text and OK or Cancel
 * choice, then checks dialogShown, rowsSeen, visibleSeen, recorded and reports. The same bench
 * also covers ShouldSaveParameters and how SetupOptionField fills list and yes-no rows.
 */
#include "commands/get_options.h"

#include "command_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace veldra::commands;

namespace {

// The fields are the variables the rows are bound to; GetOptions writes into them, so tests that
// loop reset them before each case.
class Gather : public CommandBench {
protected:
    QString name = "old";
    int16_t count = 1;
    float scale = 1.5f;

    // Two rows, set up as an option set would, then GetOptions.
    bool gather(bool fromBatch = true) {
        // CurrentFunction is the name a recorded entry carries, checked as "Test Command" below.
        CurrentFunction = "Test Command";
        SetupOptionField(0, "Name", &name, StringType, "");
        SetupOptionField(1, "Count", &count, IntegerType, "");
        ParamSlots values = dummySlots();
        values[0] = &name;
        values[1] = &count;
        // n is passed by reference; GetOptions may change it, as the open-image test shows when it
        // grows from 3 to 7.
        int16_t n = 2;
        return GetOptions(played, n, values, fromBatch);
    }
};

}  // namespace

// The dialog's values make the parameter text: joined by "," in row order
// as the variables hold them, without blanks added, an empty value keeping
// its commas.
TEST_F(Gather, TheDialogsValuesAreJoinedWithCommasKeepingEmptyOnes) {
    QString a, b, c;
    int16_t whole = 0;
    float real = 0;
    uint8_t small = 0;
    // Each case binds one variable per row, gives the text typed into that row, and gives the
    // parameter text expected back.
    struct Case {
        std::vector<ParamRef> rows;
        std::vector<const char *> typed;
        const char *text;
    } cases[] = {
        {{}, {}, ""},
        {{&a}, {"a"}, "a"},
        {{&a, &b, &c}, {"a", "", "c"}, "a,,c"},
        {{&a, &b, &c}, {"a", "", ""}, "a,,"},
        {{&a, &b, &c}, {"a", "1,2", "c"}, "a,1,2,c"},
        {{&whole, &real, &small}, {"-12", "2.5", "7"}, "-12,2.5,7"},
        {{&a, &b}, {" x ", ""}, " x ,"},
    };
    CurrentFunction = "Test Command";
    for (const Case &k : cases) {
        SCOPED_TRACE(k.text);
        ParamSlots values = dummySlots();
        std::vector<std::pair<int, QString>> typed;
        for (std::size_t i = 0; i < k.rows.size(); ++i) {
            SetupOptionField(int(i), "Row", k.rows[i], StringType, "");
            values[i] = k.rows[i];
            // Typed text is keyed by row index, so row i receives typed[i].
            typed.emplace_back(int(i), QString::fromLatin1(k.typed[i]));
        }
        // The "1,2" case shows a value's own comma is kept unchanged, so "a,1,2,c" comes from
        // three rows, not four.
        type(typed);
        int16_t n = int16_t(k.rows.size());
        ASSERT_TRUE(GetOptions(played, n, values));
        EXPECT_EQ(CurrentParameters, QString::fromLatin1(k.text));
    }
}

// Traced from the table: with fromBatch false every mode shows the dialog and nothing is recorded.
// With fromBatch true, mode 0 shows the dialog. Mode 1 also records the values when OK is pressed.
// Mode 2 reads the played line with no dialog. Mode 8 shows the dialog prefilled from the line.
// Modes 4 and 16 return false with no dialog and leave CurrentParameters untouched.
TEST_F(Gather, EachBatchStateTakesItsSource) {
    struct Case {
        int16_t mode;
        bool fromBatch;
        bool ok;  // the dialog's button, when it shows
        bool dialog, loaded, record, result;
        const char *parameters;
        // modeAfter equals mode in every row, so GetOptions leaves BatchMode as it found it.
        int16_t modeAfter;
    } cases[] = {
        {0, true, true, true, false, false, true, "typed,7", 0},
        {0, false, true, true, false, false, true, "typed,7", 0},
        {0, true, false, true, false, false, false, "", 0},
        {1, true, true, true, false, true, true, "typed,7", 1},
        {1, true, false, true, false, false, false, "", 1},
        {1, false, true, true, false, false, true, "typed,7", 1},
        {2, true, true, false, true, false, true, "line,3", 2},
        {2, false, true, true, false, false, true, "typed,7", 2},
        {8, true, true, true, true, false, true, "typed,7", 8},
        {8, false, true, true, false, false, true, "typed,7", 8},
        {4, true, true, false, false, false, false, "before", 4},
        {4, false, true, true, false, false, true, "typed,7", 4},
        {16, true, true, false, false, false, false, "before", 16},
        {16, false, true, true, false, false, true, "typed,7", 16},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " fromBatch " << c.fromBatch << " ok " << c.ok);
        // Every case starts from the same state, because an earlier case may have written the
        // variables, CurrentParameters or recorded.
        BatchMode = c.mode;
        dialogShown = 0;
        recorded.clear();
        name = "old";
        count = 1;
        CurrentParameters = "before";
        playLine({"line", "3"});
        pressOk = c.ok;
        // The count row is typed as "007" but yields "7", because numbers are read back in their
        // standard text.
        type({{0, "typed"}, {1, "007"}});
        EXPECT_EQ(gather(c.fromBatch), c.result);
        EXPECT_EQ(dialogShown > 0, c.dialog);
        // The line's values were read: the variables hold them, or the
        // debugged dialog shows them.
        EXPECT_EQ(dialogShown > 0 ? rowsSeen[0] == "line" : name == "line", c.loaded);
        EXPECT_EQ(recorded.size(), c.record ? 1u : 0u);
        EXPECT_EQ(CurrentParameters, QString::fromLatin1(c.parameters));
        EXPECT_EQ(BatchMode, c.modeAfter);
        if (c.record) {
            EXPECT_EQ(recorded[0].name, "Test Command");
            EXPECT_EQ(recorded[0].values, QStringList({"typed", "7"}));
        }
        if (c.dialog && !c.ok) {
            // Cancel leaves the variables as they were.
            EXPECT_EQ(name, "old");
            EXPECT_EQ(count, 1);
        }
    }
}

// In mode 8 the dialog first shows the line's "from line" and "12". Only row 1 is then typed over,
// so the name keeps the line's value while the count takes the typed 13.
TEST_F(Gather, DebuggingPrefillsTheDialogAndItsValuesWin) {
    BatchMode = 8;
    playLine({"from line", "12"});
    type({{1, "13"}});
    EXPECT_TRUE(gather());
    ASSERT_EQ(dialogShown, 1);
    EXPECT_EQ(rowsSeen[0], "from line");
    EXPECT_EQ(rowsSeen[1], "12");
    EXPECT_EQ(name, "from line");
    EXPECT_EQ(count, 13);
    EXPECT_EQ(CurrentParameters, "from line,13");
}

// A preloaded parameter text is used without a dialog in each listed mode, even mode 4, which
// otherwise fails from a batch. GetOptions clears ParamsPreloaded, so the next call shows the
// dialog again.
TEST_F(Gather, PreloadedValuesNeedNoDialogOnce) {
    for (int16_t mode : {0, 1, 2, 8, 4}) {
        SCOPED_TRACE(mode);
        BatchMode = mode;
        ParamsPreloaded = true;
        dialogShown = 0;
        recorded.clear();
        // The command line hands its text on in the call.
        CurrentParameters = "pre, 5";
        playLineText("pre, 5");
        EXPECT_TRUE(gather());
        EXPECT_EQ(dialogShown, 0);
        EXPECT_TRUE(recorded.empty());
        EXPECT_FALSE(ParamsPreloaded);
        // The blank in "pre, 5" is gone because the count row reads 5 and writes it back as plain
        // "5".
        EXPECT_EQ(CurrentParameters, "pre,5");
    }
    BatchMode = 0;
    type({{0, "again"}});
    EXPECT_TRUE(gather());
    EXPECT_EQ(dialogShown, 1);
}

// The dialog has eight rows; those at or past n are hidden, and a row set up beyond n has its
// prompt cleared.
TEST_F(Gather, UnusedRowsAreHidden) {
    SetupOptionField(5, "Left over", &name, StringType, "");
    EXPECT_TRUE(gather());
    EXPECT_TRUE(visibleSeen[0]);
    EXPECT_TRUE(visibleSeen[1]);
    for (std::size_t k = 2; k < 8; ++k) EXPECT_FALSE(visibleSeen[k]) << k;
    EXPECT_TRUE(FormOpts().rows[5].prompt.isEmpty());
}

// Setup already shows 1.5 as "1.5". Typed "2.50" reads back as "2.5". Typed "2.5" in the integer
// row becomes 2, since halves go to even, and "1e3" becomes "1000".
TEST_F(Gather, NumbersAreReadBackInTheirStandardText) {
    CurrentFunction = "Test Command";
    SetupOptionField(0, "Whole", &count, IntegerType, "");
    SetupOptionField(1, "Real", &scale, RealType, "");
    EXPECT_EQ(FormOpts().rows[1].text, "1.5");
    type({{0, "-12"}, {1, "2.50"}});
    ParamSlots values = dummySlots();
    values[0] = &count;
    values[1] = &scale;
    int16_t n = 2;
    EXPECT_TRUE(GetOptions(played, n, values));
    EXPECT_EQ(CurrentParameters, "-12,2.5");
    type({{0, "2.5"}, {1, "1e3"}});
    EXPECT_TRUE(GetOptions(played, n, values));
    EXPECT_EQ(CurrentParameters, "2,1000");
}

// "%N%" and empty text are not numbers, and 40000 is above the int16_t maximum of 32767. Rows
// before the failing row are already assigned when the error is reported, and nothing is recorded.
TEST_F(Gather, AValueThatDoesNotConvertIsReported) {
    struct Case {
        const char *typed;
        const char *message;
    } cases[] = {{"%N%", "Type mismatch"}, {"40000", "Overflow"}, {"", "Type mismatch"}};
    for (const auto &c : cases) {
        reports().clear();
        BatchMode = 1;
        recorded.clear();
        type({{0, "kept"}, {1, c.typed}});
        EXPECT_FALSE(gather());
        ASSERT_EQ(reports().size(), 1u);
        EXPECT_EQ(reports()[0].routine, "Options.GetOptions");
        EXPECT_EQ(reports()[0].message, c.message);
        EXPECT_EQ(name, "kept");  // the rows before the failing one keep their new values
        EXPECT_TRUE(recorded.empty());
    }
}

// The command has three file rows, but its batch line carries seven values; carriedRows passes the
// extra rows so n ends at 7 and all seven join the parameter text.
TEST_F(Gather, OpenImageFromABatchLineCarriesSevenValues) {
    for (int16_t mode : {2, 8}) {
        SCOPED_TRACE(mode);
        BatchMode = mode;
        CurrentFunction = "File Open Image";
        QString img, dif, clr;
        SetupOptionField(0, "Image", &img, ExistFileType, "");
        SetupOptionField(1, "Difference", &dif, ExistFileType, "");
        SetupOptionField(2, "Colours", &clr, ExistFileType, "");
        ParamSlots values = dummySlots();
        values[0] = &img;
        values[1] = &dif;
        values[2] = &clr;
        playLine({"a.img", "", "c.clr", "1", "2", "3", "4"});
        user = nullptr;
        int16_t n = 3;
        EXPECT_TRUE(GetOptions(played, n, values, true, carriedRows(*FindCommand("File Open Image")->fields)));
        EXPECT_EQ(n, 7);
        EXPECT_EQ(CurrentParameters, "a.img,,c.clr,1,2,3,4");
        if (mode == 8) {
            // The debugged dialog shows each image window value in its own row.
            EXPECT_EQ(rowsSeen[3], "1");
            EXPECT_EQ(rowsSeen[6], "4");
            EXPECT_TRUE(visibleSeen[6]);
            EXPECT_FALSE(visibleSeen[7]);
        }
    }
}

// A pressed Save button always saves. Otherwise only an exact "Y" preference saves, and only in
// modes 0, 1 and 4; a lowercase "y" does not count.
TEST_F(Gather, ShouldSaveParameters) {
    struct Case {
        bool pressed;
        const char *always;
        int16_t mode;
        bool save;
    } cases[] = {
        {false, "N", 0, false},
        {true, "N", 0, true},
        {false, "Y", 0, true},
        {false, "y", 0, false},
        {false, "Y", 1, true},
        {false, "Y", 2, false},
        {false, "Y", 8, false},
        {true, "Y", 2, true},
        {false, "Y", 4, true},
    };
    for (const auto &c : cases) {
        SaveParametersPressed = c.pressed;
        Preferences.AllwaysSaveParameters = c.always;
        BatchMode = c.mode;
        EXPECT_EQ(ShouldSaveParameters(), c.save) << c.pressed << c.always << c.mode;
    }
}

// List items are split on commas with blanks trimmed and end at the first empty entry, so "3 Blue"
// is not offered.
TEST_F(Gather, ListAndYesNoRowsOfferTheirItems) {
    QString choice = "2 Green";
    SetupOptionField(0, "Colour", &choice, ListType, "1 Red, 2 Green,,3 Blue");
    EXPECT_EQ(FormOpts().rows[0].listItems, QStringList({"1 Red", "2 Green"}));
    EXPECT_EQ(FormOpts().rows[0].text, "2 Green");
    SetupOptionField(1, "Append", &choice, YesNoType, "");
    EXPECT_EQ(FormOpts().rows[1].listItems, QStringList({"Y", "N"}));
}

}  // namespace VELDRA_TEST_FILE
