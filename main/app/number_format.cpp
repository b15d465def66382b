#include "app/number_format.h"

#include <algorithm>

namespace {

constexpr float kMissingValue = -9999.0f;

struct FormatRow {
    double below;
    const char *pattern;
};

constexpr FormatRow kFormatRows[] = {
    {0.0001, "0.000000"}, {0.001, "0.00000"}, {0.01, "0.0000"}, {0.1, "0.000"},
    {1, "0.00"},          {10, "0.0"},        {100, "#0"},      {1000, "##0"},
    {10000, "###0"},      {100000, "####0"},  {1000000, "#####0"}, {10000000, "#######"},
};
constexpr const char *kLargestPattern = "########";

}  // namespace

QString NumberFormatFor(double value) {
    // The value arrives as a single and is compared with the bounds as a
    // double, so a single 0.0001 (just below the bound) gets the first row.
    const double single = double(float(value));
    for (const FormatRow &row : kFormatRows)
        if (single < row.below) return QString::fromLatin1(row.pattern);
    return QString::fromLatin1(kLargestPattern);
}

void SortArray(QList<float> &values) {
    values.removeIf([](float v) { return v <= kMissingValue; });
    std::sort(values.begin(), values.end());
}
