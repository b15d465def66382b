#include "display/mvd_dll.h"

#include "display/class_table.h"
#include "display/mvd5_calls.h"
#include "display/palette16.h"
#include "display/picture_box.h"

#include "core/data_table.h"
#include "core/error_reporter.h"
#include "core/file_names.h"
#include "core/language.h"
#include "core/numbers.h"
#include "core/parameters.h"
#include "core/shown_name.h"
#include "core/status_panels.h"
#include "core/text_fallback.h"
#include "core/text_file.h"
#include "core/worded_forms.h"
#include "file_safety/file_set.h"
#include "vector/vector_formats.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

float DataValueInterval = 1;
float DataValueMax = 0;
float DataValueMin = 0;
bool DataValueMissing = false;
QString SelectedFeatures;
qint16 WindowCurrent = -1;
QStringList DataNames;
QList<float> DataValues;

namespace {

constexpr qint16 kTextNoMapFile = 9121;  // "%1 map file does not exist"

// The display library's messages that a user's files or choices may bring
// about, in the interface language; the others (a fault of the program's)
// stay as the library words them.
constexpr WordedForm kLibraryMessages[] = {
    {"Image file not specified", 8720},
    {"Color table not specified", 8721},
    {"Map file not specified", 9173},
    {"Images are not the same size.", 9174},
    {"The map extent has no size", 9175},
    {"The picture is too small for the margins and the legend", 9176},
    {"The bitmap's georeference has no size", 9177},
    {"The window shows no image", 9178},
    {"Unknown map type %1", 9179},
    {"Line %1 of %2 does not hold %3 whole numbers from 0 to 255", 9180},
    {"Palette %1 has no colour %2 (class %3)", 9181},
};

constexpr qint16 kTextImageNotSpecified = 8720;
constexpr qint16 kTextColorTableNotSpecified = 8721;
constexpr qint16 kTextImageMissing = 8722;
constexpr qint16 kTextColorTableMissing = 8723;
constexpr qint16 kTextNoFieldNames = 8200;
constexpr qint16 kTextFieldNotFound = 8727;
constexpr qint16 kTextInFile = 8728;
constexpr qint16 kTextNoData = 8729;
constexpr qint16 kTextAllMissing = 8731;

constexpr int32_t kMarkRed = 255;  // red + 256 * green + 65536 * blue
constexpr int32_t kUnmark = -1;
constexpr size_t kFeatureListSize = 80;

qint32 failures = 0;

// Every failure the bridge reports is counted (DisplayFailures).
void fail(const QString &message, const std::optional<QString> &routine = std::nullopt) {
    ++failures;
    ErrorMessage(message, routine);
}

// Counts a failure that the engine flagged in its last call; the report is
// left to whoever reads the flag.
void noteEngineOutcome() {
    if (MVD5(mvdErrorOK)() == 0) ++failures;
}

std::runtime_error runtimeError(NumberError error) { return std::runtime_error(numberErrorText(error).toStdString()); }

// The image window as the engine takes it.
struct ImageWindow {
    qint16 y1 = 0, x1 = 0, y2 = 0, x2 = 0;
};

// Each text read as a number (its leading number) and rounded to 16 bits.
ImageWindow readImageWindow() {
    ImageWindow w;
    const std::array<std::pair<const QString *, qint16 *>, 4> fields = {
        {{&ImgY1, &w.y1}, {&ImgX1, &w.x1}, {&ImgY2, &w.y2}, {&ImgX2, &w.x2}}};
    for (const auto &[text, value] : fields)
        if (const NumberError e = roundToInteger16(leadingNumber(*text), *value); e != NumberError::None)
            throw runtimeError(e);
    return w;
}

// Each text converted as a whole number: a text that is no number fails.
ImageWindow readImageWindowStrict() {
    ImageWindow w;
    const std::array<std::pair<const QString *, qint16 *>, 4> fields = {
        {{&ImgY1, &w.y1}, {&ImgX1, &w.x1}, {&ImgY2, &w.y2}, {&ImgX2, &w.x2}}};
    for (const auto &[text, value] : fields)
        if (const NumberError e = textToInteger16(*text, *value); e != NumberError::None) throw runtimeError(e);
    return w;
}

void writeImageWindow(const ImageWindow &w) {
    ImgX1 = QString::number(w.x1);
    ImgY1 = QString::number(w.y1);
    ImgX2 = QString::number(w.x2);
    ImgY2 = QString::number(w.y2);
}

QByteArray pathArgument(const QString &path) { return LibraryBytes(LocalPath(path)); }

void report(const std::exception &e, const char *routine) {
    fail(QString::fromUtf8(e.what()), QString::fromLatin1(routine));
}

// How many drawings into the engine's selected window let events run now.
int enginesHeld = 0;

// The engine's selected window is the one a drawing that lets events run
// draws into, for as long as this lives (EngineWindowHeld).
class HeldEngineWindow {
public:
    HeldEngineWindow() { ++enginesHeld; }
    ~HeldEngineWindow() { --enginesHeld; }
    HeldEngineWindow(const HeldEngineWindow &) = delete;
    HeldEngineWindow &operator=(const HeldEngineWindow &) = delete;
};

// The picture held while an engine call that lets events run draws into it
// (the rule in mvd_dll.h): disabled, its surfaces kept where the engine
// draws, and the engine's window held, for as long as this lives.
class HeldPicture {
public:
    explicit HeldPicture(PictureBox &picture) : picture_(picture) {
        picture_.setEnabled(false);
        picture_.HoldSurfaces();
    }
    ~HeldPicture() {
        picture_.ReleaseSurfaces();
        picture_.setEnabled(true);
        picture_.update();
    }
    HeldPicture(const HeldPicture &) = delete;
    HeldPicture &operator=(const HeldPicture &) = delete;

private:
    PictureBox &picture_;
    HeldEngineWindow engine_;
};

qint16 truncatedCoordinate(float value) {
    const double down = std::floor(double(value));
    if (!(down >= std::numeric_limits<qint16>::min() && down <= std::numeric_limits<qint16>::max()))
        throw runtimeError(NumberError::Overflow);
    return static_cast<qint16>(down);
}

}  // namespace

