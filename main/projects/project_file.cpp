/*
 * Reads and writes project files. ProjectReadLines clears the model, then runs one reader per
 * section, each finding its own header and reading until the next bracketed line: the rows first,
 * since they fix the item count that captions and settings rely on, and the settings last, after
 * every window's legend states have been reset to "N". The rows go into the model; variables and
 * captions go into the shared ProjectVariables and ItemCaptions. ProjectLines builds the text
 * again, and ProjectSave writes it whole.
 */
#include "projects/project_file.h"

#include "commands/command_call.h"
#include "commands/current_command.h"
#include "commands/field_types.h"
#include "commands/option_sets.h"
#include "core/error_reporter.h"
#include "core/file_names.h"
#include "core/language.h"
#include "core/numbers.h"
#include "core/reason_text.h"
#include "core/shown_name.h"
#include "core/text_fallback.h"
#include "core/text_file.h"
#include "core/tokenizer.h"
#include "core/whole_file.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <stdexcept>

namespace {

constexpr qint16 kTextCaptionNumber = 9158;  // "Caption number %1 is outside 0 to 15"

constexpr qint16 kTextNoParameters = 8640;     // "Required section [Parameters] not found in project file"
constexpr qint16 kTextProjectNotSaved = 8482;  // "Unable to save the project %1 in the folder %2"

const QString kComma = QStringLiteral(",");
const QString kCrLf = QStringLiteral("\r\n");

// Only spaces are removed; a leading tab stays.
QString withoutLeadingBlanks(const QString &text) {
    qsizetype k = 0;
    while (k < text.size() && text[k] == u' ') ++k;
    return text.mid(k);
}

// A line that may hold a row, a value or a setting: not empty, no section
// header or comment, and a comma after its first character.
bool isDataLine(const QString &line) {
    // A comma at the very start fails the test, so ",x" is no data line.
    return !line.isEmpty() && !line.startsWith(u'[') && !line.startsWith(u';') && line.indexOf(u',') >= 1;
}

// The index of the line after `header` (matched whole, ignoring letter
// case), or -1 when the header is absent or stands on the last line.
qsizetype findHeader(const QStringList &lines, const QString &header) {
    // The first match wins; a header on the last line gives -1 just as a missing one does.
    for (qsizetype k = 0; k < lines.size(); ++k)
        if (lines[k].compare(header, Qt::CaseInsensitive) == 0) return k + 1 < lines.size() ? k + 1 : -1;
    return -1;
}

int roundedLeadingNumber(const QString &text) { return static_cast<int>(roundHalfEven(leadingNumber(text))); }

bool readParameters(const QStringList &lines, ProjectModel &model) {
    qsizetype k = findHeader(lines, QStringLiteral("[Parameters]"));
    // Only a missing [Parameters] section fails the read; the other sections are optional.
    if (k < 0) {
        ErrorMessage(GetText(kTextNoParameters));
        return false;
    }
    // The rows end at the next line opening with "[", whatever section it starts.
    for (; k < lines.size() && !lines[k].startsWith(u'['); ++k) {
        if (!isDataLine(lines[k])) continue;
        // The descriptor is the text before the first comma; the function list keeps its own
        // commas and loses only its leading blanks.
        QString rest = lines[k].trimmed();
        const QString descriptor = ParseString(rest, kComma).trimmed();
        model.ProjectAdd(descriptor, withoutLeadingBlanks(rest));
    }
    return true;
}

void readVariables(const QStringList &lines) {
    qsizetype k = findHeader(lines, QStringLiteral("[Variables]"));
    if (k < 0) return;
    // The list is cleared only when the section exists, so a file without one leaves the variables
    // loaded before.
    ProjectVariables.clear();
    for (; k < lines.size(); ++k) {
        const QString &line = lines[k];
        // Unlike findHeader, these headers are matched with their exact letter case; any other
        // bracketed line opens a new variable.
        if (line == QLatin1String("[Settings]") || line == QLatin1String("[Captions]") ||
            line == QLatin1String("[Parameters]"))
            break;
        if (line.startsWith(u'[')) {
            ProjectVariable variable;
            // The first and last characters are dropped as the brackets: "[IMG]" gives "IMG".
            variable.Name = line.mid(1, line.size() - 2);
            ProjectVariables.append(variable);
            continue;
        }
        // Value lines before any "[NAME]" are skipped. isDataLine ensures a comma, so there are at
        // least two fields; text after a second comma is dropped: "a,b,c" gives value "a",
        // substitution "b".
        if (!isDataLine(line) || ProjectVariables.isEmpty()) continue;
        const QStringList fields = line.split(u',');
        ProjectVariables.last().Values.append(fields[0].trimmed());
        ProjectVariables.last().Substitutions.append(fields[1].trimmed());
    }
}

void readCaptions(const QStringList &lines) {
    qsizetype k = findHeader(lines, QStringLiteral("[Captions]"));
    if (k < 0) return;
    while (ItemCaptions.size() < kItemCaptionCount) ItemCaptions.append(QString());
    for (; k < lines.size() && !lines[k].startsWith(u'['); ++k) {
        if (lines[k].isEmpty()) continue;
        const qsizetype comma = lines[k].indexOf(u',');
        // A line without a comma is a bare number and empties that caption.
        const int index = roundedLeadingNumber(comma < 0 ? lines[k] : lines[k].left(comma));
        // The first number out of range ends the section; the captions read before it stay set.
        if (index < 0 || index >= kItemCaptionCount) {
            ErrorMessage(GetTextOr(kTextCaptionNumber, "Caption number %1 is outside 0 to 15").arg(index),
                         QStringLiteral("FormProject.ProjectReadCaptions"));
            return;
        }
        ItemCaptions[index] = comma < 0 ? QString() : withoutLeadingBlanks(lines[k].mid(comma + 1));
    }
}

void readSettings(const QStringList &lines, ProjectModel &model) {
    qsizetype k = findHeader(lines, QStringLiteral("[Settings]"));
    if (k < 0) return;
    // The item count comes from the rows that readParameters added.
    const int items = model.ItemCount();
    while (k < lines.size()) {
        const QString &line = lines[k];
        if (line == QLatin1String("[Parameters]") || line == QLatin1String("[Variables]") ||
            line == QLatin1String("[Captions]"))
            return;
        ++k;
        // k is already past the line, so skipping a non-window line moves on.
        if (!line.startsWith(QLatin1String("[Window"))) continue;
        // The text between "[Window" and the closing bracket: "[Window12]" gives mid(7, 2), which
        // is "12".
        const int n = roundedLeadingNumber(line.mid(7, line.size() - 8));
        // A window number outside the model's count ends the whole section; later windows keep
        // their "N" states.
        if (n < 1 || n > model.WindowCount()) return;
        QString states;
        // One line per item; a line that is no data line uses up that item's turn, and no state or
        // choice is set for it.
        for (int item = 0; item < items && k < lines.size(); ++item, ++k) {
            if (!isDataLine(lines[k])) continue;
            QString rest = lines[k];
            ParseString(rest, kComma);  // the descriptor
            // The second field is the Y or N state and what follows is the choice: "Image1, Y,
            // a=1" gives state "Y" and choice "a=1".
            states += ParseString(rest, kComma).trimmed();
            if (item < items - 1) states += kComma;
            model.SetChoice(n, item, withoutLeadingBlanks(rest));
        }
        model.LegendSettings[n - 1] = states;
    }
}

// Whether a row's field names one file.
bool namesAFile(const veldra::commands::OptionRowDef &row) {
    using namespace veldra::commands;
    // A row with paired keys or several values holds more than one name, so it is left alone.
    if (row.pairKeys[0] != nullptr || row.multiValue) return false;
    switch (row.type) {
        case FileType:
        case AnyFileType:
        case ExistFileType:
        case NoExistFileType:
        case NewFileType:
        case ListFileType:
            return true;
        default:
            return false;
    }
}

// The field, its blanks kept, with a relative name made absolute.
QString absoluteField(const QString &field, const QString &folder) {
    const QString name = field.trimmed();
    // A second character ':' marks a drive name such as "C:x".
    const bool drive = name.size() >= 2 && name[1] == u':';
    if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'\\') || drive || HasWildcards(name) ||
        veldra::commands::holdsBatchVariable(name))
        return field;
    // The trimmed name is found inside the field so that its blanks are put back: " a.img "
    // against "/d" gives " /d/a.img ".
    const qsizetype at = field.indexOf(name);
    return field.left(at) + QDir(folder).filePath(name) + field.mid(at + name.size());
}

