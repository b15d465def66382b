/*
 * Tells from a call's option set whether it loads an image or a bitmap window, reads the file its
 * first row names, and rebuilds an image load's text with a new window; the last two read rows
 * only through variableText.
 */
#include "display/window_loads.h"

#include "commands/option_sets.h"
#include "commands/param_ref.h"
#include "commands/parameter_lookup.h"

#include <stdexcept>

namespace {

using veldra::commands::OptionRowDef;
using veldra::commands::OptionSetDef;

const OptionSetDef *setOf(const CommandCall &call) { return call.record != nullptr ? call.record->fields : nullptr; }

QString variableText(const OptionRowDef &row) {
    const auto ref =
        row.key != nullptr ? veldra::commands::parameterVariable(QString::fromLatin1(row.key)) : std::nullopt;
    // A row without a key, or one naming no parameter variable, throws rather than yield text.
    if (!ref) throw std::logic_error("A load's row names no parameter variable");
    return veldra::commands::paramText(*ref);
}

}  // namespace

WindowLoad WindowLoadOf(const CommandCall &call) {
    const OptionSetDef *set = setOf(call);
    if (set == nullptr) return WindowLoad::None;
    // Image is tested first, so a set with both kinds of window fields counts as Image.
    if (veldra::commands::imageWindowField(*set) > 0) return WindowLoad::Image;
    if (veldra::commands::bitmapWindowField(*set) > 0) return WindowLoad::Bitmap;
    return WindowLoad::None;
}

QString LoadedFileOf(const CommandCall &call) {
    if (WindowLoadOf(call) == WindowLoad::None) return {};
    return variableText(setOf(call)->rows.front());
}

QString ImageLoadWithWindow(const CommandCall &call, const QStringList &window) {
    QStringList fields;
    int corner = 0;
    // corner counts image-window rows in order, so the first takes window[0] (X1); value() gives
    // "" when window runs short.
    for (const OptionRowDef &row : setOf(call)->rows)
        fields.append(row.imageWindow ? window.value(corner++) : variableText(row));
    return fields.join(QLatin1Char(','));
}
