/*
 * Converts between a parameter variable and text by handing the variable to the core's conversions
 * as a table row without a key. Two cases are handled here instead: single-precision numbers are
 * shown by their standard text, and a field's leading number is rounded and range-checked per
 * kind.
 */
#include "param_ref.h"

#include "number_text.h"

#include "core/numbers.h"

#include <cmath>
#include <limits>

namespace veldra::commands {

namespace {

// The core's conversions work on table rows; a row without a key carries
// any variable to them.
ParameterEntry entryOf(const ParamRef &ref) { return {"", ref, ParameterDefault::none()}; }

bool fail(NumberError error, QString *message) {
    if (error == NumberError::None) return true;
    *message = numberErrorText(error);
    return false;
}

}  // namespace

QString paramText(const ParamRef &ref) {
    if (auto p = std::get_if<float *>(&ref)) return standardText(**p);
    return ParameterText(entryOf(ref));
}

bool assignFromText(const ParamRef &ref, const QString &text, QString *error) {
    return fail(SetParameterFromText(entryOf(ref), text), error);
}

bool assignFromField(const ParamRef &ref, const QString &field, QString *error) {
    if (std::holds_alternative<QString *>(ref) || std::holds_alternative<QStringList *>(ref))
        return assignFromText(ref, field, error);
    const double value = fieldLeadingNumber(field);
    if (auto p = std::get_if<qint16 *>(&ref)) return fail(roundToInteger16(value, **p), error);
    if (auto p = std::get_if<quint8 *>(&ref)) {
        const double rounded = roundHalfEven(value);
        // Written as a negation so that a NaN, which fails every comparison, is refused too; 254.5
        // rounds to 254, and 255.5 rounds to 256, which overflows.
        if (!(rounded >= 0.0 && rounded <= 255.0)) return fail(NumberError::Overflow, error);
        **p = quint8(rounded);
        return true;
    }
    if (auto p = std::get_if<float *>(&ref)) {
        if (!(std::fabs(value) <= double(std::numeric_limits<float>::max()))) return fail(NumberError::Overflow, error);
        **p = float(value);
    }
    return true;
}

}  // namespace veldra::commands
