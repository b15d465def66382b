/*
 * Checks how GetFileName builds the request it hands to the fileChooser seam, and how
 * FileDialogFilters turns the program's filter text into the dialog's filters. The fixture
 * replaces the chooser with a recorder that stores each FileDialogRequest and answers with
 * `answer`, so no dialog opens: nullopt plays a cancel, a string a confirmed choice. Filter text
 * is a run of label|patterns pairs. Each pair becomes its label followed, in brackets, by its
 * patterns, each pattern beside its upper-case twin.
 */
#include "core/file_dialog.h"
#include "core/language.h"
#include "core/parameters.h"

#include "message_recorder.h"
#include "qt_print.h"
#include "text_literals.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace VELDRA_TEST_FILE {

namespace {

class FileDialog : public ::testing::Test {
protected:
    void SetUp() override {
        InitParameters();
        // The lambda captures this fixture's members; seams.reset() in TearDown undoes the
        // replacement.
        seams.replace(fileChooser, [this](const FileDialogRequest &request) -> std::optional<QString> {
            requests.append(request);
            return answer;
        });
    }
    void TearDown() override { seams.reset(); }
    SeamScope seams;
    QList<FileDialogRequest> requests;
    std::optional<QString> answer;
    MessageRecorder recorder;
};

TEST_F(FileDialog, FilterTextBecomesQtFilters) {
    // Worked: "*.im?" gives "*.im? *.IM?"; "*" has no upper-case twin and stays alone.
    EXPECT_EQ(FileDialogFilters(FileTypeFilter),
              (QStringList{text("Image (*.im? *.IM?)"),
                           text("Color table (*.clr *.CLR)"),
                           text("Map (*.bna *.BNA)"),
                           text("Bitmap (*.bmp *.BMP *.gif *.GIF)"),
                           text("Statistics (*.sta *.STA *.xls *.XLS *.mdb *.MDB)"),
                           text("Batch (*.cmd *.CMD)"),
                           text("Header Files (*.txt *.TXT *.xls *.XLS)"),
                           text("All Files (*)")}));
    EXPECT_EQ(FileDialogFilters(QString()), QStringList());
    // A label with empty patterns still gives a filter, with empty brackets; no text gives no
    // filters.
    EXPECT_EQ(FileDialogFilters(text("Odd|")), QStringList{text("Odd ()")});
}

// The types show in the interface language, whatever language the filter
// names them in (English, as the setting stores it); a filter stored with
// the old spelling of the statistics shows the mended one, and a type the
// program does not know shows as it stands.
TEST_F(FileDialog, TypesShowInTheInterfaceLanguage) {
    // A stored label's brackets are dropped and rebuilt from its patterns: "Statisticss
    // (*.sta;*.xls)" shows as "Statistics (*.sta *.STA *.xls *.XLS)", semicolons become spaces and
    // the spelling is mended. Its patterns differ from the shared statistics filter, which adds
    // *.mdb, so both are offered: 3 own filters and 8 shared make 11.
    const QString stored =
        text("Statisticss (*.sta;*.xls)|*.sta;*.xls|Mine (*.xyz)|*.xyz|List (*.lst)|*.lst|") + FileTypeFilter;
    const struct {
        const char *language;
        std::vector<const char *> filters;
    } cases[] = {
        {"English",
         {"Statistics (*.sta *.STA *.xls *.XLS)",
          "Mine (*.xyz *.XYZ)",
          "List (*.lst *.LST)",
          "Image (*.im? *.IM?)",
          "Color table (*.clr *.CLR)",
          "Map (*.bna *.BNA)",
          "Bitmap (*.bmp *.BMP *.gif *.GIF)",
          "Statistics (*.sta *.STA *.xls *.XLS *.mdb *.MDB)",
          "Batch (*.cmd *.CMD)",
          "Header Files (*.txt *.TXT *.xls *.XLS)",
          "All Files (*)"}},
        {"French",
         {"Statistiques (*.sta *.STA *.xls *.XLS)",
          "Mine (*.xyz *.XYZ)",
          "Liste (*.lst *.LST)",
          "Image (*.im? *.IM?)",
          "Table de couleurs (*.clr *.CLR)",
          "Carte (*.bna *.BNA)",
          "Bitmap (*.bmp *.BMP *.gif *.GIF)",
          "Statistiques (*.sta *.STA *.xls *.XLS *.mdb *.MDB)",
          "Macro (*.cmd *.CMD)",
          "Fichiers d'en-tête (*.txt *.TXT *.xls *.XLS)",
          "Tous les fichiers (*)"}},
        {"Spanish",
         {"Estadísticas (*.sta *.STA *.xls *.XLS)",
          "Mine (*.xyz *.XYZ)",
          "Lista (*.lst *.LST)",
          "Imagen (*.im? *.IM?)",
          "Tabla de colores (*.clr *.CLR)",
          "Mapa (*.bna *.BNA)",
          "Mapa de bits (*.bmp *.BMP *.gif *.GIF)",
          "Estadísticas (*.sta *.STA *.xls *.XLS *.mdb *.MDB)",
          "Archivo de comandos (*.cmd *.CMD)",
          "Archivos de encabezamiento (*.txt *.TXT *.xls *.XLS)",
          "Todos los archivos (*)"}},
    };
    for (const auto &c : cases) {
        SetLanguageOffset(QString::fromLatin1(c.language));
        QStringList expected;
        for (const char *filter : c.filters) expected << QString::fromUtf8(filter);
        EXPECT_EQ(FileDialogFilters(stored), expected) << c.language;
    }
    // Back to English, so later tests read English labels.
    SetLanguageOffset(text("English"));
}

TEST_F(FileDialog, RequestFollowsThePath) {
    QTemporaryDir dir;
    // The dialog opens on "*" plus the path's extension, taken from its first dot ("a.b.c" gives
    // "*.b.c"), or on "*.*" when there is none. The initial directory is the path's directory
    // without its last separator, except "/", which stays. It is passed whether or not it exists,
    // as "C:\data" shows, and is empty when the path names no directory.
    const struct {
        QString path;
        const char *fileName;
        QString initialDirectory;
    } cases[] = {
        {text("*.IMG"), "*.IMG", QString()},
        {text("x"), "*.*", QString()},
        {dir.path() + text("/scene.img"), "*.img", dir.path()},
        {text("/"), "*.*", text("/")},
        {text("C:\\data\\x.img"), "*.img", text("C:\\data")},
        {text("a.b.c"), "*.b.c", QString()},
    };
    for (const auto &c : cases) {
        requests.clear();
        QString path = c.path;
        answer = std::nullopt;
        // A cancel returns false and leaves the caller's path as it was.
        EXPECT_FALSE(GetFileName(path, kFileDialogSave, text("Save As")));
        EXPECT_EQ(path, c.path);
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].action, kFileDialogSave);
        EXPECT_EQ(requests[0].title, text("Save As"));
        EXPECT_EQ(requests[0].fileName, text(c.fileName)) << c.path.toStdString();
        EXPECT_EQ(requests[0].initialDirectory, c.initialDirectory) << c.path.toStdString();
        // With no own filter, the 8 shared filters alone are offered.
        EXPECT_EQ(requests[0].filters.size(), 8);
    }
    EXPECT_TRUE(recorder.messages.isEmpty());
}

