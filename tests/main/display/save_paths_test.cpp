// Every save of the main program, as the program wires it: a save over a
// file that a display window shows, or that the save's command reads, is
// refused as the engine refuses an output that is one of its inputs, in
// the user's language, and the file stays as it was; and every save,
// the header the engine saves for the header editor included, shows the
// line of other users' files beside it on screen, in the interface
// language.
#include "batch/batch_build_list.h"
#include "batch/batch_file.h"
#include "batch/list_grid.h"
#include "colour/colour_table_save.h"
#include "commands/command_seams.h"
#include "core/engine_notices.h"
#include "core/file_dialog.h"
#include "display/gif_writer.h"
#include "display/legend_file.h"
#include "display/mvd5_calls.h"
#include "projects/header_engine.h"
#include "projects/header_export.h"
#include "projects/project_file.h"
#include "shell/print_document.h"

#include "common/user_name.h"
#include "wired_program.h"

#include <QCoreApplication>
#include <QImage>
#include <QPrinter>
#include <QScopedValueRollback>

#include <cstring>
#include <functional>

#include <unistd.h>

namespace VELDRA_TEST_FILE {

namespace {

constexpr qint16 kTextInputRefusal = 8460;  // "it is also an input of the command"
constexpr uid_t kNobody = 65534;

QByteArray bytesOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

class SavePaths : public WiredProgram {
protected:
    void SetUp() override {
        WiredProgram::SetUp();
        seams_.replace(veldra::commands::yesNoAsker, [](const QString &, const QString &) { return true; });
    }

    // One save of the program to `target`; the reason it handed back, if
    // any (a save that reports itself leaves it empty).
    struct Save {
        const char *what;
        std::function<QString(const QString &target)> run;
        // What the save adds to the name it is given.
        const char *suffix = "";
    };

