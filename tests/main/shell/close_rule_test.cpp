// Every window whose close asks whether to save what changed follows one
// rule for the answer (commands/close_question.h): here, a Yes whose save
// fails by throwing keeps the window open with what changed in it, and
// the failure is reported, whichever window asks: the project window, the
// header editor, the legend editor, the colour-table editor, the
// calibrated colour-table editor, the list builder and a text window. And
// an editor beside the main window that a cancelled save dialog keeps open
// comes to the front.
#include "batch/form_list.h"
#include "colour/colour_grid.h"
#include "colour/form_editor.h"
#include "colour/form_legend.h"
#include "colour/form_lut_editor.h"
#include "commands/close_question.h"
#include "commands/project_state.h"
#include "core/file_dialog.h"
#include "core/parameters.h"
#include "display/form_sub.h"
#include "display/window_executor.h"
#include "handler_bench.h"
#include "list_builder_typing.h"
#include "named_command.h"
#include "orb_image.h"
#include "projects/form_header.h"
#include "projects/form_project.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

namespace VELDRA_TEST_FILE {

namespace {

// The window whose close asks.
enum class Asker { ProjectWindow, HeaderEditor, LegendEditor, ColourTableEditor, LutEditor, ListBuilder, TextWindow };

struct ThrowCase {
    const char *name;
    Asker asker;
};

void PrintTo(const ThrowCase &c, std::ostream *out) { *out << c.name; }

// The main window with its handlers and the real libraries; every close
// question answered Yes, and every save's name and the project's save
// dialog failing by throwing.
class SaveThrowingAtTheClose : public HandlerBench, public ::testing::WithParamInterface<ThrowCase> {
protected:
    void SetUp() override {
        HandlerBench::SetUp();
        ASSERT_TRUE(dir.isValid());
        form->show();
        replaced.replace(veldra::commands::closeAsker, [this](const QString &text, const QString &) {
            asked << text;
            return veldra::commands::CloseAnswer::Yes;
        });
        replaced.replace(fileChooser, [](const FileDialogRequest &) -> std::optional<QString> {
            throw std::runtime_error("The file dialog failed");
        });
        replaced.replace(veldra::commands::optionsDialogRunner, [](veldra::commands::OptionsForm &) -> bool {
            throw std::runtime_error("The parameter dialog failed");
        });
        QByteArray pixels(20 * 10, '\1');
        write(QStringLiteral("a.orb"), orbImageBytes(geographicImageHeader(20, 10, 0.1), pixels));
        write(QStringLiteral("a.clr"), "Colours\r\n0\t0\t255\t0\t0\tred\r\n1\t1\t0\t255\t0\tgreen\r\n");
    }
    void TearDown() override {
        ProjectChanged = false;
        CloseProject();
        HandlerBench::TearDown();
    }

