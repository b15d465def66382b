// The statistics viewer started on a written file and watched until it
// ends. A viewer that starts but cannot open the file (the desktop's opener
// without a program for the file's type, a viewer that crashes) ends on its
// own; what it said on its output is its reason, which the user is told
// instead of it going to the terminal. The viewer runs on its own: the
// program does not wait for it, and leaves it running when it ends first.
#pragma once

#include <QString>
#include <QStringList>

// Starts `program` with `arguments` on the written `file`; false with
// `error` ("Unable to start" and the program) when it cannot start. When it
// later ends with a failure, a message tells the user that `file` was
// written and that the viewer `viewer` (the preference's text) could not
// open it, with the viewer's reason (the last line it wrote) and, a click
// away, all that it wrote; once for a viewer: its further failures are not
// told again until it has opened a file or the viewer settings changed.
bool StartWatchedViewer(const QString &viewer, const QString &program, const QStringList &arguments,
                        const QString &file, QString *error);

// The viewers started whose end the program has not seen yet.
int WatchedViewersRunning();

// The viewer settings changed: the next failure of any viewer is told again.
void ForgetToldViewers();
