// Option sets as data: for each command, its help topic, whether row 0 must
// name an existing file, its rows (prompt id, field type, variable), the keys
// it saves and its own step after the dialog. One routine walks a set; the
// group procedures look the command up in their tables. SelectOptions picks
// the group by the command's first word; groups register themselves, so the
// groups of later areas join the table without touching this one.
#pragma once

#include "field_types.h"

#include <QString>
#include <functional>
#include <vector>

namespace veldra::commands {

// Steps of a set around its dialog.
enum class SetStep {
    None,
    ImageWindowReset,  // after: ImgX1, ImgY1, ImgX2, ImgY2 := "0"
    BitmapCorners,     // before: corner texts from BmpGeo*; after: parsed back
};

struct OptionRowDef {
    int prompt = 0;  // string-table id of the prompt
    OptionTypeCode type = StringType;
    const char *key = nullptr;       // the row's parameter variable by settings key
    int workingText = -1;            // instead of a key: working text 0 or 1 of the set
    bool multiValue = false;         // the row may hold commas
    bool setsFieldListKind = false;  // FieldListKind := "Fields" after this row
    const char *list = "";           // the items of a ListType row
};

struct OptionSetDef {
    // Command names with the help topic (the menu item) of each.
    std::vector<std::pair<const char *, const char *>> names;
    bool field1isFile = true;
    std::vector<OptionRowDef> rows;
    std::vector<const char *> savedKeys;
    SetStep step = SetStep::None;
};

// Runs one set for the current command: help context, first-row flag, rows,
// GetOptions, the set's own step, and the saving of its keys when
// ShouldSaveParameters allows (whatever GetOptions returned). Sets
// SelectResult.
void runOptionSet(const OptionSetDef &set, const char *helpTopic);

// The set of a name in a table (exact, case-sensitive); null when none has it.
// `helpTopic` receives the name's help topic.
const OptionSetDef *findOptionSet(const std::vector<OptionSetDef> &table, const QString &name, const char **helpTopic);

// The option sets of the File group.
const std::vector<OptionSetDef> &fileOptionSets();

// The option sets of the Window group.
const std::vector<OptionSetDef> &windowOptionSets();

// The help context number of a menu item ("MenuFileOpenImage").
int helpContextOf(const char *menuItem);

// A group procedure: takes the full command name and sets SelectResult.
using OptionGroup = std::function<void(const QString &name)>;

// Binds the procedure of a first word ("View", "Draw", ...). The File, Edit,
// Catalog, Help, Process and Window groups are bound from the start. An empty procedure
// unbinds the word.
void registerOptionGroup(const QString &firstWord, OptionGroup group);

// Reports text 8363 ("Function not found -") followed by the name with the
// routine "Options.SelectOptions" and sets SelectResult false.
void reportFunctionNotFound(const QString &name);

}  // namespace veldra::commands

// Makes name the current command, picks the option set of its first word and
// lets it gather the values. True when the command is to run; false when it
// was cancelled, refused or not found.
bool SelectOptions(const QString &name);

// The group procedures of this area.
void SelectFileOptions(const QString &name);
void SelectWindowOptions(const QString &name);
void SelectEditOptions(const QString &name);
void SelectCatalogOptions(const QString &name);
void SelectHelpOptions(const QString &name);
