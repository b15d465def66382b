#include "request_answer.h"

#include "common/shown_name.h"

#include <QStringList>

namespace {
constexpr char kLineEnd[] = "\r\n";
}  // namespace

QByteArray RequestAnswer(bool played, const QString &messages) {
    QByteArray answer = played ? "0" : "1";
    answer += kLineEnd;
    QStringList lines = messages.split(QLatin1String(kLineEnd));
    // The line end after the last message ends no further line.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (const QString &line : lines) {
        const QByteArray bytes = line.toUtf8();
        answer += QByteArray::fromStdString(engine::shown_name(std::string_view(bytes.constData(), bytes.size())));
        answer += kLineEnd;
    }
    answer += kLineEnd;
    return answer;
}
