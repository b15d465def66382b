// Option sets as data: the one description of a command's fields. A
// command's record (commands/command_record.h) points at its set; the set's
// rows say, in the order of the values in the command's parameter text,
// which variable each field fills (by settings key), its field type and
// prompt, whether the dialog asks for it or the text only carries it, and
// how the text is read back into the variables. The parameter dialog
// (runOptionSet), the split of a parameter text (commands/split_params.h),
// the recording of a command and a display window's reading of a stored
// command all walk these rows.
#pragma once

#include "commands/command_call.h"
#include "commands/command_record.h"
#include "commands/field_types.h"

#include <QString>
#include <optional>
#include <vector>

namespace veldra::commands {

// Steps of a set around its dialog.
enum class SetStep {
    None,
    ImageWindowReset,  // after: ImgX1, ImgY1, ImgX2, ImgY2 := "0"
    FourCategories,    // before: NrOfCategories := 4 (a set without its row)
};

// How the split of a parameter text reads a row's field back.
enum class FieldRead {
    Value,             // the field, converted by the kind of its variable
    Letter,            // "Y" or "N" by the field's first letter (YesNoToLetter)
    WholeNumber,       // the whole field as one number, rounded; not a number fails
    Coordinates,       // DrawCoords := the pairs of fields from this one on
    InBatchOrProject,  // the field, only while a batch plays or is debugged or a project is open
    Never,             // carried in the text, never read back into a variable
};

struct OptionRowDef {
    int prompt = 0;  // string-table id of the prompt
    OptionTypeCode type = StringType;
    const char *key = nullptr;  // the row's parameter variable by settings key
    // A corner "x,y": the dialog shows the two variables as one text, which
    // is two fields of the parameter text; instead of a key.
    const char *pairKeys[2] = {nullptr, nullptr};
    bool multiValue = false;            // the row may hold commas
    bool setsFieldListKind = false;     // FieldListKind := "Fields" after this row
    bool setsRowListKind = false;       // FieldListKind := "Rows" after this row
    const char *list = "";              // the items of a ListType row
    QString (*choices)() = nullptr;     // instead: the items, made when the set runs
    const char *fixedPrompt = nullptr;  // a prompt that is not looked up
    const char *promptSuffix = "";      // a literal after the prompt text
    // False: the dialog has no row for the field; the parameter text
    // carries it (a played line, a window's command list after a zoom).
    bool asked = true;
    FieldRead read = FieldRead::Value;
    // The split also gives this variable the field's value.
    const char *alsoKey = nullptr;
    // One of the four fields of an image window (X1, Y1, X2, Y2, in this
    // order): a window replaying its command list reads an item's own
    // window from them.
    bool imageWindow = false;
    // One of the four corners of a bitmap's window (X1, Y1, X2, Y2, in this
    // order): a zoom rebuilds the load with a new window.
    bool bitmapWindow = false;
    // The main program saves the row's file whole (core/whole_file.h),
    // refusing a file that a display window shows other than as a file of
    // the row's own kind: OK refuses such a file before asking whether to
    // overwrite it.
    bool refusesShownFiles = false;
    // A language row: the dialog shows and lists the three languages by
    // their names in the interface language (ShownLanguageName), and the
    // variable keeps the stored name ("French") whichever language's name
    // the dialog or a played line gave (StoredLanguageName).
    bool languageName = false;
};

struct OptionSetDef;

// What SelectOptions runs for a set whose dialog is not the plain walk of
// its rows (runOptionSet); it hands the call on to GetOptions.
using SetProcedure = void (*)(const OptionSetDef &set, const CommandCall &call);

struct OptionSetDef {
    bool field1isFile = true;
    std::vector<OptionRowDef> rows = {};
    std::vector<const char *> savedKeys = {};
    SetStep step = SetStep::None;
    // Yes/no rows show the interface language's letters (LetterToYesNo) and
    // hold "Y" or "N" again after the dialog (YesNoToLetter), whatever the
    // dialog, the batch line or the command line gave.
    bool yesNoLetters = false;
    // Whether a playing batch's line may supply the values and a recording
    // take the command; the editors' sets always ask.
    bool fromBatch = true;
    // Null: runOptionSet.
    SetProcedure procedure = nullptr;
    // False: SelectOptions does not know the command ("Function not found");
    // its parameter text is still split by the rows.
    bool selectable = true;
    // The split of the text clears these variables after its rows.
    std::vector<const char *> splitClears = {};
    // The split answers "not yet implemented" instead of reading the text.
    bool splitNotImplemented = false;
    // False: no display window or project reads the text back; the split
    // reports the name unknown.
    bool readBack = true;
};

// Runs one set for the current command: first-row flag, rows, GetOptions,
// the set's own step, and the saving of its keys when ShouldSaveParameters
// allows (whatever GetOptions returned). A played call's values come from
// its parameter text. Sets SelectResult.
void runOptionSet(const OptionSetDef &set, const CommandCall &call);

// The 1-based field of the parameter text where row `row` of the set
// begins (a corner row takes two fields).
int fieldOfRow(const OptionSetDef &set, std::size_t row);

// The rows that the dialog does not ask for and that a played line gives
// after the asked ones (the set reads them back).
std::vector<OptionRowDef> carriedRows(const OptionSetDef &set);

// The field where the set's image window begins; 0 when it has none.
int imageWindowField(const OptionSetDef &set);

// The field where the set's bitmap window begins; 0 when it has none.
int bitmapWindowField(const OptionSetDef &set);

// Reports text 8363 ("Function not found -") followed by the name with the
// routine "Options.SelectOptions" and sets SelectResult false.
void reportFunctionNotFound(const QString &name);

// Procedures that several sets share.
// A command without parameters that a recording still takes as a line.
void recordedOnly(const OptionSetDef &set, const CommandCall &call);
// A placeholder command: "not yet implemented".
void notImplementedSet(const OptionSetDef &set, const CommandCall &call);
// A command without parameters and without a line of its own.
void withoutParameters(const OptionSetDef &set, const CommandCall &call);

}  // namespace veldra::commands

