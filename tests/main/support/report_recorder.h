// What the tests see of the error reporter: every report in call order, split
// back into its message and routine label, and the calls of NotImplemented.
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

// Installs the recording message sink (once per test program).
void installReportRecorder();
