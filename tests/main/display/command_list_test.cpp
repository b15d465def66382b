/*
 * Tests the command-list helpers. It checks which command names a window's list keeps, the item
 * format of name, tab and parameters and how it splits, and when a list holds a map for the legend
 * menu. It also checks which files the list's commands read, with chosen kinds left out.
 */
#include "display/command_list.h"

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

TEST(CommandList, KeepsOnlyDrawFileAndGraphCommands) {
    const struct {
        const char *name;
        bool kept;
    } cases[] = {
        {"File Open Image", true},
        {"File Close", true},
        {"File Save Text", true},
        {"Draw Point", true},
        {"View Graph Histogram", true},
        {"View Zoom In", false},
        {"View Redraw", false},
        {"Edit Undo", false},
        {"file open image", false},
        {"View graph Histogram", false},
        {"Batch Play", false},
    };
    // Matching is case-sensitive. Names under File, Draw and View Graph are kept; other View
    // commands, Edit, Batch and lower-case spellings are not.
    for (const auto &c : cases) EXPECT_EQ(IsListedCommand(QString::fromLatin1(c.name)), c.kept) << c.name;
}

TEST(CommandList, ItemIsNameTabParameters) {
    const QString item = CommandListItem(QStringLiteral("File Open Image"), QStringLiteral("a.img,,b.clr"));
    EXPECT_EQ(item, QStringLiteral("File Open Image\ta.img,,b.clr"));
    QString name, parameters;
    ASSERT_TRUE(SplitCommandListItem(item, name, parameters));
    EXPECT_EQ(name, QStringLiteral("File Open Image"));
    EXPECT_EQ(parameters, QStringLiteral("a.img,,b.clr"));
}

TEST(CommandList, SplitsAtTheFirstTabOnly) {
    QString name = QStringLiteral("kept"), parameters = QStringLiteral("kept");
    // Only the first tab separates; later tabs stay in the parameters.
    ASSERT_TRUE(SplitCommandListItem(QStringLiteral("Draw Text\tArial,1,a\tb"), name, parameters));
    EXPECT_EQ(parameters, QStringLiteral("Arial,1,a\tb"));
    EXPECT_FALSE(SplitCommandListItem(QStringLiteral("Draw Text"), name, parameters));
    // The failed split left name as the previous split set it, so a split without a tab does not
    // overwrite its outputs.
    EXPECT_EQ(name, QStringLiteral("Draw Text"));
}

TEST(CommandList, LegendMenuFollowsItemsHoldingMap) {
    EXPECT_FALSE(ListHoldsMap({}));
    EXPECT_FALSE(ListHoldsMap({QStringLiteral("File Open Image\ta,,b")}));
    EXPECT_TRUE(ListHoldsMap({QStringLiteral("File Open Image\ta,,b"), QStringLiteral("File Open Map\tx.bna")}));
    // Map detection is case-sensitive: "map.img" does not count, while "Map.img" does.
    EXPECT_FALSE(ListHoldsMap({QStringLiteral("File Open Image\tmap.img,,b")}));
    EXPECT_TRUE(ListHoldsMap({QStringLiteral("File Open Image\tMap.img,,b")}));
}

// The files a window shows are those its list's commands read, each once:
// a save's output is none of them, and the kinds a save writes are left
// out when it asks.
TEST(CommandList, FilesAreTheRowsThatNameFilesRead) {
    // The list mixes duplicates (a.img and c.clr twice), an empty file parameter, a save's output
    // o.bmp and a row without a tab. None of these add a second or extra file to the expected
    // results.
    const QStringList list{
        QStringLiteral("File Open Image\ta.img, d.img, c.clr, 0, 0, 0, 0"),
        QStringLiteral("File Open Map\tm.bna, 1, 1, 1, 1, t.csv, F, k.clr"),
        QStringLiteral("Draw Map Point\tw.bna, 1, 2, 3, Well, A, N, 4, 5"),
        QStringLiteral("File Save Bitmap\to.bmp, 0"),
        QStringLiteral("Draw Bitmap\tp.bmp, 1, 1"),
        QStringLiteral("File Open Image\ta.img, , c.clr, 0, 0, 0, 0"),
        QStringLiteral("no tab"),
    };
    const struct {
        QStringList kindsLeftOut;
        QStringList files;
    } cases[] = {
        {{}, {"a.img", "d.img", "c.clr", "m.bna", "t.csv", "k.clr", "w.bna", "p.bmp"}},
        {{"MapName"}, {"a.img", "d.img", "c.clr", "t.csv", "k.clr", "p.bmp"}},
        {{"ClrName", "DatColors"}, {"a.img", "d.img", "m.bna", "t.csv", "w.bna", "p.bmp"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FilesOfCommandList(list, c.kindsLeftOut), c.files) << c.kindsLeftOut.join(u' ').toStdString();
}

}  // namespace VELDRA_TEST_FILE
