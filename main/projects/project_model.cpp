/*
 * Holds the project's rows and, for each window, its legend states and item choices, besides the
 * shared change flags, variables and captions, and splits function lists into command name and
 * quoted parameters. Items are the rows isItem accepts; Choices[n - 1] is indexed by item and
 * LegendSettings[n - 1] is a comma-joined "Y"/"N" text in item order, so adding or removing an
 * item must update both. Windows are numbered from 1 throughout. FillVariables replaces "%NAME%"
 * placeholders from a choices text.
 */
#include "projects/project_model.h"

#include "core/command_names.h"
#include "core/error_reporter.h"
#include "core/shown_name.h"
#include "core/text_fallback.h"
#include "core/tokenizer.h"

#include <QChar>

#include <algorithm>
#include <stdexcept>

bool ProjectChanged = false;
bool ProjectReady = false;
QList<ProjectVariable> ProjectVariables;
QStringList ItemCaptions;

namespace {

constexpr qint16 kTextPlaceholder = 9157;  // "The placeholder %1 occurs more often than its substitution ..."

const QString kComma = QStringLiteral(",");
const QString kEquals = QStringLiteral("=");
const QChar kQuote = u'"';

// Replaces every occurrence of `placeholder` in `text` by `parts` in turn
// (one part: every occurrence takes it); the search resumes behind the
// inserted text. False when an occurrence finds no part left.
bool replaceOccurrences(QString &text, const QString &placeholder, const QStringList &parts) {
    // The search resumes behind the inserted part, so a part holding the placeholder is not
    // replaced again. "%A% %A%" with parts {x, y} gives "x y"; with {x} it gives "x x"; a third
    // occurrence with {x, y} gives false.
    qsizetype from = 0;
    int used = 0;
    for (;;) {
        const qsizetype at = text.indexOf(placeholder, from);
        if (at < 0) return true;
        // A single part is reused for every occurrence.
        if (parts.size() > 1 && used >= parts.size()) return false;
        const QString part = parts.size() == 1 ? parts.front() : parts[used];
        ++used;
        // On a false return the occurrences before the failing one are already replaced in `text`.
        text.replace(at, placeholder.size(), part);
        from = at + part.size();
    }
}

}  // namespace

bool ParseFunctionAndParameters(QString &list, QString &name, QString &params) {
    try {
        if (list.isEmpty()) return false;
        name = ParseString(list, kComma).trimmed();
        if (name.isEmpty()) return false;
        // The quotes are searched in the text left after the name and its comma were removed.
        const qsizetype q1 = list.indexOf(kQuote);
        const qsizetype q2 = q1 < 0 ? -1 : list.indexOf(kQuote, q1 + 1);
        // Positions counted from 1, 0 for none, as the rules are written.
        const qsizetype p1 = q1 + 1;
        const qsizetype p2 = q2 + 1;
        const qsizetype c = list.indexOf(kComma, p2) + 1;
        // p2 > p1 only when both quotes were found; otherwise params keeps what the caller passed.
        if (p2 > p1) params = list.mid(p1, p2 - p1 - 1);
        if (c > p2)
            list = list.mid(c);
        else
            list.clear();
        return true;
    } catch (const std::exception &e) {
        ErrorMessage(QString::fromUtf8(e.what()), QStringLiteral("FormProject.ParseFunctionAndParameters"));
        return false;
    }
}

QString ItemParameterFields(const QString &params) {
    // Blanks around each field go: "a , b" gives "a,b".
    QStringList fields = params.split(u',');
    for (QString &field : fields) field = field.trimmed();
    return fields.join(u',');
}

bool FillVariables(const QString &choices, QString &parameters) {
    QString rest = choices;
    while (!rest.isEmpty()) {
        // Each entry reads NAME=value=substitution; "IMG=x=a.img*b.img" puts a.img and b.img in
        // turn into "%IMG%".
        QString entry = ParseString(rest, kComma);
        const QString name = ParseString(entry, kEquals).trimmed();
        ParseString(entry, kEquals);  // the value chosen
        const QString substitution = entry.trimmed();
        // The first entry without a name or substitution ends the work as a success; later entries
        // stay unapplied.
        if (name.isEmpty() || substitution.isEmpty()) return true;
        QStringList parts = substitution.split(u'*');
        for (QString &part : parts) part = part.trimmed();
        const QString placeholder = u'%' + name + u'%';
        if (!replaceOccurrences(parameters, placeholder, parts)) {
            ErrorMessage(
                GetTextOr(kTextPlaceholder, "The placeholder %1 occurs more often than its substitution has parts")
                    .arg(ShownName(placeholder)),
                QStringLiteral("FormProject.FillVariables"));
            return false;
        }
    }
    return true;
}