qint32 DisplayFailures() { return failures; }

bool EngineWindowHeld() { return enginesHeld > 0; }

void NoteDisplayFailure() { ++failures; }

void RefreshStatusBar() {
    if (statusBarRefresher) statusBarRefresher();
}

void ImgLoad(PictureBox &picture, qint16 legendWidth) {
    const char *routine = "mvd_dll.ImgLoad";
    try {
        const QString label = QString::fromLatin1(routine);
        if (ImgName.isEmpty()) return fail(GetText(kTextImageNotSpecified), label);
        if (ClrName.isEmpty()) return fail(GetText(kTextColorTableNotSpecified), label);
        if (!FileExistsOrEmpty(ImgName))
            return fail(MissingFileMessage(ImgName, ShownName(ImgName) + GetText(kTextImageMissing)), label);
        if (!FileExistsOrEmpty(ClrName))
            return fail(MissingFileMessage(ClrName, ShownName(ClrName) + GetText(kTextColorTableMissing)), label);
        ImageWindow w = readImageWindow();
        {
            HeldPicture held(picture);
            Mvd5Canvas *canvas = picture.Canvas();
            MVD5(DisplayWindowImage2)
            (&canvas->picture,
             &canvas->screen,
             pathArgument(ImgName).constData(),
             pathArgument(DifName).constData(),
             pathArgument(ClrName).constData(),
             &w.y1,
             &w.x1,
             &w.y2,
             &w.x2,
             legendWidth);
            noteEngineOutcome();
            RefreshStatusBar();
        }
        writeImageWindow(w);
    } catch (const std::exception &e) {
        report(e, routine);
    }
}

void IdrisiLoad(PictureBox &picture, const QString &file, qint16 legendWidth) {
    const char *routine = "mvd_dll.IdrisiLoad";
    try {
        ImageWindow w = readImageWindow();
        // A missing file draws nothing and says nothing; one that is there
        // but cannot be drawn (a folder, a pipe) is reported.
        if (IsOtherThanFile(file)) fail(MissingFileMessage(file, file), QString::fromLatin1(routine));
        if (!file.isEmpty() && FileExists(file)) {
            HeldPicture held(picture);
            Mvd5Canvas *canvas = picture.Canvas();
            const QString name = LocalPath(file).chopped(std::min<qsizetype>(4, file.size()));
            MVD5(DisplayWindowIdrisi)
            (canvas, LibraryBytes(name).constData(), &w.y1, &w.x1, &w.y2, &w.x2, legendWidth);
            // Asked right after drawing: the store call would clear the flag.
            if (MVD5(mvdErrorOK)() == 0)
                DisplayError();
            else
                MVD5(DisplayWindowStore)(canvas, &canvas->picture);
            RefreshStatusBar();
        }
        writeImageWindow(w);
    } catch (const std::exception &e) {
        report(e, routine);
    }
}

