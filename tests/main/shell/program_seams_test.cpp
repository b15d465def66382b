// The program's wiring leaves no seam empty: every seam of every layer
// (each enters the table of seams when it is made, so a new one cannot be
// missed here) holds the program's part once the composition root has
// connected the main window, and the root's bindings end with its links.
#include "core/seam.h"
#include "shell/form_main.h"
#include "shell/program_links.h"

#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace VELDRA_TEST_FILE {

namespace {

// "layer/file.h:line" of a seam's declaration (the headers are reached
// through each layer's include folder).
QString declaration(const SeamEntry &seam) {
    const std::filesystem::path file(seam.where().file_name());
    return QString::fromStdString((file.parent_path().filename() / file.filename()).generic_string()) + u':' +
           QString::number(seam.where().line());
}

QStringList seamsWithoutTheirPart() {
    QStringList empty;
    for (const SeamEntry *seam : seamTable())
        if (!seam->holdsProgramPart()) empty << declaration(*seam);
    return empty;
}

TEST(ProgramSeams, TheProgramsWiringBindsEverySeam) {
    // Every layer's seams are in the table (the test is linked with the
    // whole of each layer's library): one of the core, one of the batch
    // runtime, one of the colour editors.
    QStringList declared;
    for (const SeamEntry *seam : seamTable()) declared << declaration(*seam);
    for (const char *file : {"core/error_reporter.h", "batch/batch_seams.h", "colour/lut_editor.h"})
        EXPECT_TRUE(declared.filter(QLatin1String(file)).size() > 0) << file;

    const QStringList before = seamsWithoutTheirPart();
    EXPECT_FALSE(before.isEmpty()) << "the seams that only the program binds";
    {
        ProgramLinks links;
        const QString bin = QStringLiteral(PROGRAM_DIRECTORY);
        FormMain form(QDir(bin).filePath(QStringLiteral("veldra51")), bin, QString());
        links.Connect(form);
        const QStringList empty = seamsWithoutTheirPart();
        EXPECT_TRUE(empty.isEmpty()) << "left without the program's part: " << qPrintable(empty.join(u' '));
    }
    // The links are gone: what they bound is empty again.
    EXPECT_EQ(seamsWithoutTheirPart(), before);
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
