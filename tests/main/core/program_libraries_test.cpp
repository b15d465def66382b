#include "core/program_libraries.h"
#include "core/language.h"

#include "shell_test_support.h"

#include "common/build_stamp.h"

#include <QFile>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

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

// The bytes of the file at `path`.
QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What loading `fileName` (libmvd5.so unless told) from `folder` gives:
// "loaded", or "refused: " and the error text; "used" when a refused library
// answers a lookup. In a child process: a refused library stays in the
// process, and the check of every later load would find it there.
std::string loadInChild(const QString &folder, const QString &fileName = QStringLiteral("libmvd5.so")) {
    int answer[2];
    if (::pipe(answer) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(answer[0]);
        ProgramLibrary library(fileName);
        QString error;
        const bool loaded = library.Load(folder, &error);
        const std::string told = loaded ? "loaded"
                                 : library.IsLoaded() || library.Resolve("mvdErrorOK") != nullptr
                                     ? "used"
                                     : "refused: " + error.toStdString();
        ::_exit(::write(answer[1], told.data(), told.size()) == static_cast<ssize_t>(told.size()) ? 0 : 3);
    }
    ::close(answer[1]);
    std::string told;
    char buffer[512];
    for (ssize_t n = 0; (n = ::read(answer[0], buffer, sizeof buffer)) > 0;) told.append(buffer, std::size_t(n));
    ::close(answer[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status)) return "the child ended by signal " + std::to_string(WTERMSIG(status));
    return WEXITSTATUS(status) == 0 ? told : "the child failed";
}

// A display library beside the program that is not of its build is
// refused at load, naming it and its folder on one line, and none of it is
// used: one of another build (its stamp changed in a copy), one without a
// stamp (the stamp's symbol renamed in a copy), and one whose symbol of the
// stamp's name is code, which must not run (it would end the child).
TEST(ProgramLibraries, LibraryNotOfTheBuildIsRefused) {
    LanguageOffset = 0;
    const QByteArray stamp(build_stamp::ownStamp());
    const QByteArray other = QByteArray(stamp).replace(stamp.size() - 1, 1, stamp.endsWith('0') ? "1" : "0");
    const QByteArray symbol = QByteArray(build_stamp::kStampSymbolPrefix) + "mvd5";
    const QByteArray display = fileBytes(QStringLiteral(MVD5_PATH));
    ASSERT_TRUE(display.contains(stamp + '\0'));
    ASSERT_TRUE(display.contains(symbol + '\0'));
    struct Case {
        const char *what;
        QByteArray bytes;
        std::string found;
    };
    const Case cases[] = {
        {"of this build", display, ""},
        {"of another build",
         QByteArray(display).replace(stamp + '\0', other + '\0'),
         "(it has build " + other.toStdString() + ", "},
        {"without a stamp",
         QByteArray(display).replace(symbol + '\0', symbol.left(symbol.size() - 1) + "X" + '\0'),
         "(it has no build stamp, "},
        {"with a stamp that is code", fileBytes(QStringLiteral(FAKE_OLD_DISPLAY_PATH)), "(it has no build stamp, "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        QFile copy(folder.filePath(QStringLiteral("libmvd5.so")));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        ASSERT_EQ(copy.write(c.bytes), c.bytes.size());
        copy.close();
        const std::string told = loadInChild(folder.path());
        if (c.found.empty()) {
            EXPECT_EQ(told, "loaded");
            continue;
        }
        EXPECT_EQ(told.rfind("refused: ", 0), 0u) << told;
        EXPECT_NE(told.find("libmvd5.so in " + folder.path().toStdString() + " is not of the build"), std::string::npos)
            << told;
        EXPECT_NE(told.find(c.found), std::string::npos) << told;
        EXPECT_EQ(told.find('\n'), std::string::npos) << told;
    }
}

// A library of the system under another file name is still one of its
// libraries, known by the stamp symbol it defines: one of another build or
// whose stamp is code is refused, naming the file as it is called; one of
// this build loads.
TEST(ProgramLibraries, LibraryUnderAnotherNameIsCheckedByItsStampSymbol) {
    LanguageOffset = 0;
    const QByteArray stamp(build_stamp::ownStamp());
    const QByteArray other = QByteArray(stamp).replace(stamp.size() - 1, 1, stamp.endsWith('0') ? "1" : "0");
    const QByteArray display = fileBytes(QStringLiteral(MVD5_PATH));
    ASSERT_TRUE(display.contains(stamp + '\0'));
    struct Case {
        const char *what;
        QByteArray bytes;
        std::string found;
    };
    const Case cases[] = {
        {"of this build", display, ""},
        {"of another build",
         QByteArray(display).replace(stamp + '\0', other + '\0'),
         "(it has build " + other.toStdString() + ", "},
        {"with a stamp that is code", fileBytes(QStringLiteral(FAKE_OLD_DISPLAY_PATH)), "(it has no build stamp, "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        QFile copy(folder.filePath(QStringLiteral("libold_display.so")));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        ASSERT_EQ(copy.write(c.bytes), c.bytes.size());
        copy.close();
        const std::string told = loadInChild(folder.path(), QStringLiteral("libold_display.so"));
        if (c.found.empty()) {
            EXPECT_EQ(told, "loaded");
            continue;
        }
        EXPECT_EQ(told.rfind("refused: ", 0), 0u) << told;
        EXPECT_NE(told.find("libold_display.so in " + folder.path().toStdString() + " is not of the build"),
                  std::string::npos)
            << told;
        EXPECT_NE(told.find(c.found), std::string::npos) << told;
    }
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

}  // namespace VELDRA_TEST_FILE
