#include "core/program_libraries.h"
#include "core/language.h"

#include "shell_test_support.h"

#include "common/engine_stamp_check.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(ProgramLibraries, MissingDisplayLibraryStopsBeforeTheProcessingLibrary) {
    LanguageOffset = 0;
    LibraryDirectory dir(/*withDisplay=*/false, /*withProcessing=*/true);
    ProgramLibrary display(QStringLiteral("libmvd5.so"));
    ProgramLibrary processing(QStringLiteral("libmvp5.so"));
    const LibraryLoadResult result = LoadProgramLibraries(dir.path(), display, processing);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("Unable to load libmvd5.so.  Error # ")));
    // The loader's own explanation follows directly.
    EXPECT_GT(result.message.size(), QStringLiteral("Unable to load libmvd5.so.  Error # ").size());
    EXPECT_FALSE(display.IsLoaded());
    EXPECT_FALSE(processing.IsLoaded());
}

TEST(ProgramLibraries, MissingProcessingLibraryIsReportedWithItsOwnText) {
    LanguageOffset = 0;
    LibraryDirectory dir(/*withDisplay=*/true, /*withProcessing=*/false);
    ProgramLibrary display(QStringLiteral("libmvd5.so"));
    ProgramLibrary processing(QStringLiteral("libmvp5.so"));
    const LibraryLoadResult result = LoadProgramLibraries(dir.path(), display, processing);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("Unable to load libmvp5.so.  Error # ")));
    display.Release();
}

TEST(ProgramLibraries, LoadedLibrariesResolveAndReleaseOnce) {
    LibraryDirectory dir;
    ProgramLibrary display(QStringLiteral("libmvd5.so"));
    ProgramLibrary processing(QStringLiteral("libmvp5.so"));
    ASSERT_TRUE(LoadProgramLibraries(dir.path(), display, processing).ok);
    EXPECT_TRUE(processing.IsLoaded());
    EXPECT_NE(processing.Resolve("ProcessFunction"), nullptr);
    EXPECT_EQ(processing.Resolve("NoSuchExport"), nullptr);
    processing.Release();
    EXPECT_FALSE(processing.IsLoaded());
    EXPECT_EQ(processing.Resolve("ProcessFunction"), nullptr);
    processing.Release();  // a second release is harmless
    display.Release();
}

// A library of another build beside the program (its build stamp changed
// in a copy) is refused at load, naming it and its folder, and none of it
// is used.
TEST(ProgramLibraries, LibraryOfAnotherBuildIsRefused) {
    LanguageOffset = 0;
    QFile original(QStringLiteral(MVD5_PATH));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray bytes = original.readAll();
    const QByteArray stamp(engine_stamp::ownStamp());
    const QByteArray other = QByteArray(stamp).replace(stamp.size() - 1, 1, stamp.endsWith('0') ? "1" : "0");
    ASSERT_TRUE(bytes.contains(stamp + '\0'));
    bytes.replace(stamp + '\0', other + '\0');
    QTemporaryDir folder;
    QFile copy(folder.filePath(QStringLiteral("libmvd5.so")));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    ASSERT_EQ(copy.write(bytes), bytes.size());
    copy.close();

    ProgramLibrary display(QStringLiteral("libmvd5.so"));
    QString error;
    EXPECT_FALSE(display.Load(folder.path(), &error));
    EXPECT_FALSE(display.IsLoaded());
    EXPECT_TRUE(
        error.contains(QStringLiteral("libmvd5.so in ") + folder.path() + QStringLiteral(" is not of the build")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromLatin1(other))) << error.toStdString();
}

TEST(ProgramLibraries, FrenchMessage) {
    LanguageOffset = 10000;
    ProgramLibrary display(QStringLiteral("libmvd5.so"));
    ProgramLibrary processing(QStringLiteral("libmvp5.so"));
    QTemporaryDir empty;
    const LibraryLoadResult result = LoadProgramLibraries(empty.path(), display, processing);
    LanguageOffset = 0;
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("Impossible de charger libmvd5.so.")));
}

}  // namespace
