// Colour-table files and the class table they fill.
//
// A colour-table file is text: a header line of six column words separated
// by TABs, then one class per line (From, To, Red, Green, Blue, Legend).
// Every writer ends each line with CR LF; readers accept CR LF and LF.
// Readers cut the five leading fields with the colour-table field rule
// (ParseColourField): blanks, commas and "=" separate as well as TABs, runs
// of TABs or blanks act as one, and the legend is the trimmed rest of the
// line. Numbers always use "." as decimal mark.
//
// The class table (ClassTable) is the in-memory form: classes indexed from
// 1 with their class count NrOfCategories, filled from a file
// (LoadColorTable), cut back after drawing (ColorTableClear) and searched
// for the colour of a value (DataColorSelect). The main program, the
// engine and the display engine share this one unit.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One class of a colour table.
struct ColorTableEntry {
    float From = 0;
    float To = 0;
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
    std::string Legend;
};

// The class table: `entries[i - 1]` is class i. `NrOfCategories` is the
// class count, which may differ from the number of entries (a classified
// table has one closing entry more; a table cut back keeps one entry), so
// every reader bounds its loops by both.
struct ClassTable {
    std::vector<ColorTableEntry> entries;
    int16_t NrOfCategories = 0;
};

// Routine labels under which a host reports the failures below.
inline constexpr std::string_view kLoadColorTableRoutine = "FormSub.LoadColorTable";
inline constexpr std::string_view kDataColorSelectRoutine = "Legend.DataColorSelect";

// Column words of the header line that the engine's writers use.
inline constexpr std::array<std::string_view, 6> kEngineColourHeader = {"FROM", "TO", "RED", "GREEN", "BLUE", "LEGEND"};

// Cuts the next field off `rest`: the text loses the blanks at both ends,
// then every TAB at its start, and is cut at a NUL; the field ends before
// the earliest of the first TAB, the first blank, the first comma and the
// first "=", where one of these standing at the first character does not
// count (its later occurrences are not looked for), and `rest` becomes what
// follows that separator without its leading blanks. With no separator the
// field is the whole text and `rest` is emptied.
std::string ParseColourField(std::string &rest);

// Item count of a line as the display windows judge class lines: 1 plus
// one for every run of TABs, blanks, commas and "=" from the second
// character on (a separator at the second character always starts a run);
// 0 for an empty text. A line counting fewer than five is no class line.
int CountColourItems(std::string_view line);

// A class line cut into its five leading fields and its legend. Missing
// fields stay empty.
struct ColourTableLine {
    std::array<std::string, 5> fields;
    std::string legend;
};
ColourTableLine SplitColourTableLine(std::string_view line);

// The raw content of a colour-table file: its header line and its non-empty
// following lines, each as text (UTF-8; a line that is not valid UTF-8 is
// taken as Latin-1), without line ends.
struct ColourTableText {
    std::string header;
    std::vector<std::string> lines;
};

// Reads the file. False with `error` set when it cannot be opened or read,
// or holds not even a header line; `text` then holds what was read. Every
// `error` of this unit shows the control characters of a name or a field
// in it as escapes (common/shown_name.h): it is read as one line.
bool ReadColourTableFile(const std::string &path, ColourTableText &text, std::string &error);

// One class line as six texts written as they stand.
using ColourTableRow = std::array<std::string, 6>;

// The content of a colour-table file: the header words and the rows, TAB
// separated, every line ending in CR LF.
std::string ColourTableBytes(const std::array<std::string, 6> &header, const std::vector<ColourTableRow> &rows);

// Creates or overwrites the file with ColourTableBytes, whole or not at
// all (file_safety/output_file.h). False with `error` set on failure; the
// old file then stays as it was.
bool WriteColourTableFile(const std::string &path, const std::array<std::string, 6> &header,
                          const std::vector<ColourTableRow> &rows, std::string &error);

// Outcome of LoadColorTable: `loaded` is its Boolean result; a non-empty
// `error` must be reported under kLoadColorTableRoutine.
struct ColorTableLoad {
    bool loaded = false;
    std::string error;
};

// Reads a colour-table file into the class table. An empty path, a missing
// file and a file without class lines give false silently (the table is
// emptied by the last; NrOfCategories stays). Lines with fewer than five
// items are skipped. A number that does not convert or a colour outside
// 0..255 ends the read with an error: classes read before stay in the
// table and NrOfCategories keeps its value. On success NrOfCategories is
// the number of classes read.
ColorTableLoad LoadColorTable(ClassTable &table, const std::string &path);

// Cuts the table back to its first entry; NrOfCategories is left alone.
void ColorTableClear(ClassTable &table);

// Colour number (Red + 256 * Green + 65536 * Blue) of the class that holds
// the value, or -1 for a gap between classes. -9999 gives the colour of the
// last entry; values at or below From of class 1 give class 1; values at or
// above To of class n give class n, n being the smaller of NrOfCategories and
// the number of entries. An empty table gives 0 with `error` set (to be
// reported under kDataColorSelectRoutine).
int32_t DataColorSelect(const ClassTable &table, float value, std::string *error = nullptr);

// Red + 256 * Green + 65536 * Blue of an entry.
int32_t ColourNumber(const ColorTableEntry &entry);

}  // namespace engine
