/*
 * Decides, for each field type, whether a parameter-dialog row's text is accepted, which colour
 * marks it, and what the OK button does when it is not. checkField and okActionFor both run the
 * same refusals before switching on the type: a comma in a single-value row, and a wildcard in a
 * file to create. So a refused text gets the same verdict from both. A text that holds a batch
 * variable skips every type test in checkField, but okActionFor only spares it the coordinate-pair
 * test. File existence comes from the context's callback. Without one, only the empty name counts
 * as existing.
 */
#include "field_types.h"

#include "core/file_names.h"
#include "core/numbers.h"
#include "core/text_fallback.h"
#include "core/tokenizer.h"

namespace veldra::commands {

namespace {

constexpr qint16 kTextCommaRefused = 9084;     // "A comma is not allowed in this value: ..."
constexpr qint16 kTextWildcardRefused = 9085;  // "The name of a file to create may not hold the wildcards ..."

// A number without "." whose leading number lies in [low, high].
bool isNumber(const QString &text) {
    // Only the error code of textToDouble decides; the parsed value is thrown away.
    double value = 0;
    return textToDouble(text, value) == NumberError::None;
}

// Any "." fails even when the text parses, so "3.0" is no EGA colour. Then the leading number is
// range-tested: "12" passes [0, 15] and "16" does not.
bool wholeInRange(const QString &text, double low, double high) {
    if (!isNumber(text) || text.contains(QLatin1Char('.'))) return false;
    const double value = leadingNumber(text);
    return value >= low && value <= high;
}

}  // namespace

// Every type not listed gets a browse button, so a type added to the enum gets one unless it is
// added here.
bool hasBrowse(OptionTypeCode type) {
    switch (type) {
        case StringType:
        case IntegerType:
        case RealType:
        case YesNoType:
        case ListType:
            return false;
        default:
            return true;
    }
}

bool hasDropDown(OptionTypeCode type) { return type == YesNoType || type == ListType; }

// Black and Unchanged both give black; the final return also covers any value outside the enum.
QColor fieldColourRgb(FieldColour colour) {
    switch (colour) {
        case FieldColour::Red:
            return QColor(255, 0, 0);
        case FieldColour::Green:
            return QColor(0, 127, 0);
        case FieldColour::Magenta:
            return QColor(255, 0, 255);
        case FieldColour::Blue:
            return QColor(0, 0, 255);
        case FieldColour::Black:
        case FieldColour::Unchanged:
            break;
    }
    return QColor(0, 0, 0);
}

// The search starts at position 1 and any positive result counts as a pair; the second position it
// reports is not used.
bool holdsBatchVariable(const QString &text) {
    int second = 0;
    return FindPercentPair(text, 1, second) > 0;
}

bool isCoordinatePair(const QString &text) {
    // Blank-only text means "no pair". Otherwise there must be exactly one comma: "1,2,3" splits
    // into three parts and fails.
    if (text.trimmed().isEmpty()) return true;
    const QStringList parts = text.split(QLatin1Char(','));
    return parts.size() == 2 && isNumber(parts[0]) && isNumber(parts[1]);
}

bool commaRefused(OptionTypeCode type, const QString &text, const FieldCheckContext &context) {
    // Only MultiFileType rows and rows flagged multiValue or coordinatePair may carry commas.
    return !context.multiValue && !context.coordinatePair && type != MultiFileType && text.contains(QLatin1Char(','));
}

QString commaRefusedMessage() {
    return GetTextOr(kTextCommaRefused,
                     "A comma is not allowed in this value: values are separated by commas, so it would shift every "
                     "later value");
}

bool isOutputType(OptionTypeCode type) { return type == NoExistFileType || type == NewFileType; }

bool wildcardRefused(OptionTypeCode type, const QString &text) {
    return isOutputType(type) && !holdsBatchVariable(text) && HasWildcards(text);
}

QString wildcardRefusedMessage() {
    return GetTextOr(kTextWildcardRefused,
                     "The name of a file to create may not hold the wildcards \"*\" or \"?\": a file would be "
                     "created under that very name");
}

// "Yes" becomes "Y"; an empty or one-character text comes back unchanged.
QString yesNoCut(const QString &text) { return text.size() > 1 ? text.left(1) : text; }

FieldCheck checkField(OptionTypeCode type, const QString &text, const FieldCheckContext &context) {
    const auto good = FieldCheck{true, FieldColour::Black};
    auto bad = [](FieldColour colour) { return FieldCheck{false, colour}; };
    // The refusals come before the batch-variable pass, so "%a%,b" in a single-value row is still
    // refused.
    if (commaRefused(type, text, context)) {
        // A comma in a list row is blue, the same colour as an item not in its list; other rows
        // turn magenta.
        const bool listed = type == ListType;
        return bad(listed ? FieldColour::Blue : FieldColour::Magenta);
    }
    if (wildcardRefused(type, text)) return bad(FieldColour::Blue);
    if (holdsBatchVariable(text)) return good;
    if (context.coordinatePair && !isCoordinatePair(text)) return bad(FieldColour::Magenta);
    // Without a callback any non-empty name counts as missing, so every named FileType row turns
    // magenta.
    auto exists = [&](const QString &name) {
        return context.fileExistsOrEmpty ? context.fileExistsOrEmpty(name) : name.isEmpty();
    };
    switch (type) {
        case FileType:
            return exists(text) ? good : bad(FieldColour::Magenta);
        case StringType:
            return good;
        case IntegerType:
            // "12" is good; "12.0" and "abc" turn green.
            return isNumber(text) && !text.contains(QLatin1Char('.')) ? good : bad(FieldColour::Green);
        case RealType:
            return isNumber(text) ? good : bad(FieldColour::Magenta);
        case ExistFileType:
        case ListFileType:
            return exists(text) ? good : bad(FieldColour::Red);
        case NoExistFileType:
        case NewFileType:
            // The empty name counts as existing for the existence test; a new file
            // needs a name, so an empty row is bad too.
            return exists(text) ? bad(FieldColour::Blue) : good;
        case EGAtype:
            return wholeInRange(text, 0, 15) ? good : bad(FieldColour::Green);
        case FontType:
            return text.isEmpty() ? bad(FieldColour::Blue) : good;
        case PointType:
            return wholeInRange(text, 0, 7) ? good : bad(FieldColour::Green);
        case LineType:
            return wholeInRange(text, 0, 9) ? good : bad(FieldColour::Green);
        case FillType:
            return wholeInRange(text, 0, 7) ? good : bad(FieldColour::Green);
        case YesNoType: {
            const QString letter = yesNoCut(text).toUpper();
            // The cut text is upper-cased, but the context's letters are compared as they are
            // given.
            return !letter.isEmpty() && (letter == context.yesLetter || letter == context.noLetter)
                       ? good
                       : bad(FieldColour::Magenta);
        }
        case ListType:
            // Exact, case-sensitive match against the row's items.
            return context.listItems.contains(text) ? good : bad(FieldColour::Blue);
        case AnyFileType:
        case CropType:
        case MultiFileType:
        case ColorTableType:
        case ColorSchemeType:
        case DataMinType:
        case DataMaxType:
            // Accepted without recolouring the text.
            return FieldCheck{true, FieldColour::Unchanged};
    }
    // Reached only for a value outside the enum.
    return good;
}

namespace {
// Builds an action with no literal; message 0 for kinds that report nothing.
OkAction act(OkAction::Kind kind, int message = 0) {
    OkAction action;
    action.kind = kind;
    action.message = message;
    return action;
}
}  // namespace

OkAction okActionFor(OptionTypeCode type, const QString &text, const FieldCheckContext &context) {
    // Checked before the refusals and, unlike in checkField, skipped for batch variables. It
    // reports id 8623, the same id RealType rows get.
    if (context.coordinatePair && !holdsBatchVariable(text) && !isCoordinatePair(text))
        return act(OkAction::Message, 8623);
    if (commaRefused(type, text, context)) {
        OkAction action = act(OkAction::Refuse);
        action.literal = commaRefusedMessage();
        return action;
    }
    if (wildcardRefused(type, text)) {
        OkAction action = act(OkAction::Refuse);
        action.literal = wildcardRefusedMessage();
        return action;
    }
    // The kind depends only on the type and on whether the text is empty, not on why the check
    // failed: an IntegerType row always yields Message with 8624.
    switch (type) {
        case ExistFileType:
        case ListFileType:
            return act(OkAction::Browse);
        case EGAtype:
            return act(OkAction::MessageThenBrowse, 8621);
        case FileType:
            return act(OkAction::MessageThenBrowse, 8622);
        case NewFileType:
            // An empty row names no file at all: the file dialog asks for one
            // instead of a message about an existing file.
            if (text.isEmpty()) return act(OkAction::Browse);
            return act(OkAction::MessageThenBrowse, 8628);
        case RealType:
            return act(OkAction::Message, 8623);
        case IntegerType:
            return act(OkAction::Message, 8624);
        case LineType:
            return act(OkAction::Message, 8625);
        case FillType:
            return act(OkAction::Message, 8626);
        case PointType:
            return act(OkAction::Message, 8627);
        case FontType:
            return act(OkAction::Message, 8629);
        case NoExistFileType:
            // For a row whose check failed, a non-empty name is one that exists, hence the
            // overwrite question.
            if (text.isEmpty()) return act(OkAction::Browse);
            return act(OkAction::AskOverwrite);
        default:
            // StringType, YesNoType, ListType and the unchecked types add nothing to the row
            // check.
            return act(OkAction::Pass);
    }
}

}  // namespace veldra::commands
