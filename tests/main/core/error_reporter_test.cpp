/*
 * Checks how ErrorMessage, NotImplemented and ShowMessage report: as a box caught by
 * MessageRecorder, or, while a RequestServingScope lives, as lines added to AnswerText with no box
 * at all. The wording of a report follows the arguments given and LanguageOffset. An error report
 * halts a batch that plays or debugs, whichever way it is delivered. The tests set the globals
 * BatchMode, AnswerText and LanguageOffset directly, so the fixture puts them back around every
 * test.
 */
#include "core/error_reporter.h"
#include "core/batch_state.h"
#include "core/language.h"

#include "message_recorder.h"
#include "qt_print.h"
#include "text_literals.h"

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

class ErrorReporter : public ::testing::Test {
protected:
    // These globals outlive a test, so each is set before and put back after; a test that left a
    // batch halted or French chosen would change the next one's result.
    void SetUp() override {
        BatchMode = kBatchIdle;
        AnswerText.clear();
        LanguageOffset = kOffsetEnglish;
    }
    void TearDown() override {
        BatchMode = kBatchIdle;
        AnswerText.clear();
        LanguageOffset = kOffsetEnglish;
    }
    // Catches the boxes and beeps that would reach the screen, with each box's title, text and
    // icon.
    MessageRecorder recorder;
};

TEST_F(ErrorReporter, ReportTextByArgumentsGiven) {
    const struct {
        const char *message;
        std::optional<QString> routine;
        std::optional<qint64> number;
        // A routine, even an empty one, brings the "Error =" and "Routine =" labels; without one
        // the message stands alone. A number goes on its own line, after "Number =  ", with a
        // place kept for its sign: 53 gives " 53", -5 gives "-5".
        const char *report;
    } cases[] = {
        {"File not found",
         text("Routines.FileOpen"),
         std::nullopt,
         "Error =  File not found\r\nRoutine =  Routines.FileOpen"},
        {"File not found",
         text("Routines.FileOpen"),
         53,
         "Error =  File not found\r\nRoutine =  Routines.FileOpen\r\nNumber =   53"},
        {"Alone", std::nullopt, std::nullopt, "Alone"},
        {"With number", std::nullopt, 7, "With number\r\nNumber =   7"},
        {"Negative", std::nullopt, -5, "Negative\r\nNumber =  -5"},
        {"Empty label", QString(), std::nullopt, "Error =  Empty label\r\nRoutine =  "},
    };
    for (const auto &c : cases) {
        recorder.messages.clear();
        ErrorMessage(text(c.message), c.routine, c.number);
        ASSERT_EQ(recorder.messages.size(), 1) << c.message;
        EXPECT_EQ(recorder.messages[0].text, text(c.report));
        EXPECT_EQ(recorder.messages[0].title, text("ERROR"));
        EXPECT_EQ(recorder.messages[0].icon, MessageIcon::Warning);
    }
}

// A running batch halts before the box is shown; a recording goes on, so
// that Stop still writes the lines recorded so far.
TEST_F(ErrorReporter, RunningBatchBecomesHaltedBeforeTheBoxAndARecordingGoesOn) {
    // Only a recording survives an error; every other running state, halted included, ends as
    // halted.
    const struct {
        qint16 before;
        qint16 after;
    } cases[] = {
        {kBatchIdle, kBatchIdle},
        {kBatchRecording, kBatchRecording},
        {kBatchPlaying, kBatchHalted},
        {kBatchHalted, kBatchHalted},
        {kBatchDebugging, kBatchHalted},
        {kBatchEndOfFile, kBatchHalted},
    };
    for (const auto &c : cases) {
        BatchMode = c.before;
        qint16 seenWhenShown = -1;
        {
            // The sink notes BatchMode at the moment the box is drawn, so the test sees the order
            // of halt and box and not only the end state; the replacement lasts for this block.
            const SeamGuard sink = messageSink.replace(
                {[&](const QString &, const QString &, MessageIcon) { seenWhenShown = BatchMode; }, {}});
            ErrorMessage(text("x"), text("Test.Halt"));
        }
        EXPECT_EQ(seenWhenShown, c.after) << c.before;
        EXPECT_EQ(BatchMode, c.after) << c.before;
    }
}

