// The way back from a parameter text to the parameter variables: the
// GetOptionsParameters table (one row per command: which field goes to which
// variable, converted how) and CollectCoordPairs, which rebuilds the
// coordinate list of the drawing commands.
#pragma once

#include "commands/command_call.h"

#include <QString>
#include <optional>
#include <vector>

namespace veldra::commands {

// One step of a command's split, walked in order.
struct SplitStep {
    enum Kind {
        Text,       // field n unchanged
        Int,        // leading number, rounded halves to even, 16-bit checked
        Byte,       // leading number, rounded halves to even, 0 to 255 checked
        Single,     // leading number as single precision
        YesNo,      // "Y" or "N" by the field's first letter
        DirectInt,  // the whole field as one number, rounded; not a number fails
        Copy,       // variable `key` := variable `from`
        Clear,      // variable `key` := ""
        Coords,     // CollectCoordPairs(field)
    };
    Kind kind;
    int field = 0;  // field number from 1 (Coords: the first x)
    const char *key = nullptr;
    const char *from = nullptr;
    // Read only while a batch plays or is debugged, or while a project is open
    // (the image window of "File Open Image" and "File Retrieve Image").
    bool onlyInBatchOrProject = false;
};

struct SplitLayout {
    std::vector<const char *> names;  // the command names that share the layout
    std::vector<SplitStep> steps;     // empty: a command without fields
    bool notImplemented = false;      // "File Open Data"
};

// Every layout, in table order. "Project Init" is among them with no steps.
const std::vector<SplitLayout> &splitLayouts();

// The layout of a command name (exact, case-sensitive), or null.
const SplitLayout *findSplitLayout(const QString &name);

}  // namespace veldra::commands

// Sets the parameter variables of the named command from CurrentParameters.
// An unknown name is reported with text 8680 and the name; a failing field
// (overflow, a "Window Select" field that is not a number) is reported with
// the routine "Params.GetOptionsParameters" and ends the split: the variables
// set before it keep their new values.
void GetOptionsParameters(const QString &name);

// The same for a command handed on as a value: its record names the
// command, its parameter text gives the fields (CurrentParameters is not
// read).
void GetOptionsParameters(const CommandCall &call);

// DrawCoords := the pairs of fields k, k+1, k+2, ... joined by commas, up to
// the first pair with an empty x or y (which is not added). Returns false on
// a field number that leaves the 16-bit range.
bool CollectCoordPairs(int k);

namespace veldra::commands {

// CollectCoordPairs on any parameter text; nothing on a field-number overflow.
std::optional<QString> coordPairsOf(const QString &parameters, int k);

}  // namespace veldra::commands
