// The program's own wiring in a test: the composition root binds every seam
// to the program's parts, the message box and the file dialog included. The
// test's message sink and file chooser (a recorder, or none: the log and
// "No file dialog available") go back in front of them for as long as
// `scope` lives, so the test sees what it saw before the wiring.
#pragma once

#include "core/error_reporter.h"
#include "core/file_dialog.h"
#include "core/seam.h"
#include "shell/form_main.h"
#include "shell/program_links.h"

inline void ConnectKeepingTestSinks(ProgramLinks &links, FormMain &form, SeamScope &scope) {
    const MessageSink messages = *messageSink;
    const FileChooser files = *fileChooser;
    links.Connect(form);
    scope.replace(messageSink, messages);
    scope.replace(fileChooser, files);
}
