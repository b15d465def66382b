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
  // The one-argument form stores an empty routine with hasRoutine false, so a test can tell it
  // apart from a call that passes an empty routine.
  reports().push_back({message, {}, false});
  if (BatchMode != 0) BatchMode = 4;
}

void ErrorMessage(const QString &message, const QString &routine) {
  reports().push_back({message, routine, true});
  if (BatchMode != 0) BatchMode = 4;
}

void NotImplemented() { ++notImplementedCalls(); }

#include <QFileInfo>
#include <QMap>

QMap<QString, QString> &savedParameters() {
  static QMap<QString, QString> saved;
  return saved;
}

QString &alwaysSavePreference() {
  static QString value = QStringLiteral("N");
  return value;
}

// An empty path counts as existing.
bool FileExistsOrEmpty(const QString &path) { return path.isEmpty() || QFileInfo(path).isFile(); }

// Example: text " a , b", delimiter ",", n 2. The first pass gives "a " and leaves " b"; the
// second trims that, finds no comma and takes "b", which is returned. An n below 1 gives an empty
// string.
QString GetToken(const QString &text, const QString &delimiter, int n) {
  QString rest = text, token;
  for (int i = 0; i < n; ++i) {
    rest = rest.trimmed();
    const qsizetype p = rest.indexOf(delimiter);
    if (p < 0) {
      token = rest;
      rest.clear();
    } else {
      token = rest.left(p);
      rest = rest.mid(p + 1);
    }
  }
  return n < 1 ? QString() : token;
}

void SaveParameter(const QString &key, const QString &value) { savedParameters()[key] = value; }
QString AllwaysSaveParametersPreference() { return alwaysSavePreference(); }
// Only an uppercase "Y" counts as yes.
bool IsYes(const QString &text) { return text == QLatin1String("Y"); }
