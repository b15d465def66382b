// The View Graph handlers: the linked graphs join the active window and its
// new graph window, the other graph commands open a window of their own.
#include "handler_bench.h"

#include "core/language.h"

#include <QMdiArea>

namespace VELDRA_TEST_FILE {

namespace {

// A fixture with no members of its own: the bench's main window, scripted dialog and recorders
// serve every test below.
class GraphHandlers : public HandlerBench {};

TEST_F(GraphHandlers, LinkedGraphJoinsTheActiveWindowWithItsNewGraphWindow) {
    const struct {
        const char *name;
        bool imageSeries;
    } cases[] = {{"View Graph Image Series", true}, {"View Graph Map Data", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FormSub *source = window(QStringLiteral("Image"));
        // A non-zero mouse mode is set here so the check further down can show that the handler
        // puts it back to 0.
        source->drawing().MouseMode = 4;
        source->showMaximized();
        // The one typed row is the list file, seen after the "|" in the text the new graph window
        // is handed.
        typed = {"graph.lst"};
        ASSERT_TRUE(dispatch(QString::fromLatin1(c.name)));
        ASSERT_EQ(handed.size(), 1u);
        EXPECT_EQ(handed[0], QStringLiteral("New:") + QString::fromLatin1(c.name) + QStringLiteral("|graph.lst"));
        // The handler takes the source out of its maximized state before the graph window joins
        // it.
        EXPECT_FALSE(source->isMaximized());
        ASSERT_TRUE(source->graphLinks().GraphWindowExists);
        // The links join the windows' graph parts.
        const WindowGraph *linked = source->graphLinks().GraphWindow.data();
        FormSub *graph = nullptr;
        // The link holds a graph part, not a window, so the sub-window whose graph part is that
        // address is searched for among all children of the MDI area.
        for (QMdiSubWindow *child : form->mdiArea()->subWindowList())
            if (auto *sub = qobject_cast<FormSub *>(child); sub != nullptr && &sub->graph() == linked) graph = sub;
        ASSERT_NE(graph, nullptr);
        ASSERT_NE(graph, source);
        EXPECT_EQ(graph->graphLinks().GraphImageWindowExists, c.imageSeries);
        EXPECT_EQ(graph->graphLinks().GraphMapWindowExists, !c.imageSeries);
        // The back link is of the kind the command names: Image Series links through
        // GraphImageWindow, Map Data through GraphMapWindow, and it points at the source's graph
        // part.
        EXPECT_EQ((c.imageSeries ? graph->graphLinks().GraphImageWindow : graph->graphLinks().GraphMapWindow).data(),
                  &source->graph());
        // The source has its plain pointer and is the active window again.
        EXPECT_EQ(source->drawing().MouseMode, 0);
        EXPECT_EQ(form->mdiArea()->currentSubWindow(), source);
        // Closing the graph window clears the source's link, so the next case starts with no graph
        // window.
        graph->close();
        EXPECT_FALSE(source->graphLinks().GraphWindowExists);
        // Emptied so that the next case's size check of 1 counts only its own dispatch.
        handed.clear();
    }
}

TEST_F(GraphHandlers, LinkedGraphNeedsAWindowTheOthersDoNot) {
    // With no window open the linked graph shows one message and opens neither a dialog nor a
    // window.
    ASSERT_TRUE(dispatch(QStringLiteral("View Graph Image Series")));
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0].text, GetText(8599));
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(form->registry().SubWinCount, 0);

    // The empty second row still reaches the handed text, as the trailing comma of "a.img,".
    typed = {"a.img", ""};
    ASSERT_TRUE(dispatch(QStringLiteral("View Graph Histogram")));
    EXPECT_EQ(form->registry().SubWinCount, 1);
    typed = {"t.csv", "B"};
    ASSERT_TRUE(dispatch(QStringLiteral("View Graph Data Row")));
    EXPECT_EQ(form->registry().SubWinCount, 2);
    EXPECT_EQ(handed, (std::vector<QString>{"New:View Graph Histogram|a.img,", "New:View Graph Data Row|t.csv,B"}));
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
