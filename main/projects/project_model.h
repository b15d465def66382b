// The project model: a reusable arrangement of up to 12 display windows.
//
// A project holds rows in panel order: items (a label and a function list
// of display commands), "Title" items shown as headings, and "Junk"
// headings and "Blank" rows that are only part of the panel. For every
// window it keeps which items are shown there (its states, "Y" or "N" per
// item joined by ",") and, per item, the variable-choice text that fills
// the item's placeholders in that window. The project variables are named
// lists of values that stand for placeholders ("%NAME%") in the items'
// parameter texts.
//
// A function list is one or more commands, each a command name, a comma
// and the command's whole parameter text inside one pair of double quotes,
// separated by commas. A variable-choice text is a list of entries
// " NAME=value=substitution" joined by ","; a substitution may hold parts
// separated by "*" for the first, second, ... occurrence of its placeholder.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <vector>

// The project has unsaved changes.
extern bool ProjectChanged;
// Commands announced on the project window's channel may be offered as new
// items (false while the project window loads, replays, changes its grid or
// closes a window).
extern bool ProjectReady;

struct ProjectVariable {
    QString Name;  // without "%"
    QStringList Values;
    QStringList Substitutions;  // Substitutions[k] stands for Values[k]
    qint16 Count() const { return static_cast<qint16>(Values.size()); }
};

// The project variables, shared with the variable chooser (entry 0 is
// variable 1). Emptied when the project window unloads.
extern QList<ProjectVariable> ProjectVariables;

// The hover captions of items 0 to 15 from a "[Captions]" section; empty
// when the file had none.
extern QStringList ItemCaptions;
inline constexpr int kItemCaptionCount = 16;

// Takes the first command off a function list: `name` gets the text before
// the first comma (trimmed) and `params` the text between the next pair of
// double quotes (unassigned when there is no such pair); the list keeps
// what follows the first comma after the closing quote (empty when there is
// none). False for an empty list or an empty name, nothing taken then.
bool ParseFunctionAndParameters(QString &list, QString &name, QString &params);

// A command's parameter text as a project hands it to a window: each field
// (the text between two commas) without the blanks around it, as a played
// line's or a request's values are read, so that " ramp.clr" after a comma
// names the file ramp.clr. The commas stay where they are.
QString ItemParameterFields(const QString &params);

// Puts the substitutions of a variable-choice text in place of their
// placeholders in `parameters`. An entry without a name or a substitution
// ends the work. A placeholder that occurs more often than its substitution
// has parts (when it has more than one) is reported under
// "FormProject.FillVariables": the occurrences replaced so far stay
// replaced, the later entries are not applied, and the result is false.
bool FillVariables(const QString &choices, QString &parameters);

// The legend title of a replayed item: its caption, then "," and
// "NAME=value" for every entry of its variable-choice text.
QString ProjectLegendTitle(const QString &caption, const QString &choices);

// True when a function list holds a "%" followed later by another "%".
bool HoldsPlaceholder(const QString &functionList);

enum class RowKind { Item, Title, Junk, Blank };

struct ProjectRow {
    RowKind kind = RowKind::Item;
    QString Descriptor;
    QString FunctionList;  // English command names
    // The first command's English name: the text a heading shows.
    QString HeadingText;
    bool isItem() const { return kind == RowKind::Item || kind == RowKind::Title; }
};

class ProjectModel {
public:
    // Rows in panel order, Junk and Blank rows included.
    QList<ProjectRow> Rows;
    // One states text per window (entry 0 is window 1); "" stores nothing.
    QStringList LegendSettings;
    // Per window, one variable-choice text per item.
    QList<QStringList> Choices;

    void Clear();

    // Items, counted from 0 in panel order, without Junk and Blank rows.
    int ItemCount() const;
    const ProjectRow &Item(int index) const;
    ProjectRow &Item(int index);
    // The row of item `index`.
    int RowOfItem(int index) const;

    // The number of windows whose states and choices are kept; new windows
    // get empty states and an empty choice per item, surplus ones go.
    int WindowCount() const { return static_cast<int>(LegendSettings.size()); }
    void SetWindowCount(int count);

    // Adds a row: the descriptor trimmed, the first command's name taken
    // into English (from any of the three languages). Nothing is added when
    // the first command cannot be taken off the list. An item gets an empty
    // choice in every window; its states are the caller's business
    // (LegendSettingsAdd). Gives the new row's kind.
    std::optional<RowKind> ProjectAdd(const QString &descriptor, const QString &functionList);
    // Removes item `index`: its row, its choices and its state in every
    // window.
    void RemoveItem(int index);

    // The variable-choice text of item `index` in window n (1-based).
    QString Choice(int n, int index) const;
    void SetChoice(int n, int index, const QString &text);

    // Per-window states, window numbers counted from 1.
    void LegendSettingsAdd();
    void LegendSettingsInit(int first, int last);
    void LegendSettingsSave(int n, const std::vector<bool> &checked);
    // Applies window n's states to `checked` (one entry per item): "Y..."
    // checks, "N..." clears, anything else (a missing entry) leaves it.
    void LegendSettingsLoad(int n, std::vector<bool> &checked) const;
    void LegendSettingsRemove(int index);
    // Whether item `index` is shown in window n ("Y" in exact letter case).
    bool ShownIn(int n, int index) const;

    // Window n leaves the project: the states and choices of the windows
    // after it move down one number.
    void RemoveWindow(int n);
};

// One window's grid cell, in pixels of the main window's client area.
struct ProjectCell {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The cells of `count` windows, `across` to a row, in the area right of the
// project window: each cell a whole division of the free width by `across`
// and of the height by `down`, numbered left to right and top to bottom.
std::vector<ProjectCell> ProjectGridCells(int areaWidth, int areaHeight, int projectWidth, int across, int down,
                                          int count);

// A windows-across or windows-down value outside 1 to 36 is taken as 1.
qint16 ClampGridSide(qint16 value);
inline constexpr int kMaxProjectWindows = 12;