// A caller's own filter comes first; a shared one of the same patterns
// is not offered a second time.
TEST_F(FileDialog, OwnFilterComesFirstAndOnce) {
    // An own filter is dropped only when its patterns equal a shared one's. "Color table|*.clr"
    // then stands first and the count stays 8, while "Tables|*.clr;*.bna" covers *.clr but is a
    // new filter, giving 9.
    const struct {
        const char *own;
        const char *first;
        qsizetype count;
    } cases[] = {
        {"List (*.lst)|*.lst", "List (*.lst *.LST)", 9},
        {"Color table|*.clr", "Color table (*.clr *.CLR)", 8},
        {"Tables|*.clr;*.bna", "Tables (*.clr *.CLR *.bna *.BNA)", 9},
        {"", "Image (*.im? *.IM?)", 8},
    };
    for (const auto &c : cases) {
        requests.clear();
        QString path = text("x.clr");
        EXPECT_FALSE(GetFileName(path, kFileDialogSave, text("Save As"), text(c.own)));
        ASSERT_EQ(requests.size(), 1);
        ASSERT_FALSE(requests[0].filters.isEmpty());
        EXPECT_EQ(requests[0].filters.first(), text(c.first)) << c.own;
        EXPECT_EQ(requests[0].filters.size(), c.count) << c.own;
        // Colour tables alone, offered once whichever offers them.
        EXPECT_EQ(requests[0].filters.filter(text("(*.clr *.CLR)")).size(), 1) << c.own;
    }
}

TEST_F(FileDialog, ConfirmedChoiceReplacesThePath) {
    QString path = text("*.img");
    answer = text("/data/chosen.img");
    // A confirmed choice overwrites the whole path.
    EXPECT_TRUE(GetFileName(path, kFileDialogOpen, text("Open")));
    EXPECT_EQ(path, text("/data/chosen.img"));
}

TEST_F(FileDialog, MissingChooserIsReported) {
    // An empty chooser means none at all: the call fails and reports an error naming the routine,
    // which a cancel does not.
    const SeamGuard none = fileChooser.replace({});
    QString path = text("*.img");
    EXPECT_FALSE(GetFileName(path, kFileDialogOpen, text("Open")));
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_TRUE(recorder.messages[0].text.contains(text("Routines.GetFileName")));
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