void ErdasLoad(PictureBox &picture, const QString &file, qint16 red, qint16 green, qint16 blue, qint16 legendWidth) {
    const char *routine = "mvd_dll.ErdasLoad";
    try {
        ImageWindow w = readImageWindowStrict();
        if (IsOtherThanFile(file)) fail(MissingFileMessage(file, file), QString::fromLatin1(routine));
        if (!file.isEmpty() && FileExists(file)) {
            HeldPicture held(picture);
            Mvd5Canvas *canvas = picture.Canvas();
            MVD5(DisplayWindowErdas)
            (canvas, pathArgument(file).constData(), red, green, blue, &w.y1, &w.x1, &w.y2, &w.x2, legendWidth);
            // A failure stays flagged for the caller to report; the store
            // call would clear it, and there is nothing to keep then.
            if (MVD5(mvdErrorOK)() != 0)
                MVD5(DisplayWindowStore)(canvas, &canvas->picture);
            else
                ++failures;
            RefreshStatusBar();
        }
        writeImageWindow(w);
    } catch (const std::exception &e) {
        report(e, routine);
    }
}

bool MapLoad(PictureBox &picture, const QString &file, qint16 lineColor, qint16 lineStyle, qint16 fillColor,
             qint16 fillStyle, qint16 legendWidth, const QString &type) {
    const char *routine = "mvd_dll.MapLoad";
    bool busyPointer = false;
    try {
        picture.show();
        // A file whose name ends as a map format's names end is sent as that
        // format; any other as the caller's type.
        const engine::VectorFormat *format = engine::vector_format_ending(file.toStdString());
        const QString sent = format ? QString::fromLatin1(format->kind) : type;
        // A shapefile set that a replacement left half-way is put back
        // before its file is looked for; a journal beside it that is left
        // alone says why the file may be missing.
        const engine::VectorFormat *readAs = format ? format : engine::vector_format_of_kind(type.toStdString());
        const std::string leftAlone =
            readAs && readAs->file_set ? engine::settle_file_set(pathArgument(file).toStdString()) : std::string();
        if (!FileExists(file)) {
            const QString missing = GetTextOr(kTextNoMapFile, "%1 map file does not exist").arg(ShownName(file));
            fail(MissingFileMessage(
                     file, QString::fromStdString(engine::with_file_set_note(missing.toStdString(), leftAlone))),
                 QString::fromLatin1(routine));
            return false;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        busyPointer = true;
        {
            HeldPicture held(picture);
            Mvd5Canvas *canvas = picture.Canvas();
            MVD5(DisplayWindowLoadFeatures)
            (&canvas->picture,
             &canvas->screen,
             pathArgument(file).constData(),
             PaletteColorNumber(lineColor),
             lineStyle,
             PaletteColorNumber(fillColor),
             fillStyle,
             legendWidth,
             LibraryBytes(sent).constData());
            noteEngineOutcome();
            RefreshStatusBar();
        }
        QApplication::restoreOverrideCursor();
        return true;
    } catch (const std::exception &e) {
        if (busyPointer) QApplication::restoreOverrideCursor();
        report(e, routine);
        return false;
    }
}

bool DataLoad(const QString &file, const QString &field, QStringList &names, QList<float> &values, qint32 &count) {
    const char *routine = "mvd_dll.DataLoad";
    if (file.isEmpty()) return false;
    try {
        {
            TextFileIn probe;
            if (!FileOpen(file, probe)) return false;
        }
        DataValueInterval = 1;
        DataValueMax = 0;
        DataValueMin = 0;
        const qint16 fields = GetNumberOfDataFields(file);
        if (fields == 0) {
            fail(GetText(kTextNoFieldNames) + ShownName(file), QString::fromLatin1(routine));
            return false;
        }
        const qint16 column = GetDataFieldNumber(file, field, fields);
        if (column == 0) {
            fail(GetText(kTextFieldNotFound) + ShownName(field) + GetText(kTextInFile) + ShownName(file));
            return false;
        }

        TextFileIn in;
        if (!FileOpen(file, in)) return false;
        names.clear();
        values.clear();
        count = 0;
        QString line;
        // The first line holds the field names; every later line is data,
        // even when some of its items are not numbers.
        bool header = true;
        while (in.readLine(line)) {
            if (std::exchange(header, false)) continue;
            const QStringList items = line.split(u',');
            if (items.size() < column) continue;
            if (count == std::numeric_limits<qint32>::max()) throw runtimeError(NumberError::Overflow);
            const QString valueText = NormalizeField(items[column - 1]);
            float value = kEmptyDataValue;
            if (!valueText.isEmpty()) {
                // A value beyond the range of a single is refused, not
                // carried on as an infinity into the legend's range.
                value = static_cast<float>(leadingNumber(valueText));
                if (!std::isfinite(value)) throw runtimeError(NumberError::Overflow);
            }
            names.append(NormalizeField(items[0]));
            values.append(value);
            ++count;
        }
        if (count == 0) {
            fail(GetText(kTextNoData));
            return false;
        }

        float minimum = std::numeric_limits<float>::max();
        float maximum = -std::numeric_limits<float>::max();
        bool missing = false;
        bool anyValid = false;
        for (float v : std::as_const(values)) {
            if (v > -9999.0f) {
                anyValid = true;
                minimum = std::min(minimum, v);
                maximum = std::max(maximum, v);
            } else {
                missing = true;
            }
        }
        if (!anyValid) {
            fail(GetText(kTextAllMissing));
            return false;
        }
        DataValueMin = minimum;
        DataValueMax = maximum;
        DataValueInterval = (maximum - minimum) / 5.0f;
        DataValueMissing = missing;
        return true;
    } catch (const std::exception &e) {
        report(e, routine);
        return false;
    }
}

void DataMap(PictureBox &picture, const QStringList &names, const QList<float> &values, qint32 /*count*/,
             qint16 fillStyle) {
    const char *routine = "mvd_dll.DataMap";
    // Its features are filled in the engine's selected window, between
    // which events run.
    const HeldEngineWindow held;
    try {
        const qint16 style = fillStyle == 1 ? qint16(0) : fillStyle;
        if (names.size() < values.size()) throw std::runtime_error("Subscript out of range");
        QCoreApplication::processEvents();
        const qint32 missing = MissingColor();
        // The picture repaints and events pass at most every 50 ms; the stop
        // request is looked at after every feature.
        QElapsedTimer sinceRepaint;
        sinceRepaint.start();
        Mvd5Canvas *canvas = picture.Canvas();
        for (qsizetype i = 0; i < values.size(); ++i) {
            qint32 colour = missing;
            if (values[i] > kMissingDataValue) {
                QString error;
                colour = DataColorSelect(values[i], &error);
                if (!error.isEmpty())
                    fail(error,
                         QString::fromLatin1(engine::kDataColorSelectRoutine.data(),
                                             qsizetype(engine::kDataColorSelectRoutine.size())));
            }
            MVD5(DisplayWindowFillFeature)(&canvas->picture, LibraryBytes(names[i]).constData(), style, colour);
            noteEngineOutcome();
            if (sinceRepaint.elapsed() >= 50) {
                picture.update();
                QCoreApplication::processEvents();
                canvas = picture.Canvas();
                sinceRepaint.restart();
            }
            if (MVD5(DisplayRunAwayCalled)() != 0) break;
        }
        picture.update();
        QCoreApplication::processEvents();
    } catch (const std::exception &e) {
        RefreshStatusBar();
        report(e, routine);
    }
}

QString SelectCurrentFeature(PictureBox &picture, float x, float y, const QStringList &names,
                             const QList<float> &values, qint32 count) {
    const char *routine = "mvd_dll.SelectCurrentFeature";
    try {
        if (MapName.isEmpty()) return {};
        // Marks go to the screen overlay only: the next redraw drops them.
        Mvd5Canvas *canvas = picture.Canvas();
        for (const QString &name : SelectedFeatures.split(u','))
            MVD5(DisplayWindowMarkFeature)(&canvas->screen, LibraryBytes(name).constData(), kUnmark);
        std::array<char, kFeatureListSize + 1> buffer{};
        MVD5(DisplayWindowSelectFeature)(truncatedCoordinate(x), truncatedCoordinate(y), buffer.data(), buffer.size());
        const QString list = LibraryText(buffer.data(), buffer.size());
        for (const QString &name : list.split(u','))
            if (!name.isEmpty())
                MVD5(DisplayWindowMarkFeature)(&canvas->screen, LibraryBytes(name).constData(), kMarkRed);
        picture.update();
        StatusFeature(list, names, values, static_cast<qint16>(std::min<qint32>(count, 32767)));
        SelectedFeatures = list;
        QCoreApplication::processEvents();
        return list;
    } catch (const std::exception &e) {
        report(e, routine);
        return {};
    }
}

QString DisplayLibraryMessage(const QString &message) { return WordedInLanguage(message, kLibraryMessages); }

void DisplayError() {
    try {
        std::array<char, MVD5_TEXT_SIZE> message{};
        std::array<char, MVD5_TEXT_SIZE> routine{};
        MVD5(mvdGetError)(message.data(), message.size(), routine.data(), routine.size());
        fail(DisplayLibraryMessage(LibraryText(message.data(), message.size())),
             LibraryText(routine.data(), routine.size()));
    } catch (const std::exception &e) {
        report(e, "mvd_dll.DisplayError");
    }
}

qint16 WindowInit(PictureBox &picture, qint16 mode, qint16 left, qint16 top, qint16 right, qint16 bottom) {
    const qint16 id = MVD5(mvdWindowInit)(picture.Canvas(), mode, left, top, right, bottom);
    if (MVD5(mvdErrorOK)() == 0) DisplayError();
    return id;
}
