// The legend definition editor without its window: the nine box texts of a
// legend file (display/legend_file.h), the texts as last loaded or saved,
// the changed and new flags, the title, the File commands, the two browse
// buttons, the hint of the type list and the closing check. The file is the
// one LegName names; loading goes through the display side's reader, which
// also sets the shared legend parameters, and saving leaves them alone.
// Questions to the person go through the program's seams (yes/no, file
// dialog, parameter dialog, colour and font pickers), so the editor runs in
// tests without a window. Failures are reported through ErrorMessage under
// "FormLegend.<routine>".
#pragma once

#include "display/legend_file.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace colour {

// The boxes, in the order of the file's entries.
enum LegendBox {
    kLegendType,
    kLegendCategories,
    kLegendScheme,
    kLegendRange,
    kLegendTitle,
    kLegendDataMin,
    kLegendDataMax,
    kLegendFont,
    kLegendTextColor,
};

// What choosing entry 1 to 5 of the type list (0: none) does to the
// category box: the allowed range shown beside it, whether it is shown, and
// the text it gets (nothing: it keeps its text).
struct CategoryHint {
    QString hint;
    bool shown = false;
    std::optional<QString> text;
};
CategoryHint LegendTypeHint(int entry);

// The type list's entry (1 to 5) that a type box text begins with; 0 for
// any other text.
int LegendTypeEntry(const QString &typeText);

class LegendEditor {
public:
    LegendFileValues boxes;
    // The box texts as they stood after the last load, File New or save.
    LegendFileValues saved;
    bool changed = false;
    bool newLegend = false;

    // "Legend File Editor", then " - " and the file's name or " - [new]".
    QString title() const;

    // The window's load: reads the file LegName names into the legend
    // parameters and, when that succeeds, fills the boxes from them; the
    // boxes stay empty otherwise.
    void load();
    // The boxes from the legend parameters; the title names LegName's file.
    void FillOptionBoxes();
    // Writes the boxes to LegName. On success the title names the file, the
    // boxes become the saved texts and both flags are cleared; on failure
    // (reported) all of them stay as they were.
    bool SaveLegendFile();

    // File menu. Save and Save As answer whether the file was written.
    void fileNew();
    void fileOpen();
    bool fileSave();
    bool fileSaveAs();
    // File Exit's comparison: any box that differs from its saved text
    // (exactly, letter case included) sets the changed flag.
    void compareBoxes();

    // The closing check, however the window closes: the boxes are compared
    // first; with changes the person is asked. No closes without saving;
    // Yes saves, and a cancelled name dialog or a failed write keeps the
    // window open; Escape keeps it open as edited. True when the window may
    // close.
    bool queryClose();

    // The text colour button: the 16-colour picker at its current choice;
    // a confirmed colour's index goes into the text colour box.
    void browseText();
    // The font button: the font dialog preset from the font box (or the font
    // it last showed, for an empty box); the box then describes the dialog's
    // font, whether confirmed or cancelled.
    void browseFont();

private:
    bool askName();
    bool needsName() const;

    QString titleSuffix_;
    QString lastFont_;
};

}  // namespace colour