// The option sets of the File, View, Window, Options, Edit and Catalog
// commands; those of the Process, Draw and Batch commands are declared
// beside their commands.
namespace option_sets {
using veldra::commands::OptionSetDef;

// Parameters that only a window's list or a project carries: SelectOptions
// does not know these commands.
extern const OptionSetDef carriedOnly;
extern const OptionSetDef fileOpenData;

extern const OptionSetDef fileOpenProject;
extern const OptionSetDef fileOpenBitmap;
extern const OptionSetDef fileRetrieveBitmap;
extern const OptionSetDef fileOpenImage;
extern const OptionSetDef fileRetrieveImage;
extern const OptionSetDef fileOpenIdrisiImage;
extern const OptionSetDef fileOpenIdrisiVector;
extern const OptionSetDef fileOpenErdasImage;
extern const OptionSetDef fileOpenMap;
extern const OptionSetDef fileOpenArcInfoGen;
extern const OptionSetDef fileOpenArcViewShape;
extern const OptionSetDef fileOpenText;
extern const OptionSetDef fileOpenTable;
extern const OptionSetDef fileOpenFilm;
extern const OptionSetDef latLongBox;
extern const OptionSetDef fileSaveProject;
extern const OptionSetDef fileSaveBitmap;
extern const OptionSetDef fileSaveText;
extern const OptionSetDef filePrint;
extern const OptionSetDef fileRun;
extern const OptionSetDef fileRecordedOnly;
extern const OptionSetDef fileNotImplemented;
extern const OptionSetDef fileCloseAll;
extern const OptionSetDef fileSaveAs;
extern const OptionSetDef fileExit;

extern const OptionSetDef windowSelect;
extern const OptionSetDef windowDefine;
extern const OptionSetDef windowAdd;

extern const OptionSetDef viewGraphImageSeries;
extern const OptionSetDef viewGraphMapData;
extern const OptionSetDef viewGraphDataRow;
extern const OptionSetDef viewGraphDataColumn;
extern const OptionSetDef viewGraphHistogram;
extern const OptionSetDef viewRecordedOnly;
extern const OptionSetDef viewRedraw;

extern const OptionSetDef optionsDisplay;
extern const OptionSetDef optionsProject;
extern const OptionSetDef optionsDefineWindowSize;
extern const OptionSetDef optionsCommunications;
extern const OptionSetDef optionsLanguage;

// The Edit commands take no parameters and record nothing.
extern const OptionSetDef editCommand;
// The catalog commands are placeholders.
extern const OptionSetDef catalogCommand;
}  // namespace option_sets

// Makes the call's command the current one and lets the option set of its
// record gather the values, with the help topic of its record: from the
// dialog, or while a batch plays from the call's parameter text (GetOptions
// says which by the batch state). The gathered call (the same record, the
// parameter text of the values gathered) when the command is to run; empty
// when it was cancelled, refused or not found (a call without a record, or
// whose record has no set SelectOptions knows, is reported with text 8363
// "Function not found -"). The parameter variables keep the values as the
// memory of the last ones.
std::optional<CommandCall> SelectOptions(const CommandCall &call);