    // The program's saves, each to the name it is given.
    std::vector<Save> saves() {
        return {
            {"File Save Bitmap of a window",
             [this](const QString &target) {
                 run(window(), QStringLiteral("File Save Bitmap"), target + QStringLiteral(", 0"));
                 return QString();
             }},
            {"File Save Bitmap as a GIF",
             [this](const QString &target) {
                 const QScopedValueRollback gif(GifOutput, true);
                 run(window(), QStringLiteral("File Save Bitmap"), target + QStringLiteral(".gif, 0"));
                 return QString();
             },
             ".gif"},
            {"File Save Text of a text window",
             [this](const QString &target) {
                 FormSub *text = open(QStringLiteral("File New Text"), QString());
                 run(text, QStringLiteral("File Save Text"), target);
                 text->Discard();
                 return QString();
             }},
            {"a digitized point",
             [this](const QString &target) {
                 const QScopedValueRollback name(MapName, target), append(MapAppend, QStringLiteral("N"));
                 window()->drawing().PendingMapCommand = QStringLiteral("Draw Map Point");
                 window()->drawing().CoordList = QStringLiteral("2,2");
                 window()->mouse().SaveDigitizing();
                 return QString();
             }},
            {"a project",
             [](const QString &target) {
                 ProjectSave(target, ProjectModel{}, false);
                 return QString();
             }},
            {"the list builder's list",
             [](const QString &target) {
                 ListGrid grid;
                 grid.newList(1, 1);
                 QString error;
                 grid.save(target, &error);
                 return error;
             }},
            {"a list built by a batch line",
             [](const QString &target) {
                 const QScopedValueRollback name(ListName, target);
                 BatchBuildList(target + QStringLiteral(", a, b"));
                 return QString();
             }},
            {"a batch file",
             [](const QString &target) {
                 QString error;
                 BatchSaveFile(target, &error);
                 return error;
             }},
            {"a legend file",
             [](const QString &target) {
                 QString error;
                 WriteLegendFile(target, LegendFileValues{}, error);
                 return error;
             }},
            {"a colour table",
             [](const QString &target) {
                 QString error;
                 colour::SaveColourTableFile(target, {{"0", "1", "2", "3", "4", "a"}}, {}, &error);
                 return error;
             }},
            {"a printed document",
             [](const QString &target) {
                 QPrinter printer;
                 printer.setOutputFormat(QPrinter::PdfFormat);
                 printer.setOutputFileName(target);
                 PrintDocument document;
                 QString error;
                 if (document.Begin(printer, QStringLiteral("page"), &error)) document.End(&error);
                 return error;
             }},
        };
    }
};

}  // namespace

// The image of the window, a second one shown under a GIF's name, and
// what a save's command read: each save meets them as its inputs.
TEST_F(SavePaths, ASaveOverAFileAWindowShowsOrItsCommandReadsIsRefused) {
    const QString gif = writeImage(QStringLiteral("shown.gif"), {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    ASSERT_NE(open(QStringLiteral("File Open Image"), gif + QStringLiteral(",,") + table_), nullptr);
    const QString read = writeImage(QStringLiteral("read.img"), {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2});
    std::vector<Save> all = saves();
    // What a command reads: the colour-table editor's image, the image
    // whose header is exported.
    all.push_back({"a colour table over the image its editor read", [read](const QString &) {
                       QString error;
                       colour::SaveColourTableFile(read, {{"0", "1", "2", "3", "4", "a"}}, {read}, &error);
                       return error;
                   }});
    all.push_back({"a header export over its image", [this, read](const QString &) {
                       seams_.replace(fileChooser, [read](const FileDialogRequest &) { return read; });
                       ExportImageHeader(read);
                       return QString();
                   }});
    for (const char *language : {"English", "French", "Spanish"}) {
        SetLanguageOffset(QString::fromLatin1(language));
        for (const Save &save : all) {
            SCOPED_TRACE(std::string(language) + ": " + save.what);
            const QString met = *save.suffix ? gif : image_;
            const QByteArray before = bytesOf(met);
            const QByteArray readBefore = bytesOf(read);
            shown_.list.clear();
            const QString told = said(save.run(met.chopped(qsizetype(std::strlen(save.suffix)))));
            EXPECT_TRUE(told.contains(GetText(kTextInputRefusal))) << qPrintable(told);
            // The program's own words around it are the language's too.
            if (LanguageOffset != 0) {
                for (const char *english : {"Unable to", "cannot be written", "Choose a printer"})
                    EXPECT_FALSE(told.contains(QLatin1String(english))) << qPrintable(told);
            }
            EXPECT_EQ(bytesOf(met), before);
            EXPECT_EQ(bytesOf(read), readBefore);
        }
    }
    // Nothing was left beside them.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("veldra")), QStringList());
}

// A picture save writes pictures: a picture that a window shows is saved
// anew (a drawing on a bitmap kept under its name), as a BMP or a GIF,
// while the image the first window shows stays refused (above).
TEST_F(SavePaths, APictureSaveWritesOverAPictureAWindowShows) {
    for (const char *name : {"shown.bmp", "shown.gif"}) {
        SCOPED_TRACE(name);
        const QScopedValueRollback gif(GifOutput, true);
        const QString picture = path(QString::fromLatin1(name));
        QImage white(8, 6, QImage::Format_RGB32);
        white.fill(Qt::white);
        ASSERT_TRUE(std::strstr(name, "gif") ? clsGIF().SaveGIF(white, picture) : white.save(picture, "BMP"));
        // Bytes after the picture, which a reader passes over and a save
        // does not write: the file saved anew differs from the one shown.
        QFile tail(picture);
        ASSERT_TRUE(tail.open(QIODevice::Append));
        tail.write("old");
        tail.close();
        FormSub *shown = open(QStringLiteral("File Open Bitmap"), picture + QStringLiteral(", 0, 0, 0, 0, , "));
        ASSERT_NE(shown, nullptr);
        const QByteArray before = bytesOf(picture);
        shown_.list.clear();
        run(shown, QStringLiteral("File Save Bitmap"), picture + QStringLiteral(", 0"));
        EXPECT_EQ(said(QString()), QString());
        EXPECT_NE(bytesOf(picture), before);
        EXPECT_FALSE(QImage(picture).isNull());
    }
}

// A file of another user named like a copy of old content beside the
// file: every save says so in a box, in the interface language, whether
// the program or the engine wrote the file.
TEST_F(SavePaths, EverySaveShowsTheLineOfOtherUsersFilesBesideIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may make a file of another user";
    SetLanguageOffset(QStringLiteral("French"));
    std::vector<Save> all = saves();
    all.push_back({"the header the header editor saves", [this](const QString &target) {
                       QFile::copy(image_, target);
                       ImageHeader header{};
                       if (LoadImageHeader(target, header, QStringLiteral("FormHeader.ButtonOK_Click")))
                           SaveImageHeader(target, header, QStringLiteral("FormHeader.ButtonOK_Click"));
                       return QString();
                   }});
    all.push_back({"a header export", [this](const QString &target) {
                       seams_.replace(fileChooser, [target](const FileDialogRequest &) { return target; });
                       ExportImageHeader(image_);
                       return QString();
                   }});
    int n = 0;
    for (const Save &save : all) {
        SCOPED_TRACE(save.what);
        const QString leaf = QStringLiteral("out%1.txt").arg(++n);
        const QString written = leaf + QString::fromLatin1(save.suffix);
        const QString planted = path(written + QStringLiteral(".veldra-before.Ab12Cd"));
        writeFile(written + QStringLiteral(".veldra-before.Ab12Cd"), "planted");
        ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), kNobody, kNobody), 0);
        shown_.list.clear();
        const QString error = save.run(path(leaf));
        EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
        const QString line =
            LeftBehindLine({.copies = 1, .owners = {engine::user_name(kNobody)}}, written.toStdString());
        EXPECT_TRUE(line.contains(QStringLiteral("près de"))) << qPrintable(line);
        EXPECT_TRUE(said(QString()).contains(line)) << qPrintable(said(error));
        QFile::remove(planted);
    }
}

}  // namespace VELDRA_TEST_FILE
