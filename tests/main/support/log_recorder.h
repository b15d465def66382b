// The Qt log (qWarning and the like), recorded for as long as a LogRecorder
// lives, in place of the program's standard error.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class LogRecorder {
public:
    LogRecorder() {
        lines().clear();
        old_ = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { lines().append(text); });
    }
    ~LogRecorder() { qInstallMessageHandler(old_); }
    LogRecorder(const LogRecorder &) = delete;
    LogRecorder &operator=(const LogRecorder &) = delete;
    static QStringList &lines() {
        static QStringList recorded;
        return recorded;
    }

private:
    QtMessageHandler old_ = nullptr;
};