TEST_F(ErrorReporter, ReportsGoIntoTheAnswerOnlyWhileARequestIsServed) {
    ErrorMessage(text("before"));
    {
        RequestServingScope serving;
        ErrorMessage(text("first"), text("A.B"));
        ErrorMessage(text("second"));
    }
    ErrorMessage(text("after"));
    // Each report in the answer ends with NewLine. The reports made before and after the scope are
    // the only ones that reach a box.
    EXPECT_EQ(AnswerText, text("Error =  first\r\nRoutine =  A.B\r\nsecond\r\n"));
    ASSERT_EQ(recorder.messages.size(), 2);
    EXPECT_EQ(recorder.messages[0].text, text("before"));
    EXPECT_EQ(recorder.messages[1].text, text("after"));
}

TEST_F(ErrorReporter, ServingARequestStillHaltsTheBatch) {
    BatchMode = kBatchPlaying;
    RequestServingScope serving;
    // No box is shown, yet the batch still halts.
    ErrorMessage(text("x"));
    EXPECT_EQ(BatchMode, kBatchHalted);
    EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(ErrorReporter, FrenchInterfaceUsesFrenchTexts) {
    LanguageOffset = kOffsetFrench;
    ErrorMessage(text("Fichier absent"), text("Routines.FileOpen"));
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_EQ(recorder.messages[0].title, GetText(8402));
    EXPECT_TRUE(recorder.messages[0].text.startsWith(GetText(8400) + text(" Fichier absent")));
    // Proves that the French table gives a title of its own, so the test cannot pass on English
    // text.
    EXPECT_NE(GetText(8402), text("ERROR"));
}

TEST_F(ErrorReporter, NotImplementedBeepsThenShowsAPlainMessage) {
    NotImplemented();
    // The beep comes with the box; inside a request there is neither, as the next test shows.
    EXPECT_EQ(recorder.beeps, 1);
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_EQ(recorder.messages[0].title, text("Message"));
    EXPECT_EQ(recorder.messages[0].text, text("This routine has not yet been implemented"));
    EXPECT_EQ(recorder.messages[0].icon, MessageIcon::None);
}

TEST_F(ErrorReporter, NotImplementedAnswersARequestWithoutABox) {
    {
        RequestServingScope serving;
        NotImplemented();
    }
    EXPECT_EQ(AnswerText, text("This routine has not yet been implemented\r\n"));
    EXPECT_EQ(recorder.beeps, 0);
    EXPECT_TRUE(recorder.messages.isEmpty());
    NotImplemented();  // outside a request the box is back
    EXPECT_EQ(recorder.messages.size(), 1);
}

TEST_F(ErrorReporter, PlainMessagesAnswerARequestWithoutABox) {
    {
        RequestServingScope serving;
        ShowMessage(text("veldra51"), text("No data field names in file a.csv"), MessageIcon::None);
    }
    // The title is not carried into the answer, only the text and NewLine.
    EXPECT_EQ(AnswerText, text("No data field names in file a.csv\r\n"));
    EXPECT_TRUE(recorder.messages.isEmpty());
    ShowMessage(text("veldra51"), text("shown"), MessageIcon::None);
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_EQ(recorder.messages[0].text, text("shown"));
}

TEST_F(ErrorReporter, LanguageFailuresCanBeRoutedHere) {
    {
        // The program's routing lasts for this block only.
        const SeamGuard routing = languageFailureReporter.replace(ReportLanguageFailureAsError);
        // Set inside the block so the halt below can only come from the routed report.
        BatchMode = kBatchPlaying;
        ReportLanguageFailure(text("Subscript out of range"), text("Language.TranslateFunctionName"));
    }
    // Recorded while the routing held, the failure reads as an ErrorMessage with its routine.
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_EQ(recorder.messages[0].text,
              text("Error =  Subscript out of range\r\nRoutine =  Language.TranslateFunctionName"));
    EXPECT_EQ(BatchMode, kBatchHalted);
}

TEST_F(ErrorReporter, NewLineIsCarriageReturnLineFeed) { EXPECT_EQ(NewLine(), text("\r\n")); }

}  // namespace

}  // namespace VELDRA_TEST_FILE
