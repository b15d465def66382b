// The legend limits applied to the range of the loaded data.
#include "display/legend_range.h"
#include "core/error_reporter.h"
#include "core/language.h"
#include "core/parameters.h"
#include "display/mvd_dll.h"

#include <QScopedValueRollback>
#include <QStringList>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

// The refusal of an empty range, given in the fields of `legendFile` (or
// of the command's rows).
QString emptyRange(float min, float max, const char *legendFile) {
    // A legend file name picks the message that names that file; without one, the other message
    // names the command's two fields through texts 5035 and 5036. Both format min and max with
    // QString::number, so the expected text depends on the exact range left behind.
    if (*legendFile != 0)
        return GetText(9200).arg(QString::number(min), QString::number(max), QString::fromUtf8(legendFile));
    return GetText(9201).arg(QString::number(min), QString::number(max), GetText(5035), GetText(5036));
}

// Marks the cases that expect the refusal built by emptyRange; 0 means no message, and any other
// value is a text number looked up with GetText.
constexpr qint16 kEmptyRange = -1;

// Each case sets the loaded data range and the two limit texts, calls LegendMaxMinOK, then checks
// its result, every message it showed and the range it leaves in DataValueMin and DataValueMax.
TEST(LegendMaxMinOK, AppliesOrRefusesTheLimits) {
    // legendFile defaults to "" so that only the last three cases give a file; the rest test
    // limits given by the command.
    const struct {
        const char *name;
        float dataMin, dataMax;
        const char *legMin, *legMax;
        bool ok;
        qint16 message;  // 0: none; kEmptyRange: the range and the fields named
        // Checked whether the call succeeds or not: in the "minimum above the new maximum" case
        // the lowered maximum 50 stays although the call returns false.
        float min, max;  // afterwards
        const char *legendFile = "";
    } cases[] = {
        {"no limits", 0, 100, "", "", true, 0, 0, 100},
        {"minimum raised", 0, 100, "10", "", true, 0, 10, 100},
        {"maximum lowered", 0, 100, "", "80", true, 0, 0, 80},
        {"both, widening", 10, 20, "0", "50", true, 0, 0, 50},
        {"blanks around a number", 0, 100, " 5 ", "", true, 0, 5, 100},
        {"texts that are no numbers count as empty", 0, 100, "low", "10abc", true, 0, 0, 100},
        {"maximum below the data minimum", 10, 100, "", "5", false, 8226, 10, 100},
        {"minimum above the data maximum", 0, 100, "150", "", false, 8227, 0, 100},
        {"minimum above the new maximum: the maximum stays applied", 0, 100, "60", "50", false, 8227, 0, 50},
        {"minimum equal to the maximum", 0, 100, "100", "", false, kEmptyRange, 100, 100},
        {"data of one value", 7, 7, "", "", false, kEmptyRange, 7, 7},
        {"fractions in single precision", 0, 1, "0.1", "0.3", true, 0, 0.1f, 0.3f},
        // A legend file without limits where no data table was loaded (an
        // image window): its DataMin and DataMax are named.
        {"a legend file's empty limits, no data", 0, 0, "", "", false, kEmptyRange, 0, 0, "/d/rain.leg"},
        {"a legend file's limits, no data", 0, 0, "0", "40", true, 0, 0, 40, "/d/rain.leg"},
        {"a legend file's limits of one value", 0, 0, "0", "0", false, kEmptyRange, 0, 0, "/d/rain.leg"},
    };
    for (const auto &c : cases) {
        QStringList shown;
        // Only the text of each message is kept, and the second function does nothing; guard is
        // held until the iteration ends.
        auto guard = messageSink.replace(
            {[&](const QString &, const QString &text, MessageIcon) { shown.append(text); }, [] {}});
        // QScopedValueRollback restores each global when the iteration ends, so one case's range
        // and limits do not reach the next case or other tests.
        QScopedValueRollback<float> min(DataValueMin, c.dataMin);
        QScopedValueRollback<float> max(DataValueMax, c.dataMax);
        QScopedValueRollback<QString> legMin(LegDataMin, QString::fromUtf8(c.legMin));
        QScopedValueRollback<QString> legMax(LegDataMax, QString::fromUtf8(c.legMax));
        EXPECT_EQ(LegendMaxMinOK(QString::fromUtf8(c.legendFile)), c.ok) << c.name;
        QStringList expected;
        if (c.message == kEmptyRange)
            expected << emptyRange(c.min, c.max, c.legendFile);
        else if (c.message != 0)
            expected << GetText(c.message);
        // Comparing whole lists also proves that a passing case shows nothing and a refusing case
        // shows exactly one message.
        EXPECT_EQ(shown, expected) << c.name;
        // Compared exactly: the "fractions" case expects 0.1f and 0.3f, the single-precision
        // values of the typed limits.
        EXPECT_EQ(DataValueMin, c.min) << c.name;
        EXPECT_EQ(DataValueMax, c.max) << c.name;
    }
}

// A data range of 10..100 with a legend maximum of 5 takes a refusing path that looks a text up.
TEST(LegendMaxMinOK, AFailureInsideIsReportedUnderItsLabel) {
    QStringList shown;
    auto guard =
        messageSink.replace({[&](const QString &, const QString &text, MessageIcon) { shown.append(text); }, [] {}});
    QScopedValueRollback<float> min(DataValueMin, 10);
    QScopedValueRollback<float> max(DataValueMax, 100);
    QScopedValueRollback<QString> legMax(LegDataMax, QStringLiteral("5"));
    // A language offset whose texts do not exist makes the lookup fail.
    QScopedValueRollback<qint16> offset(LanguageOffset, 30000);
    EXPECT_FALSE(LegendMaxMinOK());
    ASSERT_EQ(shown.size(), 1);
    // The one message must end with the function's label; the full text is printed when it does
    // not.
    EXPECT_TRUE(shown[0].endsWith(QStringLiteral("Legend.LegendMaxMinOK"))) << shown[0].toStdString();
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
