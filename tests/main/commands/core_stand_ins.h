// What the tests see of the error reporter: every report in call order.
#pragma once

#include <QString>
#include <vector>

struct Report {
  QString message;
  QString routine;
  bool hasRoutine = false;
};

std::vector<Report> &reports();
int &notImplementedCalls();

#include <QMap>
QMap<QString, QString> &savedParameters();
QString &alwaysSavePreference();
