// Rules of the main program's start-up and shutdown that need no window:
// the version caption, the report of a library that could not be loaded,
// the splitting of the program's command line, the splash decision and the
// place keys saved at shutdown.
#pragma once

#include "common/build_stamp.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QRect>
#include <QString>

#include <optional>

inline constexpr const char *kApplicationTitle = "veldra51";

// The command line that starts a run from the development environment: it
// shows the splash box like an empty command line and keeps both libraries
// from being released.
inline constexpr const char *kCompilingCommandLine = "compiling";

// False while the start-up shows the About box as its splash box, true from
// then on; the About box arms its closing timer only while it is false.
extern bool SplashDone;

// The exit status of a start-up that could not load a library (one that is
// missing, or of another build): the one the system's loader gives.
inline constexpr int kLibraryLoadFailedStatus = build_stamp::kRefusalStatus;

// Text id of an unknown command on the command line ("Unable to execute
// command-line function").
constexpr qint16 kTextCommandLineUnknown = 8584;

// "veldra51 - Version yymmdd" from the program file's last change, or
// "veldra51 - from compiler" when the program file is not found.
QString VersionCaption(const QString &programFile);
// The same from a known date.
QString VersionCaption(const std::optional<QDateTime> &programFileChanged);

// Reports that a library could not be loaded at start-up (`message`, the
// load failure's text). While the preferences switch the request mode on,
// no one may be there to close a box, and the program that waits for the
// answers must learn why there are none: the report is one line on the
// standard error, and each request already waiting is answered "1" with it
// (RefuseWaitingRequests). Otherwise it goes to ErrorMessage, a box.
void ReportLibraryLoadFailure(const QString &message);

// The command of a command line: the English command name before the first
// comma (trimmed) and the parameters after it (trimmed, then one leading and
// one trailing double quote removed). Nothing when the line has no comma or
// begins with one.
struct CommandLineCommand {
    QString function;
    QString parameters;
};
std::optional<CommandLineCommand> SplitCommandLine(const QString &commandLine);

// The report of an unknown command-line command: text 8584, a line feed, a
// carriage return and the whole command line. May throw LanguageError.
QString CommandLineUnknownMessage(const QString &commandLine);

// Whether the splash box shows: the command line is empty or exactly
// "compiling", and the first letter of ShowSplashScreen upper-cased is "Y".
bool ShowSplashAtStartup(const QString &commandLine, const QString &showSplashScreen);

// Whether the libraries may be released ("compiling" keeps them).
bool MayReleaseLibraries(const QString &commandLine);

// The stored place of the main window (pixels) kept as it is while some of
// it lies on the screen area `screen`; a place wholly off the screen (a
// screen that is no longer there) moves to the area's top-left corner,
// keeping its size.
QRect PlaceOnScreen(const QRect &stored, const QRect &screen);

// The place keys saved at shutdown, in order, as (key, text): maximized:
// only MainWinMaximize "Y"; normal: MainWinMaximize "N", then MainWinWidth,
// MainWinHeight, MainWinTop, MainWinLeft of `place` in pixels; minimized:
// none.
enum class MainWindowState { Normal, Maximized, Minimized };
QList<QPair<QString, QString>> PlaceKeysToSave(MainWindowState state, const QRect &place);
