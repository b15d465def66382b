// Option sets as data: for each command, whether row 0 must name an existing
// file, its rows (prompt id, field type, variable), the keys it saves and its
// own step after the dialog. One routine walks a set; the group procedures
// look the command up in their tables. SelectOptions finds the command's
// record (commands/command_record.h), which names its group and the help
// topic of its dialog.
#pragma once

#include "commands/command_record.h"
#include "commands/field_types.h"

#include <QString>
#include <vector>

namespace veldra::commands {

// Steps of a set around its dialog.
enum class SetStep {
    None,
    ImageWindowReset,  // after: ImgX1, ImgY1, ImgX2, ImgY2 := "0"
    BitmapCorners,     // before: corner texts from BmpGeo*; after: parsed back
    FourCategories,    // before: NrOfCategories := 4 (a set without its row)
};

struct OptionRowDef {
    int prompt = 0;  // string-table id of the prompt
    OptionTypeCode type = StringType;
    const char *key = nullptr;          // the row's parameter variable by settings key
    int workingText = -1;               // instead of a key: working text 0 or 1 of the set
    bool multiValue = false;            // the row may hold commas
    bool setsFieldListKind = false;     // FieldListKind := "Fields" after this row
    bool setsRowListKind = false;       // FieldListKind := "Rows" after this row
    const char *list = "";              // the items of a ListType row
    QString (*choices)() = nullptr;     // instead: the items, made when the set runs
    const char *fixedPrompt = nullptr;  // a prompt that is not looked up
    const char *promptSuffix = "";      // a literal after the prompt text
};

struct OptionSetDef {
    // The names of the commands that share the set.
    std::vector<const char *> names;
    bool field1isFile = true;
    std::vector<OptionRowDef> rows;
    std::vector<const char *> savedKeys;
    SetStep step = SetStep::None;
    // Yes/no rows show the interface language's letters (LetterToYesNo) and
    // hold "Y" or "N" again after the dialog (YesNoToLetter), whatever the
    // dialog, the batch line or the command line gave.
    bool yesNoLetters = false;
    // Whether a playing batch's line may supply the values and a recording
    // take the command; the editors' sets always ask.
    bool fromBatch = true;
};

// Runs one set for the current command: first-row flag, rows, GetOptions,
// the set's own step, and the saving of its keys when ShouldSaveParameters
// allows (whatever GetOptions returned). Sets SelectResult.
void runOptionSet(const OptionSetDef &set);

// The set of a name in a table (exact, case-sensitive); null when none has it.
const OptionSetDef *findOptionSet(const std::vector<OptionSetDef> &table, const QString &name);

// Runs the set of the name in the table, or reports it not found.
void runOptionSetOf(const std::vector<OptionSetDef> &table, const QString &name);

// The option sets of the File group.
const std::vector<OptionSetDef> &fileOptionSets();

// The option sets of the Window group.
const std::vector<OptionSetDef> &windowOptionSets();

// The option sets of the View group.
const std::vector<OptionSetDef> &viewOptionSets();

// The option sets of the Options group (preferences as parameter rows).
const std::vector<OptionSetDef> &preferenceOptionSets();

// Reports text 8363 ("Function not found -") followed by the name with the
// routine "Options.SelectOptions" and sets SelectResult false.
void reportFunctionNotFound(const QString &name);

}  // namespace veldra::commands

// Makes name the current command and lets the option-set group of its record
// gather the values, with the help topic of its record. True when the
// command is to run; false when it was cancelled, refused or not found (a
// name without a record, or whose record names no group, is reported with
// text 8363 "Function not found -").
bool SelectOptions(const QString &name);

// The same for a command whose record the caller holds (its handler).
bool SelectOptions(const CommandRecord &command);

// The group procedures of this area.
void SelectFileOptions(const QString &name);
void SelectWindowOptions(const QString &name);
void SelectViewOptions(const QString &name);
void SelectPreferencesOptions(const QString &name);
void SelectEditOptions(const QString &name);
void SelectCatalogOptions(const QString &name);
