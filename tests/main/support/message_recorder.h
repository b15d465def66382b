// Records what the error reporter would show, in place of the message box.
#pragma once

#include "core/error_reporter.h"

#include <QList>
#include <QString>

struct RecordedMessage {
    QString title;
    QString text;
    MessageIcon icon;
    QString details;  // a click away in the box
};

class MessageRecorder {
public:
    MessageRecorder()
        : guard_(messageSink.replace({
              [this](const QString &title, const QString &text, MessageIcon icon) {
                  messages.append({title, text, icon, QString()});
              },
              [this] { ++beeps; },
              [this](const QString &title, const QString &text, const QString &details, MessageIcon icon) {
                  messages.append({title, text, icon, details});
              },
          })) {}
    ~MessageRecorder() = default;
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    QList<RecordedMessage> messages;
    int beeps = 0;

private:
    SeamGuard guard_;
};
