// The parameters of the graph windows' commands: their rows, saved keys and
// the picker kind of the data rows, and the histogram's image row filled
// from the active display window.
#include "commands/field_types.h"
#include "commands/option_sets.h"
#include "commands/picker_choices.h"
#include "commands/process_options.h"

#include "command_fixture.h"

#include "core/parameters.h"
#include "named_command.h"

#include <optional>

namespace VELDRA_TEST_FILE {

using namespace veldra::commands;

namespace {

class GraphSets : public CommandBench {};

TEST_F(GraphSets, RowsKeysAndPickerKinds) {
    const struct {
        const char *name;
        bool field1isFile;
        std::vector<std::pair<int, QString>> typed;
        const char *parameters;
        std::vector<std::pair<const char *, const char *>> saved;
        const char *listKind;  // FieldListKind afterwards; null: unchanged
    } cases[] = {
        {"View Graph Image Series", true, {{0, "series.lst"}}, "series.lst", {{"ListName", "series.lst"}}, nullptr},
        {"View Graph Map Data", false, {{0, "tables.lst"}}, "tables.lst", {{"StatsFile", "tables.lst"}}, nullptr},
        {"View Graph Data Row",
         false,
         {{0, "t.csv"}, {1, "B"}},
         "t.csv,B",
         {{"DatName", "t.csv"}, {"DatRow", "B"}},
         "Rows"},
        {"View Graph Data Column",
         false,
         {{0, "t.csv"}, {1, "RAIN"}},
         "t.csv,RAIN",
         {{"DatName", "t.csv"}, {"DatCol", "RAIN"}},
         "Fields"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FieldListKind = "none";
        SetField1isFile(!c.field1isFile);
        type(c.typed);
        pressSave = true;
        EXPECT_TRUE(SelectOptions(NamedCall(c.name)));
        EXPECT_EQ(FormOpts().field1isFile, c.field1isFile);
        EXPECT_EQ(CurrentParameters, c.parameters);
        for (const auto &[key, value] : c.saved) EXPECT_EQ(stored(key), value) << key;
        EXPECT_EQ(FieldListKind, c.listKind ? c.listKind : "none");
    }
    EXPECT_EQ(FormOpts().rows[1].type, CropType);
}

TEST_F(GraphSets, HistogramShowsTheActiveWindowsImageAndSavesIt) {
    ImgName = "stored.img";
    DifName = "diff.img";
    QStringList shown;
    seams.replace(optionsDialogRunner, [&](OptionsForm &form) {
        shown = {form.rows[0].text, form.rows[1].text};
        form.rows[0].text = "typed.img";
        SaveParametersPressed = true;
        return true;
    });
    seams.replace(spreadActiveWindowFile, [] { return std::optional<QString>(QStringLiteral("active.img")); });
    SetField1isFile(false);
    EXPECT_TRUE(SelectOptions(NamedCall("View Graph Histogram")));
    EXPECT_TRUE(FormOpts().field1isFile);
    EXPECT_EQ(shown, (QStringList{"active.img", "diff.img"}));
    // The command takes what the user typed; the saved key the shown file.
    EXPECT_EQ(ImgName, "typed.img");
    EXPECT_EQ(CurrentParameters, "typed.img,diff.img");
    EXPECT_EQ(stored("ImgName"), "active.img");
    EXPECT_EQ(stored("DifName"), "diff.img");

    // Without an active display window the row shows ImgName.
    seams.replace(spreadActiveWindowFile, [] { return std::optional<QString>(); });
    EXPECT_TRUE(SelectOptions(NamedCall("View Graph Histogram")));
    EXPECT_EQ(shown.first(), "typed.img");
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