// A command's parameter text with its relative file names made absolute,
// its fields counted as the window that replays it counts them.
QString absoluteParameters(const QString &name, const QString &parameters, const QString &folder) {
    // Commands without a known record, or whose record has no option set, keep their text as it
    // is.
    const CommandRecord *record = CommandCallOf(name, parameters).record;
    if (record == nullptr || record->fields == nullptr) return parameters;
    const veldra::commands::OptionSetDef &set = *record->fields;
    // fieldOfRow counts fields from 1, hence the - 1; a row whose field lies past the text's last
    // field is skipped.
    QStringList fields = parameters.split(u',');
    for (std::size_t row = 0; row < set.rows.size(); ++row) {
        const qsizetype field = veldra::commands::fieldOfRow(set, row) - 1;
        if (namesAFile(set.rows[row]) && field < fields.size()) fields[field] = absoluteField(fields[field], folder);
    }
    return fields.join(u',');
}

}  // namespace

QString AbsoluteFileNames(const QString &functionList, const QString &folder) {
    // Each command's parameter text is the text between the next pair of
    // quotes; it is changed in place, so that the rest of the list stays as
    // it is written.
    QString list = functionList;
    // result holds the output up to `copied`; copied is set to each closing quote, so that quote
    // is copied with the next stretch.
    QString result;
    qsizetype copied = 0;
    qsizetype from = 0;
    // `list` shrinks as each command is parsed off, while quotes are searched in the unchanged
    // functionList from `from`; the parsed parameters must equal the quoted text found, else the
    // list comes back unchanged.
    while (!list.isEmpty()) {
        const qsizetype open = functionList.indexOf(u'"', from);
        const qsizetype close = open < 0 ? -1 : functionList.indexOf(u'"', open + 1);
        QString name;
        QString parameters;
        if (close < 0 || !ParseFunctionAndParameters(list, name, parameters) ||
            functionList.mid(open + 1, close - open - 1) != parameters)
            return functionList;
        result += functionList.mid(copied, open + 1 - copied) + absoluteParameters(name, parameters, folder);
        copied = close;
        from = close + 1;
    }
    // Appends everything from the last closing quote to the end.
    return result + functionList.mid(copied);
}