QString ProjectLegendTitle(const QString &caption, const QString &choices) {
    QString title = caption;
    QString rest = choices;
    // Only entries with "=" after their first character are added, without their substitution:
    // caption "Map" with "IMG=x=a.img" gives "Map,IMG=x".
    while (rest.indexOf(u'=') >= 1) {
        const QString entry = ParseString(rest, kComma).trimmed();
        const qsizetype first = entry.indexOf(u'=');
        if (first < 1) continue;
        const qsizetype second = entry.indexOf(u'=', first + 1);
        title += kComma + (second < 0 ? entry : entry.left(second));
    }
    return title;
}

bool HoldsPlaceholder(const QString &functionList) {
    // Two '%' signs are needed; a single one is no placeholder.
    const qsizetype first = functionList.indexOf(u'%');
    return first >= 0 && functionList.indexOf(u'%', first + 1) > first;
}

// ---------------------------------------------------------------------------
// ProjectModel

void ProjectModel::Clear() {
    Rows.clear();
    // The number of windows is kept; only their contents are emptied.
    for (QString &states : LegendSettings) states.clear();
    for (QStringList &choices : Choices) choices.clear();
}

int ProjectModel::ItemCount() const {
    return static_cast<int>(std::count_if(Rows.cbegin(), Rows.cend(), [](const ProjectRow &r) { return r.isItem(); }));
}

int ProjectModel::RowOfItem(int index) const {
    int item = -1;
    // Counts items only; a negative index or one past the last item throws std::out_of_range.
    for (qsizetype row = 0; row < Rows.size(); ++row)
        if (Rows[row].isItem() && ++item == index) return static_cast<int>(row);
    throw std::out_of_range("no project item " + std::to_string(index));
}

const ProjectRow &ProjectModel::Item(int index) const { return Rows[RowOfItem(index)]; }
ProjectRow &ProjectModel::Item(int index) { return Rows[RowOfItem(index)]; }

void ProjectModel::SetWindowCount(int count) {
    // A negative count acts as 0; shrinking drops the highest windows, and choice lists are
    // padded, never cut, to the item count.
    count = std::max(count, 0);
    while (LegendSettings.size() > count) LegendSettings.removeLast();
    while (Choices.size() > count) Choices.removeLast();
    while (LegendSettings.size() < count) LegendSettings.append(QString());
    while (Choices.size() < count) Choices.append(QStringList());
    for (QStringList &choices : Choices)
        while (choices.size() < ItemCount()) choices.append(QString());
}

std::optional<RowKind> ProjectModel::ProjectAdd(const QString &descriptor, const QString &functionList) {
    ProjectRow row;
    row.Descriptor = descriptor.trimmed();
    QString rest = functionList;
    QString name;
    QString params;
    if (!ParseFunctionAndParameters(rest, name, params)) return std::nullopt;
    QString english = TranslateFunctionNameFromAnyLanguage(name);
    // A name whose translation differs only in letter case keeps its own case.
    if (english.compare(name, Qt::CaseInsensitive) == 0) english = name;
    row.HeadingText = english;
    // Function lists are kept with English names: a first name in another
    // language is replaced, the rest stays as it stands. An English name
    // keeps its own letter case (the command table's, which the parameter
    // split matches exactly).
    if (english.compare(name, Qt::CaseInsensitive) == 0) {
        row.FunctionList = functionList;
    } else {
        row.FunctionList = english + QStringLiteral(", ") + kQuote + params + kQuote;
        while (rest.startsWith(u' ')) rest.remove(0, 1);
        if (!rest.isEmpty()) row.FunctionList += QStringLiteral(", ") + rest;
    }
    // Descriptors are matched with their exact letter case.
    if (row.Descriptor == QLatin1String("Junk"))
        row.kind = RowKind::Junk;
    else if (row.Descriptor == QLatin1String("Blank"))
        row.kind = RowKind::Blank;
    else if (row.Descriptor == QLatin1String("Title"))
        row.kind = RowKind::Title;
    Rows.append(row);
    // Rows that are no items get no choice slot, keeping Choices indexed by item; legend states
    // are not extended here.
    if (row.isItem())
        for (QStringList &choices : Choices) choices.append(QString());
    return row.kind;
}

