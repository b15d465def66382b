// The program as main() wires it (its composition root's seams, the
// engine's notices, the holds' waits), its libraries loaded and one image
// window open from its command line: for tests that follow a command
// through the whole program and look at what it showed.
#pragma once

#include "display_fixture.h"
#include "program_wiring.h"
#include "shell/form_main.h"
#include "shell/program_links.h"

#include "core/program_libraries.h"

#include <QCoreApplication>
#include <QStringList>

#include <memory>

class WiredProgram : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        const QString bin = QStringLiteral(VELDRA_BIN_DIR);
        form_ = std::make_unique<FormMain>(
            bin + QStringLiteral("/veldra51"),
            bin,
            QStringLiteral("File Open Image, \"") + image_ + QStringLiteral(", , ") + table_ + QStringLiteral("\""));
        ConnectKeepingTestSinks(links_, *form_, seams_);
        ASSERT_EQ(form_->Startup(), FormMain::StartupResult::Running);
        QCoreApplication::processEvents();
        ASSERT_EQ(form_->registry().SubWinCount, 1);
        for (const Shown &m : std::as_const(shown_.list)) ADD_FAILURE() << qPrintable(m.text);
        shown_.list.clear();
    }
    void TearDown() override {
        form_.reset();
        QString error;
        if (!DisplayLibrary().IsLoaded()) DisplayLibrary().Load(QStringLiteral(VELDRA_BIN_DIR), &error);
        LanguageOffset = 0;
    }

    FormSub *window() { return form_->registry().SubWinList(1); }

    FormSub *open(const QString &name, const QString &parameters) {
        CurrentFunction = name;
        CurrentParameters = parameters;
        FormSub *sub = form_->OpenSub(CommandCallOf(name, parameters));
        QCoreApplication::processEvents();
        return sub;
    }

    static void run(FormSub *sub, const QString &name, const QString &parameters) {
        CurrentFunction = name;
        CurrentParameters = parameters;
        sub->LabelBox(CommandCallOf(name, parameters));
        QCoreApplication::processEvents();
    }

    // `error` (a failure handed back rather than shown), then every text
    // the program showed, one a line.
    QString said(const QString &error) const {
        QStringList texts{error};
        for (const Shown &m : shown_.list) texts << m.text;
        return texts.join(u'\n');
    }

    ProgramLinks links_;
    std::unique_ptr<FormMain> form_;
    ShownMessages shown_;
};
