#include "param_ref.h"

#include "number_text.h"

#include <cmath>

namespace veldra::commands {

QString paramText(const ParamRef &ref) {
  struct Visitor {
    QString operator()(QString *v) const { return *v; }
    QString operator()(int16_t *v) const { return standardText(int(*v)); }
    QString operator()(uint8_t *v) const { return standardText(int(*v)); }
    QString operator()(float *v) const { return standardText(*v); }
  };
  return std::visit(Visitor{}, ref);
}

bool isTextParam(const ParamRef &ref) { return std::holds_alternative<QString *>(ref); }

namespace {

bool assignNumber(const ParamRef &ref, double value, QString *error) {
  if (auto p = std::get_if<int16_t *>(&ref)) {
    const auto v = roundToInt16(value);
    if (!v) return *error = overflowMessage(), false;
    **p = *v;
  } else if (auto p = std::get_if<uint8_t *>(&ref)) {
    const auto v = roundToByte(value);
    if (!v) return *error = overflowMessage(), false;
    **p = *v;
  } else if (auto p = std::get_if<float *>(&ref)) {
    if (std::abs(value) > 3.4028234663852886e38) return *error = overflowMessage(), false;
    **p = static_cast<float>(value);
  }
  return true;
}

}  // namespace

bool assignFromText(const ParamRef &ref, const QString &text, QString *error) {
  if (auto p = std::get_if<QString *>(&ref)) {
    **p = text;
    return true;
  }
  const auto value = wholeNumber(text);
  if (!value) return *error = typeMismatchMessage(), false;
  return assignNumber(ref, *value, error);
}

bool assignFromField(const ParamRef &ref, const QString &field, QString *error) {
  if (auto p = std::get_if<QString *>(&ref)) {
    **p = field;
    return true;
  }
  return assignNumber(ref, leadingNumber(field), error);
}

}  // namespace veldra::commands
