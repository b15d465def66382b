#include "shell/batch_links.h"

#include "batch/batch_menu.h"
#include "batch/batch_options.h"
#include "batch/batch_play.h"
#include "batch/batch_seams.h"

#include "core/batch_state.h"
#include "shell/form_main.h"
#include "core/program_libraries.h"
#include "mvd5.h"
#include "mvp5.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {

template <class Function>
Function resolve(ProgramLibrary &library, const char *symbol) {
    return reinterpret_cast<Function>(library.Resolve(symbol));
}

void enable(FormMain &form, std::initializer_list<const char *> items, const std::optional<bool> &state) {
    if (!state) return;
    for (const char *item : items)
        if (QAction *action = form.MenuAction(QString::fromLatin1(item))) action->setEnabled(*state);
}

void applyMenuItems(FormMain &form, const BatchMenuItems &items) {
    enable(form, {"MenuBatchRun"}, items.play);
    enable(form, {"MenuBatchNew", "MenuBatchEdit", "MenuBatchDebug"}, items.recordEditDebug);
    enable(form, {"MenuBatchClose"}, items.stop);
    enable(
        form,
        {"MenuBatchVariable", "MenuBatchIf", "MenuBatchFor", "MenuBatchLabel", "MenuBatchBuildList", "MenuBatchPause"},
        items.commands);
    enable(form, {"MenuBatchIfElse", "MenuBatchIfEnd"}, items.ifElseEnd);
    enable(form, {"MenuBatchForEnd"}, items.forEnd);
}

BatchSeams programSeams(FormMain &form, std::function<bool(const QString &)> runMenuCommand) {
    BatchSeams seams;
    seams.runMenuCommand = std::move(runMenuCommand);
    seams.evaluate = [](QString &expression, float &result) {
        const auto call = resolve<int32_t (*)(const char *, float *)>(DisplayLibrary(), "ExpressionStr");
        if (!call) return false;
        const QByteArray text = expression.toLatin1();
        return (call(text.constData(), &result) & 0xFFFF) != 0;
    };
    seams.displayCancelled = [] {
        const auto call = resolve<int32_t (*)()>(DisplayLibrary(), "DisplayRunAwayCalled");
        return call && (call() & 0xFFFF) != 0;
    };
    seams.processCancelled = [] {
        const auto call = resolve<int32_t (*)()>(ProcessLibrary(), "ProcessRunAwayCalled");
        return call && (call() & 0xFFFF) != 0;
    };
    seams.headerSave = [](const ImageHeader &header, const QString &fileName) {
        const auto call =
            resolve<int32_t (*)(const ImageHeader *, const char *)>(ProcessLibrary(), "ProcessHeaderSave");
        if (!call) return 0;
        const QByteArray name = fileName.toUtf8();
        return int(call(&header, name.constData()));
    };
    seams.pendingError = [](QString &message, QString &routine) {
        const auto call = resolve<void (*)(char *, size_t, char *, size_t)>(ProcessLibrary(), "ProcessGetDllError");
        if (!call) return;
        char text[MVP5_TEXT_SIZE] = {};
        char label[MVP5_TEXT_SIZE] = {};
        call(text, sizeof text, label, sizeof label);
        message = QString::fromUtf8(text);
        routine = QString::fromUtf8(label);
    };
    seams.openTextWindow = [window = QPointer<FormMain>(&form)](const QString &) {
        if (window) window->OpenSub();
    };
    return seams;
}

}  // namespace

void InstallBatchLinks(FormMain &form, std::function<bool(const QString &name)> runMenuCommand) {
    InstallBatchRuntime();
    Batchwrk.bind(programSeams(form, std::move(runMenuCommand)));
    form.SetBatchRunner([](const QString &file) { return PlayBatchFile(file, kBatchPlaying); });

    const std::pair<const char *, void (*)()> handlers[] = {
        {"MenuBatchNew", MenuBatchNew},
        {"MenuBatchRun", MenuBatchRun},
        {"MenuBatchDebug", MenuBatchDebug},
        {"MenuBatchClose", MenuBatchClose},
        {"MenuBatchEdit", MenuBatchEdit},
        {"MenuBatchVariableSet", MenuBatchVariableSet},
        {"MenuBatchVariablePrompt", MenuBatchVariablePrompt},
        {"MenuBatchIfBegin", MenuBatchIfBegin},
        {"MenuBatchIfElse", MenuBatchIfElse},
        {"MenuBatchIfEnd", MenuBatchIfEnd},
        {"MenuBatchForBegin", MenuBatchForBegin},
        {"MenuBatchForEnd", MenuBatchForEnd},
        {"MenuBatchLabelDefine", MenuBatchLabelDefine},
        {"MenuBatchLabelGoto", MenuBatchLabelGoto},
        {"MenuBatchPause", MenuBatchPause},
        {"MenuBatchBuildList", MenuBatchBuildList},
        // The dispatcher's "BATCH CLOSE": ends the current file of a play.
        {"BatchClose", [] { RunBatchMenuCommand(QStringLiteral("BATCH CLOSE")); }},
    };
    for (const auto &[name, handler] : handlers) form.SetMenuHandler(QString::fromLatin1(name), handler);

    const QPointer<FormMain> f(&form);
    batchMenuOpened.bind([f](const BatchMenuItems &items) {
        if (f) applyMenuItems(*f, items);
    });
    form.SetMenuHandler(QStringLiteral("MenuBatch"), [] { RunBatchMenuCommand(QStringLiteral("BATCH")); });
    for (const char *never : {"MenuBatchVariableList", "MenuBatchForEach"})
        if (QAction *action = form.MenuAction(QString::fromLatin1(never))) action->setEnabled(false);
    if (QAction *action = form.MenuAction(QStringLiteral("MenuBatch")))
        if (QMenu *menu = action->menu())
            QObject::connect(menu, &QMenu::aboutToShow, &form, [f] { f->RunMenuHandler(QStringLiteral("MenuBatch")); });
    applyMenuItems(form, BatchMenuEnabling());
}