    QString path(const QString &name) const { return dir.filePath(name); }
    void write(const QString &name, const QByteArray &bytes) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
    QStringList asked;
    QScopedValueRollback<QString> clrName{ClrName}, imgName{ImgName}, legName{LegName}, listChoice{ListChoice};
};

// The window is changed and closed; the close asks, the Yes saves, the save
// throws: the window stays, as changed, and the failure is reported.
TEST_P(SaveThrowingAtTheClose, KeepsTheWindowOpenWithItsChanges) {
    switch (GetParam().asker) {
        case Asker::ProjectWindow: {
            ASSERT_TRUE(dispatch(QStringLiteral("File New Project")));
            const QPointer<FormProject> project(FormProject::Current());
            ASSERT_TRUE(project);
            ProjectChanged = true;
            // Its own close, as File Close of the project does.
            project->close();
            EXPECT_EQ(FormProject::Current(), project.data());
            EXPECT_TRUE(ProjectOpen);
            EXPECT_TRUE(ProjectChanged);
            break;
        }
        case Asker::HeaderEditor: {
            ImgName = path(QStringLiteral("a.orb"));
            FormHeader header(NamedCall(QStringLiteral("Process Header Edit")));
            header.show();
            header.FormActivate();
            // A number that the header cannot hold: its save throws.
            header.Heightbox->setText(QStringLiteral("99999"));
            header.ButtonOK->setEnabled(true);
            header.close();
            EXPECT_TRUE(header.isVisible());
            EXPECT_EQ(header.Heightbox->text(), QStringLiteral("99999"));
            EXPECT_TRUE(header.ButtonOK->isEnabled());
            header.ButtonOK->setEnabled(false);
            header.close();
            break;
        }
        case Asker::LegendEditor: {
            LegName.clear();
            colour::OptionsEditLegendFile();
            const QPointer<colour::FormLegend> legend(colour::FormLegend::instance());
            ASSERT_TRUE(legend);
            legend->LegendTitleBox->setText(QStringLiteral("Rain"));
            emit legend->LegendTitleBox->textEdited(QStringLiteral("Rain"));
            legend->editor.changed = true;
            legend->close();
            ASSERT_TRUE(legend);
            EXPECT_TRUE(legend->isVisible());
            EXPECT_TRUE(legend->editor.changed);
            EXPECT_EQ(legend->LegendTitleBox->text(), QStringLiteral("Rain"));
            legend->editor.changed = false;
            legend->editor.saved = legend->boxTexts();
            legend->close();
            break;
        }
        case Asker::ColourTableEditor: {
            // A table of a name that is no file yet: its save asks the name.
            ClrName = path(QStringLiteral("new.clr"));
            const QPointer<colour::FormEditor> editor(new colour::FormEditor);
            editor->show();
            ASSERT_GT(editor->editor.grid.rows(), 1);
            editor->editor.grid.setCellText(1, colour::kColumnRed, QStringLiteral("7"));
            editor->editor.changed = true;
            editor->refresh();
            editor->close();
            ASSERT_TRUE(editor);
            EXPECT_TRUE(editor->isVisible());
            EXPECT_TRUE(editor->editor.changed);
            EXPECT_EQ(editor->editor.grid.text(1, colour::kColumnRed), QStringLiteral("7"));
            editor->editor.changed = false;
            editor->close();
            delete editor.data();
            break;
        }
        case Asker::LutEditor: {
            // The table and image are chosen in the parameter dialog.
            SeamGuard chosen =
                veldra::commands::optionsDialogRunner.replace([this](veldra::commands::OptionsForm &dialog) {
                    dialog.rows[0].text = path(QStringLiteral("a.clr"));
                    dialog.rows[1].text = path(QStringLiteral("a.orb"));
                    return true;
                });
            colour::FormLUTeditor editor;
            chosen.reset();
            editor.show();
            ASSERT_GT(editor.editor.classCount(), 0);
            editor.editor.rows[0].legend = QStringLiteral("dry");
            editor.editor.changed = true;
            // A table saved under a new name: the name is asked.
            editor.editor.newTable = true;
            editor.close();
            EXPECT_TRUE(editor.isVisible());
            EXPECT_TRUE(editor.editor.changed);
            EXPECT_EQ(editor.editor.row(1).legend, QStringLiteral("dry"));
            editor.editor.changed = false;
            editor.close();
            break;
        }
        case Asker::ListBuilder: {
            ListChoice = path(QStringLiteral("kept.lst"));
            FormList list;
            list.show();
            list.Select({1, 1, 1, 1});
            typeInCell(list, QStringLiteral("/d/a.img"));
            list.reject();
            EXPECT_TRUE(list.isVisible());
            EXPECT_TRUE(list.ListChanged());
            EXPECT_EQ(list.GridList()->item(1, 1)->text(), QStringLiteral("/d/a.img"));
            break;
        }
        case Asker::TextWindow: {
            // Its save is File Save Text run in the window, which fails by
            // throwing.
            const SeamGuard failing = WindowExecutor::standIn.replace([](FormSub &, const CommandCall &call) -> bool {
                if (call.record == FindCommand(CommandId::FileSaveText))
                    throw std::runtime_error("The text could not be written");
                return true;
            });
            const QPointer<FormSub> text(window(QStringLiteral("Text")));
            ASSERT_TRUE(text);
            text->TextBox()->show();
            text->TextBox()->setPlainText(QStringLiteral("notes"));
            ASSERT_TRUE(text->files().textChanged());
            text->close();
            ASSERT_TRUE(text);
            EXPECT_FALSE(text->Unloaded());
            EXPECT_TRUE(text->files().textChanged());
            EXPECT_EQ(text->TextBox()->toPlainText(), QStringLiteral("notes"));
            text->Discard();
            break;
        }
    }
    EXPECT_EQ(asked.size(), 1) << asked.join(u'|').toStdString();
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_FALSE(messages.messages[0].text.isEmpty());
    messages.messages.clear();
}

constexpr ThrowCase kThrowCases[] = {
    {"ProjectWindow", Asker::ProjectWindow},
    {"HeaderEditor", Asker::HeaderEditor},
    {"LegendEditor", Asker::LegendEditor},
    {"ColourTableEditor", Asker::ColourTableEditor},
    {"LutEditor", Asker::LutEditor},
    {"ListBuilder", Asker::ListBuilder},
    {"TextWindow", Asker::TextWindow},
};

INSTANTIATE_TEST_SUITE_P(Windows, SaveThrowingAtTheClose, ::testing::ValuesIn(kThrowCases),
                         [](const ::testing::TestParamInfo<ThrowCase> &info) { return std::string(info.param.name); });

// The editors whose window stands beside the main window rather than over it.
enum class Editor { Legend, ColourTable, LutTable };

struct FrontCase {
    const char *name;
    Editor editor;
};

void PrintTo(const FrontCase &c, std::ostream *out) { *out << c.name; }

// Makes `window` the active window, as the window system does once it has
// handed it the activation.
bool activate(QWidget &window) {
    window.activateWindow();
    for (int pass = 0; pass < 10 && QApplication::activeWindow() != &window; ++pass) QCoreApplication::processEvents();
    return QApplication::activeWindow() == &window;
}

// The main window maximised, every close question answered Yes and every
// save dialog cancelled; the dialog, as it closes, hands the activation
// back to the main window it belongs to.
class SaveDialogCancelledAtTheClose : public HandlerBench, public ::testing::WithParamInterface<FrontCase> {
protected:
    void SetUp() override {
        HandlerBench::SetUp();
        ASSERT_TRUE(dir.isValid());
        form->showMaximized();
        replaced.replace(veldra::commands::closeAsker,
                         [](const QString &, const QString &) { return veldra::commands::CloseAnswer::Yes; });
        replaced.replace(fileChooser, [this](const FileDialogRequest &) -> std::optional<QString> {
            ++saveDialogs;
            mainActiveAfterDialog = activate(*form);
            return std::nullopt;
        });
        QByteArray pixels(20 * 10, '\1');
        write(QStringLiteral("a.orb"), orbImageBytes(geographicImageHeader(20, 10, 0.1), pixels));
        write(QStringLiteral("a.clr"), "Colours\r\n0\t0\t255\t0\t0\tred\r\n1\t1\t0\t255\t0\tgreen\r\n");
    }

