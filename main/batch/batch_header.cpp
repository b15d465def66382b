/*
 * Reads a "Process Header Edit" batch line into an image header and saves it through the
 * processing library reached by Batchwrk's seams. BatchReadHeaderParams splits BatchLine, then
 * converts its fields by position, and check() turns any failed conversion into an exception.
 * BatchHeaderEdit reads the line, then calls headerSave and reports a failure with the library's
 * pending error or its own text.
 */
#include "batch_header.h"

#include "batch_line.h"
#include "batch_seams.h"
#include "batch_store.h"

#include "commands/current_command.h"
#include "core/error_reporter.h"
#include "core/mvp5_calls.h"
#include "core/numbers.h"
#include "core/parameters.h"
#include "core/shown_name.h"
#include "core/text_fallback.h"

#include <stdexcept>

namespace {
const QString kHeaderRoutine = QStringLiteral("Batchwrk.BatchHeaderEdit");
constexpr qint16 kTextNoLibrary = 8494;       // "The processing library is not loaded; header of %1 not saved"
constexpr qint16 kTextHeaderNotSaved = 8490;  // "Unable to save the header of %1"

// Converts a conversion error into std::runtime_error carrying its text, so one bad field ends the
// whole read.
void check(NumberError error) {
    if (error != NumberError::None) throw std::runtime_error(numberErrorText(error).toStdString());
}

int16_t int16Field(const QString &parameters, int k) {
    qint16 value = 0;
    check(textToInteger16(veldra::commands::optionValueOf(parameters, k), value));
    return value;
}

double doubleField(const QString &parameters, int k) {
    double value = 0;
    check(textToDouble(veldra::commands::optionValueOf(parameters, k), value));
    return value;
}
}  // namespace

void BatchReadHeaderParams(ImageHeader &header) {
    BatchSplitLine();
    const QString p = CurrentParameters;
    const QString name = veldra::commands::optionValueOf(p, 1);
    // Filled in a local so that header and ImgName change only once every field has converted.
    ImageHeader h{};
    h.ImageType = int16Field(p, 3);
    h.Projection = int16Field(p, 4);
    h.Height = int16Field(p, 5);
    h.Width = int16Field(p, 6);
    h.LatCenter = doubleField(p, 7);
    h.LongCenter = doubleField(p, 8);
    h.XCenter = doubleField(p, 9);
    h.YCenter = doubleField(p, 10);
    h.DX = doubleField(p, 11);
    h.DY = doubleField(p, 12);
    h.Parallel1 = doubleField(p, 13);
    h.Parallel2 = doubleField(p, 14);
    h.LowerLimit = int16Field(p, 15);
    h.UpperLimit = int16Field(p, 16);
    h.MissingValue = int16Field(p, 17);
    h.Slope = doubleField(p, 18);
    h.Intercept = doubleField(p, 19);
    h.Decimals = int16Field(p, 20);
    // Field 1 is the image path and field 2 the title; fields 3 to 20 fill the header in record
    // order.
    SetHeaderTitle(h, veldra::commands::optionValueOf(p, 2));
    ImgName = name;
    header = h;
}

bool BatchHeaderEdit() {
    ImageHeader header{};
    BatchReadHeaderParams(header);
    const BatchSeams &seams = *Batchwrk;
    if (!seams.headerSave) {
        ErrorMessage(GetTextOr(kTextNoLibrary, "The processing library is not loaded; header of %1 not saved")
                         .arg(ShownName(ImgName)),
                     kHeaderRoutine);
        return false;
    }
    // Any nonzero result from headerSave counts as saved.
    if (seams.headerSave(header, ImgName) != 0) return true;
    QString message;
    QString routine;
    // pendingError is optional; when it is absent or leaves the message empty, this routine's own
    // text is reported.
    if (seams.pendingError) seams.pendingError(message, routine);
    if (message.isEmpty())
        ErrorMessage(GetTextOr(kTextHeaderNotSaved, "Unable to save the header of %1").arg(ShownName(ImgName)),
                     kHeaderRoutine);
    else
        ErrorMessage(message, routine);
    return false;
}
