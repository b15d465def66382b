// The mode a new file of the engine is given: what the system gives a file
// created with mode 666, the process's umask taken off.
//
// The umask is read from the system's status of the process
// ("/proc/self/status"), never by setting it and setting it back: in that
// moment every other thread would create its files with no mask at all.
#pragma once

#include <sys/types.h>

namespace engine {

// 0666 less the umask; 0600 where the umask cannot be read (no /proc), so
// that a file is then never opened to more users than its own.
mode_t creation_mode();

}  // namespace engine
