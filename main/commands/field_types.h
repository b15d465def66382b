// The 22 field types of the parameter dialog's rows and the checks that decide
// whether a row's text is good, how a bad text is coloured and what the OK
// button does with it. Pure functions: the dialog calls them, tests drive them
// without a window.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>

namespace veldra::commands {

enum OptionTypeCode : int {
    FileType = 0,
    StringType = 1,
    IntegerType = 2,
    RealType = 3,
    AnyFileType = 4,
    ExistFileType = 5,
    NoExistFileType = 6,
    NewFileType = 7,
    EGAtype = 8,
    FontType = 9,
    PointType = 10,
    LineType = 11,
    FillType = 12,
    CropType = 13,
    YesNoType = 14,
    MultiFileType = 15,
    ListFileType = 16,
    ColorTableType = 17,
    ColorSchemeType = 18,
    DataMinType = 19,
    DataMaxType = 20,
    ListType = 21,
};
constexpr int kOptionTypeCount = 22;

// True for the types whose row shows a browse button.
bool hasBrowse(OptionTypeCode type);
// True for the types whose row shows a drop-down list (YesNoType, ListType).
bool hasDropDown(OptionTypeCode type);

// Colour of a row's text after its check.
enum class FieldColour { Unchanged, Black, Red, Green, Magenta, Blue };
QColor fieldColourRgb(FieldColour colour);

// What a check needs beyond the text.
struct FieldCheckContext {
    // The existence test of file rows: true for the empty name, else true when a
    // file of that name exists (a name with wildcards when any file matches).
    std::function<bool(const QString &)> fileExistsOrEmpty;
    QString yesLetter = QStringLiteral("Y");  // text 8870 of the interface language
    QString noLetter = QStringLiteral("N");   // text 8871
    QStringList listItems;                    // the items of a ListType row
    // A row whose value may hold commas (a coordinate pair, a list of values).
    // Every other row holds one value, so a comma in it is refused: it would
    // shift every later value of the parameter text.
    bool multiValue = false;
    // A row that holds a coordinate pair "x,y" (two numbers, "." decimal
    // mark) or nothing.
    bool coordinatePair = false;
};

// True for the empty text (blanks only) and for "x,y" with two numbers.
bool isCoordinatePair(const QString &text);

// True when the text holds a batch variable reference: a "%" followed later
// by another "%". Such a text passes every check.
bool holdsBatchVariable(const QString &text);

// True when a comma in this row's text would be refused.
bool commaRefused(OptionTypeCode type, const QString &text, const FieldCheckContext &context);

// The message shown when a comma is typed into a row that holds one value,
// in the interface language.
QString commaRefusedMessage();

// True for the rows that name a file to create (NoExistFileType,
// NewFileType).
bool isOutputType(OptionTypeCode type);

// True when a row that names a file to create holds a wildcard ("*", "?"):
// a placeholder such as "*.img" left in it would otherwise become a file of
// that very name. Refused like a comma.
bool wildcardRefused(OptionTypeCode type, const QString &text);
// Its message, in the interface language.
QString wildcardRefusedMessage();

struct FieldCheck {
    bool ok = true;
    FieldColour colour = FieldColour::Unchanged;
};

// The check of one row's text by its field type. A YesNoType text must
// already be cut to its first character (yesNoCut).
FieldCheck checkField(OptionTypeCode type, const QString &text, const FieldCheckContext &context);

// A YesNoType text longer than one character is cut to its first character.
QString yesNoCut(const QString &text);

// What the OK button does with a visible row whose check failed.
struct OkAction {
    enum Kind {
        Pass,               // nothing more; the next row follows
        Browse,             // open the row's picker; the dialog stays open
        MessageThenBrowse,  // report `message`, then open the picker
        Message,            // report `message`; the dialog stays open
        AskOverwrite,       // ask text 8300; Yes goes on, No keeps the dialog open
        Refuse,             // report `literal`; the dialog stays open
    };
    Kind kind = Pass;
    int message = 0;  // string-table id of the message
    QString literal;  // a message that has no string-table id
};
OkAction okActionFor(OptionTypeCode type, const QString &text, const FieldCheckContext &context);

}  // namespace veldra::commands
