// The diagnostic command "CHECK MEMORY": one line of four memory figures
// appended to the log file veldra51.log in the current directory (the
// program's directory after start-up).
//
// The four figures, in kibibytes: memory available to programs, memory not
// used at all, free swap space, and the resident size of this program.
// Figures the system does not give are written as 0.
#pragma once

#include <QString>

#include <array>

inline constexpr const char *kCheckMemoryLog = "veldra51.log";

// The four figures from the texts of /proc/meminfo and /proc/self/status.
std::array<qint64, 4> MemoryFigures(const QString &meminfo, const QString &selfStatus);

// The figures of the running system.
std::array<qint64, 4> CurrentMemoryFigures();

// Appends one line (the four figures separated by blanks, CR LF) to
// veldra51.log in the current directory, creating it when missing, with
// pending events processed around the work. A failure is reported with the
// routine "FormMain.CheckMemory".
void CheckMemory();
