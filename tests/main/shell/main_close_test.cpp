// What the status line says while the main window's close waits: each
// state of the program against what holds the close and the text that
// names it and the one thing that ends it, in the three languages. A box
// up holds the close before the command behind it; under the processing
// window its own button is named, not the main window's Stop, which is
// disabled with the main window.
#include "shell/main_close.h"

#include "core/command_names.h"
#include "core/language.h"
#include "core/running_command.h"
#include "named_command.h"
#include "projects/form_process.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace VELDRA_TEST_FILE {

namespace {

// What the program is doing when the close is asked.
enum class State {
    Nothing,
    StartupStep,           // a step of the start-up runs
    Box,                   // an error box is up, nothing runs
    EditorOverItsCommand,  // the header editor is up, its command runs behind it
    ProcessWindow,         // a processing command runs in its window
    Play,                  // a play runs
};

struct HoldCase {
    const char *name;
    State state;
    const char *language;
    MainClose::Hold hold;
    const char *said;
};

void PrintTo(const HoldCase &c, std::ostream *out) { *out << c.name; }

class ClosingWaits : public ::testing::TestWithParam<HoldCase> {
protected:
    void TearDown() override {
        SetLanguageOffset(QStringLiteral("English"));
        LoadFunctionNames();
    }
};

TEST_P(ClosingWaits, NamesWhatHoldsTheCloseAndWhatEndsIt) {
    const HoldCase &c = GetParam();
    SetLanguageOffset(QString::fromLatin1(c.language));
    LoadFunctionNames();
    QWidget main;
    MainClose close(&main);
    std::optional<MainClose::Steps> steps;
    std::unique_ptr<RunningCommand> running;
    QDialog box;
    box.setModal(true);
    std::unique_ptr<FormProcess> run;
    switch (c.state) {
        case State::Nothing:
            break;
        case State::StartupStep:
            steps.emplace(close, true);
            break;
        case State::Box:
            box.show();
            break;
        case State::EditorOverItsCommand:
            running = std::make_unique<RunningCommand>(QStringLiteral("Process Header Edit"));
            box.show();
            break;
        case State::ProcessWindow:
            running = std::make_unique<RunningCommand>(QStringLiteral("Process Threshold"));
            run = std::make_unique<FormProcess>(&main, NamedCall(QStringLiteral("Process Threshold")));
            run->show();
            break;
        case State::Play:
            running = std::make_unique<RunningCommand>(QStringLiteral("Batch Play"));
            break;
    }
    EXPECT_EQ(close.HoldNow(), c.hold);
    EXPECT_EQ(MainClose::WaitingText(close.HoldNow()), QString::fromUtf8(c.said));
}

using H = MainClose::Hold;

constexpr HoldCase kHoldCases[] = {
    {"NothingEnglish", State::Nothing, "English", H::None, ""},
    {"StartupStepEnglish",
     State::StartupStep,
     "English",
     H::StartupStep,
     "Closing: the program ends once this step of its start-up has ended"},
    {"StartupStepFrench",
     State::StartupStep,
     "French",
     H::StartupStep,
     "Fermeture : le programme se fermera à la fin de cette étape du démarrage"},
    {"StartupStepSpanish",
     State::StartupStep,
     "Spanish",
     H::StartupStep,
     "Cerrando: el programa se cerrará al terminar este paso del inicio"},
    {"BoxEnglish", State::Box, "English", H::Modal, "Closing: the program ends once the open dialog box is answered"},
    {"EditorOverItsCommandEnglish",
     State::EditorOverItsCommand,
     "English",
     H::Modal,
     "Closing: the program ends once the open dialog box is answered"},
    {"EditorOverItsCommandFrench",
     State::EditorOverItsCommand,
     "French",
     H::Modal,
     "Fermeture : le programme se fermera dès que vous aurez répondu à la boîte de dialogue ouverte"},
    {"EditorOverItsCommandSpanish",
     State::EditorOverItsCommand,
     "Spanish",
     H::Modal,
     "Cerrando: el programa se cerrará cuando responda al cuadro de diálogo abierto"},
    {"ProcessWindowEnglish",
     State::ProcessWindow,
     "English",
     H::ProcessWindow,
     "Closing: the program ends once Process Threshold has finished, or press Cancel in its window"},
    {"ProcessWindowFrench",
     State::ProcessWindow,
     "French",
     H::ProcessWindow,
     "Fermeture : le programme se fermera à la fin de Analyses Seuils, ou appuyez sur Annuler dans sa fenêtre"},
    {"ProcessWindowSpanish",
     State::ProcessWindow,
     "Spanish",
     H::ProcessWindow,
     "Cerrando: el programa se cerrará cuando termine Procesar Umbral, o pulse Cancelar en su ventana"},
    {"PlayEnglish",
     State::Play,
     "English",
     H::Command,
     "Closing: the program ends once Batch Play has finished, or press Stop"},
    {"PlayFrench",
     State::Play,
     "French",
     H::Command,
     "Fermeture : le programme se fermera à la fin de Macro Exécuter, ou appuyez sur Arrêter"},
    {"PlaySpanish",
     State::Play,
     "Spanish",
     H::Command,
     "Cerrando: el programa se cerrará cuando termine Ejecutar Comandos, o pulse Detener"},
};

INSTANTIATE_TEST_SUITE_P(States, ClosingWaits, ::testing::ValuesIn(kHoldCases),
                         [](const ::testing::TestParamInfo<HoldCase> &info) { return std::string(info.param.name); });

}  // namespace

}  // namespace VELDRA_TEST_FILE
