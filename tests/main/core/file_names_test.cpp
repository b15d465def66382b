/*
 * Checks the file-name helpers. ParseFileName splits a path into drive, directory, name and
 * extension, and ParseFileNameFor returns one of those parts. FileExists and FileExistsOrEmpty
 * test a path or a wildcard against a temporary directory. LocalPath maps backslashes for a path
 * found on disk, and FileOpen reads a text file line by line. The FilesOnDisk fixture writes its
 * files afresh for each test, so the wildcard cases see exactly what SetUp made.
 */
#include "core/file_names.h"
#include "core/text_file.h"

#include "message_recorder.h"
#include "qt_print.h"
#include "text_literals.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

// The bytes reach the disk when `file` closes at the end of the helper, before the caller reads
// them.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(FileNames, ParseFileNameSplitsFourParts) {
    // A drive is taken only as a letter and a colon at the start, so "ab:c" has none. The
    // directory runs to the last separator of either kind. The extension starts at the name's
    // first dot ("a.b.c" gives "a" and ".b.c"), so a name that starts with a dot is all extension.
    // Dots in the directory count for nothing.
    const struct {
        const char *path;
        const char *drive;
        const char *directory;
        const char *name;
        const char *extension;
    } cases[] = {
        {"C:\\data\\x.img", "C:", "\\data\\", "x", ".img"},
        {"x", "", "", "x", ""},
        {"/data/maps/x.img", "", "/data/maps/", "x", ".img"},
        {"data/x.IMG", "", "data/", "x", ".IMG"},
        {"a.b.c", "", "", "a", ".b.c"},
        {"\\\\server\\share\\file.txt", "", "\\\\server\\share\\", "file", ".txt"},
        {"C:x.img", "C:", "", "x", ".img"},
        {"/data/maps/", "", "/data/maps/", "", ""},
        {"/data.d/x", "", "/data.d/", "x", ""},
        {"/mixed\\dir/y.dbf", "", "/mixed\\dir/", "y", ".dbf"},
        {"*.IMG", "", "", "*", ".IMG"},
        {"/home/u/.hidden", "", "/home/u/", "", ".hidden"},
        {"", "", "", "", ""},
        {"ab:c", "", "", "ab:c", ""},
    };
    for (const auto &c : cases) {
        // Every part starts as "old", so an empty result proves the part was written and not left
        // alone.
        QString drive = text("old"), directory = text("old"), name = text("old"), extension = text("old");
        ParseFileName(text(c.path), drive, directory, name, extension);
        EXPECT_EQ(drive, text(c.drive)) << c.path;
        EXPECT_EQ(directory, text(c.directory)) << c.path;
        EXPECT_EQ(name, text(c.name)) << c.path;
        EXPECT_EQ(extension, text(c.extension)) << c.path;
    }
}

TEST(FileNames, ParseFileNameForChoosesOnePartByUpperCasedWord) {
    const QString path = text("C:\\data\\x.img");
    const struct {
        const char *part;
        // The word is matched in any case. "PATH" and "FILE" choose the directory and the name,
        // and a word not known, or none, gives empty.
        const char *result;
    } cases[] = {{"DRIVE", "C:"},
                 {"drive", "C:"},
                 {"Path", "\\data\\"},
                 {"FILE", "x"},
                 {"extension", ".img"},
                 {"NAME", ""},
                 {"", ""}};
    for (const auto &c : cases) EXPECT_EQ(ParseFileNameFor(text(c.part), path), text(c.result)) << c.part;
}

class FilesOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        writeFile(path("scene.img"), "x");
        writeFile(path("Table.DBF"), "x");
        writeFile(path(".hidden.clr"), "x");
        writeFile(path("noext"), "x");
        // A directory whose name fits the .bna wildcard, to show that only files count.
        ASSERT_TRUE(QDir(dir.path()).mkdir(text("maps.bna")));
    }
    QString path(const char *name) const { return dir.path() + u'/' + text(name); }
    QTemporaryDir dir;
};

TEST_F(FilesOnDisk, FileExistsMatchesOrdinaryFilesAndWildcards) {
    const struct {
        const char *name;
        // A plain name matches only in its exact case; a wildcard matches in any case ("t?ble.dbf"
        // finds Table.DBF). A file whose name starts with a dot is never found, even when named
        // exactly. "?" takes exactly one character, so "scene.img?" fails.
        bool exists;
    } cases[] = {
        {"scene.img", true},
        {"SCENE.IMG", false},
        {"*.img", true},
        {"*.IMG", true},
        {"sc?ne.*", true},
        {"*.im?", true},
        {"*.lan", false},
        {"*.bna", false},
        {"maps.bna", false},
        {"*.clr", false},
        {".hidden.clr", false},
        {"*.*", true},
        {"noext", true},
        {"no*", true},
        {"missing.img", false},
        {"*", true},
        {"t?ble.dbf", true},
        {"scene.img?", false},
    };
    for (const auto &c : cases) EXPECT_EQ(FileExists(path(c.name)), c.exists) << c.name;
    EXPECT_FALSE(FileExists(QString()));
    EXPECT_FALSE(FileExists(path("nodir/*.img")));
}

TEST_F(FilesOnDisk, FileExistsAcceptsBackslashes) {
    QString windowsStyle = dir.path() + text("\\scene.img");
    EXPECT_TRUE(FileExists(windowsStyle));
    EXPECT_EQ(LocalPath(windowsStyle), path("scene.img"));
    // A path that names nothing on disk comes back as it was given.
    EXPECT_EQ(LocalPath(text("\\nowhere\\x")), text("\\nowhere\\x"));
}

TEST_F(FilesOnDisk, FileExistsOrEmptyAcceptsTheEmptyPath) {
    EXPECT_TRUE(FileExistsOrEmpty(QString()));
    EXPECT_TRUE(FileExistsOrEmpty(path("*.IMG")));
    // Only the hidden file ends in .clr, so nothing matches.
    EXPECT_FALSE(FileExistsOrEmpty(path("*.CLR")));
}

TEST_F(FilesOnDisk, FileOpenReadsLinesOfEitherEndingAndReportsFailures) {
    // The fourth line is Latin-1 bytes beside a UTF-8 line, and both read as "déjà".
    writeFile(path("lines.txt"), "one\r\ntwo\nd\xc3\xa9j\xc3\xa0\r\nd\xe9j\xe0\nlast");
    TextFileIn file;
    ASSERT_TRUE(FileOpen(path("lines.txt"), file));
    QStringList lines;
    QString line;
    while (file.readLine(line)) lines << line;
    EXPECT_EQ(lines, (QStringList{text("one"), text("two"), text("déjà"), text("déjà"), text("last")}));
    // The last line has no ending of its own.
    EXPECT_FALSE(file.lastLineEnded());

    MessageRecorder recorder;
    TextFileIn missing;
    EXPECT_FALSE(FileOpen(path("missing.txt"), missing));
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_TRUE(recorder.messages[0].text.contains(text("Routines.FileOpen")));
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
