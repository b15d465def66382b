// The one binder of the program's libraries: an export bound by name with
// the type of the interface's declaration, one rule for an export that
// cannot be bound, and one text codec at the boundary.
#include "core/program_libraries.h"

#include "mvd5.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace VELDRA_TEST_FILE {

namespace {

QString fakeDirectory() { return QFileInfo(QStringLiteral(FAKE_LIBRARY_PATH)).absolutePath(); }
QString fakeFile() { return QFileInfo(QStringLiteral(FAKE_LIBRARY_PATH)).fileName(); }

// Calls `call` and answers the text of the MissingExport it throws, or
// "no throw".
template <class Call>
std::string missingText(Call &&call) {
    try {
        call();
    } catch (const MissingExport &e) {
        return e.what();
    }
    return "no throw";
}

int16_t standInErrorOK() { return 42; }

TEST(LibraryBinder, AnExportIsBoundByNameWithItsDeclaredType) {
    ProgramLibrary library(fakeFile());
    QString error;
    ASSERT_TRUE(library.Load(fakeDirectory(), &error)) << error.toStdString();
    const auto errorOK = LIBRARY_EXPORT(library, mvdErrorOK);
    ASSERT_TRUE(errorOK);
    EXPECT_FALSE(errorOK == nullptr);
    EXPECT_EQ(errorOK(), 7);
    int32_t position = 3;
    char name[8] = {};
    EXPECT_EQ(LIBRARY_EXPORT(library, ParseStringForVariable)("abc", &position, name, sizeof name), 3);
    EXPECT_STREQ(name, "abc");
    library.Release();
}

// Whatever the reason an export cannot be bound, asking says so and calling
// throws one error naming the library and the export; nothing is called.
TEST(LibraryBinder, AMissingExportIsOneErrorAtItsCall) {
    ProgramLibrary loaded(fakeFile());
    ASSERT_TRUE(loaded.Load(fakeDirectory(), nullptr));
    ProgramLibrary notLoaded(QStringLiteral("libnothere.so"));
    ProgramLibrary released(fakeFile());
    ASSERT_TRUE(released.Load(fakeDirectory(), nullptr));
    released.Release();
    ProgramLibrary standInWithout(QStringLiteral("libstandin.so"));
    const SeamGuard nothing = standInWithout.ReplaceExports([](const char *) { return QFunctionPointer(nullptr); });

    const struct {
        const char *what;
        ProgramLibrary &library;
        const char *file;
    } cases[] = {
        {"a loaded library without the export", loaded, nullptr},
        {"a library that is not loaded", notLoaded, "libnothere.so"},
        {"a released library", released, nullptr},
        {"stand-ins without the export", standInWithout, "libstandin.so"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = c.file ? c.file : fakeFile().toStdString();
        // An export the fake does not have (another of the display engine's).
        const auto cancel = LIBRARY_EXPORT(c.library, DisplayRunAwayCancel);
        EXPECT_FALSE(cancel);
        EXPECT_TRUE(cancel == nullptr);
        EXPECT_EQ(missingText([&] { cancel(); }), "The library " + file + " gives no DisplayRunAwayCancel");
        // The text of a call made right away is the same.
        EXPECT_EQ(missingText([&] {
                      LIBRARY_EXPORT(c.library, DisplayRunAwayCancel)
                      ();
                  }),
                  "The library " + file + " gives no DisplayRunAwayCancel");
    }
    // Not loaded: even an export the library would have.
    EXPECT_EQ(missingText([&] {
                  LIBRARY_EXPORT(released, mvdErrorOK)
                  ();
              }),
              "The library " + fakeFile().toStdString() + " gives no mvdErrorOK");
    // A MissingExport is a run-time error that the callers' reports take.
    EXPECT_TRUE((std::is_base_of_v<std::runtime_error, MissingExport>));
    loaded.Release();
}

TEST(LibraryBinder, StandInsAnswerInPlaceOfTheLibraryUntilTheirGuardEnds) {
    ProgramLibrary library(fakeFile());
    ASSERT_TRUE(library.Load(fakeDirectory(), nullptr));
    {
        const SeamGuard outer = library.ReplaceExports([](const char *name) {
            return std::strcmp(name, "mvdErrorOK") == 0 ? reinterpret_cast<QFunctionPointer>(&standInErrorOK)
                                                        : QFunctionPointer(nullptr);
        });
        EXPECT_EQ(LIBRARY_EXPORT(library, mvdErrorOK)(), 42);
        // Only the stand-ins answer: what they lack is missing, even when
        // the library has it.
        EXPECT_FALSE(LIBRARY_EXPORT(library, ParseStringForVariable));
        {
            const SeamGuard inner = library.ReplaceExports([](const char *) { return QFunctionPointer(nullptr); });
            EXPECT_FALSE(LIBRARY_EXPORT(library, mvdErrorOK));
        }
        EXPECT_EQ(LIBRARY_EXPORT(library, mvdErrorOK)(), 42);
    }
    EXPECT_EQ(LIBRARY_EXPORT(library, mvdErrorOK)(), 7);
    library.Release();
}

// The program hands a library UTF-8 and reads a library's texts as UTF-8
// where valid, else as Latin-1, up to the first NUL of the buffer.
TEST(LibraryBinder, OneTextCodecBothWays) {
    EXPECT_EQ(LibraryBytes(QStringLiteral("Régions été/ñ.img")),
              QByteArray("R\xc3\xa9gions \xc3\xa9t\xc3\xa9/\xc3\xb1.img"));
    EXPECT_EQ(LibraryBytes(QString()), QByteArray());

    const struct {
        const char *what;
        QByteArray buffer;
        QString text;
    } cases[] = {
        {"UTF-8", QByteArray("\xc3\xa9t\xc3\xa9\0rest", 10), QStringLiteral("été")},
        {"Latin-1", QByteArray("\xe9t\xe9\0", 4), QStringLiteral("été")},
        {"no NUL: the whole buffer", QByteArray("abc", 3), QStringLiteral("abc")},
        {"NUL first", QByteArray("\0abc", 4), QString()},
        {"empty buffer", QByteArray(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LibraryText(c.buffer.constData(), std::size_t(c.buffer.size())), c.text);
    }

    // A text makes the round trip through a loaded library unchanged.
    ProgramLibrary library(fakeFile());
    ASSERT_TRUE(library.Load(fakeDirectory(), nullptr));
    const QString text = QStringLiteral("données ñ @ 1°");
    int32_t position = 1;
    char name[40] = {};
    LIBRARY_EXPORT(library, ParseStringForVariable)(LibraryBytes(text).constData(), &position, name, sizeof name);
    EXPECT_EQ(LibraryText(name, sizeof name), text);
    library.Release();
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