    QString path(const QString &name) const { return dir.filePath(name); }
    void write(const QString &name, const QByteArray &bytes) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The editor of the case, shown, with a change whose save asks a name.
    QWidget *changedEditor() {
        switch (GetParam().editor) {
            case Editor::Legend: {
                LegName.clear();
                colour::OptionsEditLegendFile();
                colour::FormLegend *legend = colour::FormLegend::instance();
                if (legend == nullptr) return nullptr;
                legend->LegendTitleBox->setText(QStringLiteral("Rain"));
                emit legend->LegendTitleBox->textEdited(QStringLiteral("Rain"));
                legend->editor.changed = true;
                return legend;
            }
            case Editor::ColourTable: {
                ClrName = path(QStringLiteral("new.clr"));
                auto *editor = new colour::FormEditor;
                editor->show();
                editor->editor.grid.setCellText(1, colour::kColumnRed, QStringLiteral("7"));
                editor->editor.changed = true;
                return editor;
            }
            case Editor::LutTable: {
                // The table and image are chosen in the parameter dialog.
                typed = {path(QStringLiteral("a.clr")), path(QStringLiteral("a.orb"))};
                auto *editor = new colour::FormLUTeditor;
                editor->show();
                editor->editor.changed = true;
                editor->editor.newTable = true;
                return editor;
            }
        }
        return nullptr;
    }

    QTemporaryDir dir;
    int saveDialogs = 0;
    bool mainActiveAfterDialog = false;
    QScopedValueRollback<QString> clrName{ClrName}, imgName{ImgName}, legName{LegName};
};

// Yes at the editor's close, Cancel in its save dialog: the editor stays
// open, in front of the main window and active, not hidden behind it.
TEST_P(SaveDialogCancelledAtTheClose, KeepsTheEditorInFront) {
    const QPointer<QWidget> editor(changedEditor());
    ASSERT_TRUE(editor);
    ASSERT_TRUE(activate(*editor));
    editor->close();
    QCoreApplication::processEvents();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(saveDialogs, 1);
    EXPECT_TRUE(mainActiveAfterDialog);
    EXPECT_EQ(QApplication::activeWindow(), editor.data());
    // Closed without its change.
    {
        const SeamGuard no = veldra::commands::closeAsker.replace(
            [](const QString &, const QString &) { return veldra::commands::CloseAnswer::No; });
        editor->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete editor.data();
}

constexpr FrontCase kFrontCases[] = {
    {"LegendEditor", Editor::Legend},
    {"ColourTableEditor", Editor::ColourTable},
    {"LutEditor", Editor::LutTable},
};

INSTANTIATE_TEST_SUITE_P(Editors, SaveDialogCancelledAtTheClose, ::testing::ValuesIn(kFrontCases),
                         [](const ::testing::TestParamInfo<FrontCase> &info) { return std::string(info.param.name); });

}  // namespace

}  // namespace VELDRA_TEST_FILE