bool ProjectReadLines(const QStringList &lines, ProjectModel &model) {
    // Cleared first, so a failed read also leaves the project unchanged-flagged.
    ProjectChanged = false;
    model.Clear();
    // Run before and after the rows are read with the model's own window count, so every window's
    // choice list is padded to one entry per item.
    model.SetWindowCount(model.WindowCount());
    if (!readParameters(lines, model)) return false;
    model.SetWindowCount(model.WindowCount());
    readVariables(lines);
    readCaptions(lines);
    // Every window starts with all items at "N"; [Settings] then overrides the windows it names.
    model.LegendSettingsInit(1, model.WindowCount());
    readSettings(lines, model);
    return true;
}

bool ProjectFileCheck(const QString &path) {
    QStringList lines;
    if (!FileReadCommandLines(path, lines)) return false;
    if (findHeader(lines, QStringLiteral("[Parameters]")) >= 0) return true;
    ErrorMessage(GetText(kTextNoParameters));
    return false;
}

bool ProjectRead(const QString &path, ProjectModel &model) {
    QStringList lines;
    if (!FileReadCommandLines(path, lines)) {
        // The model is emptied even when the file cannot be read.
        ProjectChanged = false;
        model.Clear();
        return false;
    }
    return ProjectReadLines(lines, model);
}

