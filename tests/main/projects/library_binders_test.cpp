// Each of the program's three libraries is bound through the one binder on
// its ProgramLibrary: MVP5, MVD5 and UCAL32 reach the copy the program
// holds, with one rule for an export that cannot be bound; the bundles of
// processing calls that the run window and the start-up use follow it too.
#include "core/mvp5_calls.h"
#include "core/parameters.h"
#include "core/program_libraries.h"
#include "core/stored_threshold.h"
#include "display/mvd5_calls.h"
#include "projects/ucal32_calls.h"

#include "message_recorder.h"

#include <QScopedValueRollback>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace VELDRA_TEST_FILE {

namespace {

int32_t standInProcessCalled() { return 11; }
int16_t standInErrorOK() { return 12; }
int calRuns = 0;
void standInCalCancel() { ++calRuns; }

struct Library {
    const char *file;
    ProgramLibrary &library;
    const char *exportName;       // one export of its interface
    QFunctionPointer standIn;     // a stand-in of that export
    std::function<bool()> bound;  // whether the macro binds it
    std::function<int()> call;    // calls it through the macro
    int standInAnswer;            // what that call answers with the stand-in
};

std::string missingText(const std::function<int()> &call) {
    try {
        call();
    } catch (const MissingExport &e) {
        return e.what();
    }
    return "no throw";
}

TEST(LibraryBinders, EachLibraryIsBoundThroughItsProgramLibrary) {
    const Library libraries[] = {
        {"libmvp5.so",
         ProcessLibrary(),
         "ProcessRunAwayCalled",
         reinterpret_cast<QFunctionPointer>(&standInProcessCalled),
         [] { return bool(MVP5(ProcessRunAwayCalled)); },
         [] { return int(MVP5(ProcessRunAwayCalled)()); },
         11},
        {"libmvd5.so",
         DisplayLibrary(),
         "mvdErrorOK",
         reinterpret_cast<QFunctionPointer>(&standInErrorOK),
         [] { return bool(MVD5(mvdErrorOK)); },
         [] { return int(MVD5(mvdErrorOK)()); },
         12},
        {"libucal32.so",
         InterpolationLibrary(),
         "CalRunAwayCancel",
         reinterpret_cast<QFunctionPointer>(&standInCalCancel),
         [] { return bool(UCAL32(CalRunAwayCancel)); },
         [] {
             UCAL32(CalRunAwayCancel)();
             return calRuns;
         },
         1},
    };
    for (const Library &l : libraries) {
        SCOPED_TRACE(l.file);
        EXPECT_EQ(l.library.fileName().toStdString(), l.file);
        // The real library of the build: the export is there (the
        // interpolation library is loaded at its first lookup).
        EXPECT_TRUE(l.bound());
        EXPECT_TRUE(l.library.IsLoaded());
        {
            // The macro asks this library object and no other.
            const SeamGuard standIns = l.library.ReplaceExports([&l](const char *name) {
                return std::strcmp(name, l.exportName) == 0 ? l.standIn : QFunctionPointer(nullptr);
            });
            calRuns = 0;
            EXPECT_EQ(l.call(), l.standInAnswer);
            for (const Library &other : libraries) {
                if (&other == &l) continue;
                EXPECT_TRUE(other.bound()) << other.file;
            }
        }
        {
            const SeamGuard none = l.library.ReplaceExports([](const char *) { return QFunctionPointer(nullptr); });
            EXPECT_FALSE(l.bound());
            EXPECT_EQ(missingText(l.call), std::string("The library ") + l.file + " gives no " + l.exportName);
        }
        EXPECT_TRUE(l.bound());
    }
}

// The run window's calls: a missing export is reported, never called.
TEST(LibraryBinders, TheRunWindowCallsFollowTheOneRule) {
    const SeamGuard none = ProcessLibrary().ReplaceExports([](const char *) { return QFunctionPointer(nullptr); });
    EXPECT_EQ(missingText([&] { return int(MVP5(ProcessFunction)("Process Threshold", "0,0,49")); }),
              "The library libmvp5.so gives no ProcessFunction");
    EXPECT_EQ(missingText([&] { return int(MVP5(ProcessRunAwaySetup)(nullptr)); }),
              "The library libmvp5.so gives no ProcessRunAwaySetup");
    EXPECT_EQ(missingText([&] { return int(MVP5(ProcessRunAwayCancel)()); }),
              "The library libmvp5.so gives no ProcessRunAwayCancel");
    MessageRecorder messages;
    ReportProcessDllError();
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_TRUE(
        messages.messages[0].text.contains(QStringLiteral("The library libmvp5.so gives no ProcessGetDllError")))
        << messages.messages[0].text.toStdString();
}

// The start-up's thresholds: a missing export is reported under the
// start-up's routine label.
TEST(LibraryBinders, TheStoredThresholdFollowsTheOneRule) {
    const QScopedValueRollback<qint16> lower(StaLower, 1), upper(StaUpper, 10), percent(StaPercent, 50);
    const SeamGuard none = ProcessLibrary().ReplaceExports([](const char *) { return QFunctionPointer(nullptr); });
    MessageRecorder messages;
    ApplyStoredThreshold();
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("The library libmvp5.so gives no ProcessFunction")));
    EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("Params.ApplyStoredThreshold")));
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