void ProjectModel::RemoveItem(int index) {
    // RowOfItem throws for a bad index before anything is removed.
    Rows.removeAt(RowOfItem(index));
    for (QStringList &choices : Choices)
        if (index < choices.size()) choices.removeAt(index);
    LegendSettingsRemove(index);
}

QString ProjectModel::Choice(int n, int index) const {
    if (n < 1 || n > Choices.size()) return {};
    // value gives the empty text for an item past the end of the list.
    return Choices[n - 1].value(index);
}

void ProjectModel::SetChoice(int n, int index, const QString &text) {
    if (n < 1 || n > Choices.size() || index < 0) return;
    QStringList &choices = Choices[n - 1];
    while (choices.size() <= index) choices.append(QString());
    choices[index] = text;
}

void ProjectModel::LegendSettingsAdd() {
    // Adds one "N" per window for a newly added item.
    for (QString &states : LegendSettings) states += states.isEmpty() ? QStringLiteral("N") : QStringLiteral(",N");
}

void ProjectModel::LegendSettingsInit(int first, int last) {
    // Three items give "N,N,N".
    const QStringList all(ItemCount(), QStringLiteral("N"));
    for (int n = std::max(first, 1); n <= last && n <= LegendSettings.size(); ++n)
        LegendSettings[n - 1] = all.join(kComma);
}

void ProjectModel::LegendSettingsSave(int n, const std::vector<bool> &checked) {
    if (n < 1 || n > LegendSettings.size()) return;
    QStringList states;
    for (const bool on : checked) states.append(on ? QStringLiteral("Y") : QStringLiteral("N"));
    LegendSettings[n - 1] = states.join(kComma);
}

void ProjectModel::LegendSettingsLoad(int n, std::vector<bool> &checked) const {
    if (n < 1 || n > LegendSettings.size() || LegendSettings[n - 1].isEmpty()) return;
    const QStringList entries = LegendSettings[n - 1].split(u',');
    // A missing entry, or one beginning with neither Y nor N, leaves that box as it was.
    for (std::size_t k = 0; k < checked.size(); ++k) {
        const QString entry = entries.value(static_cast<qsizetype>(k)).trimmed();
        if (entry.startsWith(u'Y'))
            checked[k] = true;
        else if (entry.startsWith(u'N'))
            checked[k] = false;
    }
}

void ProjectModel::LegendSettingsRemove(int index) {
    for (QString &states : LegendSettings) {
        if (states.isEmpty()) continue;
        QStringList entries = states.split(u',');
        if (index >= 0 && index < entries.size()) entries.removeAt(index);
        states = entries.join(kComma);
    }
}

bool ProjectModel::ShownIn(int n, int index) const {
    if (n < 1 || n > LegendSettings.size()) return false;
    // The entry must be exactly "Y", with no blanks around it.
    return LegendSettings[n - 1].split(u',').value(index) == QLatin1String("Y");
}

void ProjectModel::RemoveWindow(int n) {
    if (n < 1 || n > LegendSettings.size()) return;
    LegendSettings.removeAt(n - 1);
    Choices.removeAt(n - 1);
}

// ---------------------------------------------------------------------------
// Grid

qint16 ClampGridSide(qint16 value) { return value < 1 || value > 36 ? qint16(1) : value; }

std::vector<ProjectCell> ProjectGridCells(int areaWidth, int areaHeight, int projectWidth, int across, int down,
                                          int count) {
    std::vector<ProjectCell> cells;
    across = std::max(across, 1);
    down = std::max(down, 1);
    // The cells share the area right of the project panel, with remainders dropped: width 1000,
    // panel 200, three across give cells 266 wide at 200, 466 and 732, the fourth starting a new
    // row at 200.
    const int width = std::max(areaWidth - projectWidth, 0) / across;
    const int height = std::max(areaHeight, 0) / down;
    int left = projectWidth;
    int top = 0;
    for (int k = 0; k < count; ++k) {
        cells.push_back({left, top, width, height});
        if ((k + 1) % across == 0) {
            left = projectWidth;
            top += height;
        } else {
            left += width;
        }
    }
    return cells;
}