QStringList ProjectLines(const ProjectModel &model, bool withSettings, const QString &namesFrom) {
    QStringList lines{QStringLiteral("[Parameters]")};
    // namesFrom only touches item rows; other rows are written as stored.
    for (const ProjectRow &row : model.Rows)
        lines.append(
            row.Descriptor + kComma +
            (namesFrom.isEmpty() || !row.isItem() ? row.FunctionList : AbsoluteFileNames(row.FunctionList, namesFrom)));
    lines.append(QString());
    lines.append(QStringLiteral("[Variables]"));
    for (qsizetype v = 0; v < ProjectVariables.size(); ++v) {
        // A blank line separates variables, with none before the first.
        if (v > 0) lines.append(QString());
        const ProjectVariable &variable = ProjectVariables[v];
        lines.append(u'[' + variable.Name + u']');
        for (qsizetype k = 0; k < variable.Values.size(); ++k)
            lines.append(variable.Values[k] + kComma + variable.Substitutions.value(k));
    }
    if (withSettings) {
        lines.append(QString());
        lines.append(QStringLiteral("[Settings]"));
        for (int n = 1; n <= model.WindowCount(); ++n) {
            lines.append(QStringLiteral("[Window") + QString::number(n) + u']');
            for (int item = 0; item < model.ItemCount(); ++item)
                lines.append(model.Item(item).Descriptor +
                             (model.ShownIn(n, item) ? QStringLiteral(", Y, ") : QStringLiteral(", N, ")) +
                             model.Choice(n, item));
        }
    }
    bool captions = false;
    // The section is written only when some caption is set; each is written with its own index, so
    // gaps between set captions survive a reread.
    for (const QString &caption : ItemCaptions) captions = captions || !caption.isEmpty();
    if (captions) {
        lines.append(QString());
        lines.append(QStringLiteral("[Captions]"));
        for (qsizetype k = 0; k < ItemCaptions.size(); ++k)
            if (!ItemCaptions[k].isEmpty()) lines.append(QString::number(k) + kComma + ItemCaptions[k]);
    }
    return lines;
}

bool ProjectSave(const QString &path, const ProjectModel &model, bool withSettings) {
    try {
        // Relative names are read against the current folder now, and
        // against the project's folder when it is opened again.
        const QString current = QDir::currentPath();
        // Canonical paths, so links or ".." in either name still count as the same folder.
        const bool elsewhere = QFileInfo(path).absoluteDir().canonicalPath() != QDir(current).canonicalPath();
        QByteArray bytes;
        // Each line is converted to UTF-8 and ended by CR LF.
        for (const QString &line : ProjectLines(model, withSettings, elsewhere ? current : QString()))
            bytes += (line + kCrLf).toUtf8();
        QString error;
        if (!SaveFileWhole(path, bytes, &error)) {
            // The file and its folder are named: a reason such as "Is a
            // directory" says nothing without them. A name that ends in a
            // slash is named whole, slash and all, in the folder that holds
            // it.
            qsizetype end = path.size();
            while (end > 1 && path.at(end - 1) == u'/') --end;
            // For "/srv/x/" the slash is stripped to find "/srv/x", so the name is "x/" and the
            // folder "/srv".
            const QFileInfo file(path.left(end));
            const QString name = file.fileName() + path.mid(end);
            ErrorMessage(WithReason(GetTextOr(kTextProjectNotSaved, "Unable to save the project %1 in the folder %2")
                                        .arg(ShownName(name), ShownName(file.absolutePath())),
                                    error),
                         QStringLiteral("FormProject.ProjectSave"));
            return false;
        }
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormProject.ProjectSave"));
        return false;
    }
    // Reached only on success; both failure paths return before the current command changes.
    CurrentFunction = QStringLiteral("File Save");
    CurrentParameters.clear();
    ProjectChanged = false;
    return true;
}
