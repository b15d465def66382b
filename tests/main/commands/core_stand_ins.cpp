// Stand-ins for the application core's error reporter and shared state, so
// the command layer's tests see each report instead of a message box.
#include "core_stand_ins.h"

#include "commands/core_links.h"

int16_t BatchMode = 0;
bool ProjectOpen = false;

std::vector<Report> &reports() {
  static std::vector<Report> list;
  return list;
}

int &notImplementedCalls() {
  static int count = 0;
  return count;
}

void ErrorMessage(const QString &message) {
  reports().push_back({message, {}, false});
  if (BatchMode != 0) BatchMode = 4;
}

void ErrorMessage(const QString &message, const QString &routine) {
  reports().push_back({message, routine, true});
  if (BatchMode != 0) BatchMode = 4;
}

void NotImplemented() { ++notImplementedCalls(); }
