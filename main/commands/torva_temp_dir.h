// The directory for the temporary files of the TORVA runs (TorvaTempDir) as
// the interpolation library gets it: ending in "/". An empty directory is
// the system's temporary directory; a final "\" (a directory stored by
// older versions) becomes "/".
#pragma once

#include <QString>

QString CompletedTorvaTempDir(const QString &directory);
