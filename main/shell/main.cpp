// veldra51: the main program. Builds the main window, runs its start-up and
// the event loop; a library that cannot be loaded ends the program at once.
#include "shell/form_main.h"
#include "shell/program_links.h"
#include "shell/startup.h"

#include "file_safety/ending_signals.h"

#include <QApplication>
#include <QStringList>

#include <clocale>
#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[]) {
    // A signal that ends the program (kill, Ctrl+C, a closed session)
    // removes the temporary files of the outputs and saves under way, and
    // waits for a file being changed in place, whichever thread the system
    // gives it to: the engine's handler, in place before any thread starts.
    engine::remove_temporaries_on_signals();
    QApplication app(argc, argv);
    // Qt takes the user's locale for the C library too; numbers in files,
    // parameter texts and the libraries' conversions always use ".", so the
    // numeric part stays the "C" one whatever the user's language.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
    QApplication::setOrganizationName(QString::fromLatin1(kApplicationTitle));

    // The command line is one text: the arguments joined by blanks, so that
    // "File Open Image," and the quoted parameter list may come as one
    // argument or as several.
    QStringList arguments = QApplication::arguments();
    if (!arguments.isEmpty()) arguments.removeFirst();
    const QString commandLine = arguments.join(u' ');

    ProgramLinks links;
    FormMain form(QApplication::applicationFilePath(), QApplication::applicationDirPath(), commandLine);
    links.Connect(form);
    // The main window's close, once carried out, ends the program, whatever
    // other window the toolkit still counts.
    form.mainClose().carriedOut = [] { QCoreApplication::exit(0); };
    if (form.Startup() == FormMain::StartupResult::EndProgram) {
        // At once and releasing nothing: a library refused as one of another
        // build stays mapped, and no code of it (its static destructors
        // among them) runs again.
        std::fflush(nullptr);
        std::_Exit(kLibraryLoadFailedStatus);
    }
    // A command line that ended the program ("File Exit", also at the end of
    // a played batch file) closed the window before the event loop started.
    if (form.mainClose().Done() || !form.isVisible()) return 0;
    return app.exec();
}
