#include "request_answer.h"

#include "common/shown_name.h"
#include "file_safety/folder_sync.h"
#include "file_safety/resolved_name.h"
#include "file_safety/temporary_files.h"

#include <QStringList>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <string>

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
        answer += QByteArray::fromStdString(engine::one_line(std::string_view(bytes.constData(), bytes.size())));
        answer += kLineEnd;
    }
    answer += kLineEnd;
    return answer;
}

namespace {

// Writes every byte, or the system's error number.
int writeAll(int fd, const QByteArray &bytes) {
    const char *at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, std::size_t(left));
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        at += written;
        left -= written;
    }
    // Written data that the file system could not place shows here at the
    // latest; one that cannot sync (EINVAL) keeps what it was given.
    while (::fsync(fd) != 0) {
        if (errno == EINTR) continue;
        if (errno == EINVAL || errno == EROFS) break;
        return errno;
    }
    return 0;
}

// Gives the temporary file the name `leaf` while nothing has it: a file
// or a link put there since is neither replaced nor followed. Where the
// file system cannot rename so, a second hard link is made under the name
// (which fails as well where the name is taken) and the temporary name
// removed.
int nameNew(int folder, const std::string &temporary, const QByteArray &leaf) {
    if (::renameat2(folder, temporary.c_str(), folder, leaf.constData(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (::linkat(folder, temporary.c_str(), folder, leaf.constData(), 0) != 0) return errno;
    ::unlinkat(folder, temporary.c_str(), 0);
    return 0;
}

}  // namespace

int MakeAnswerFile(int folder, const QByteArray &leaf, const QByteArray &bytes, const QString &shownFolder) {
    std::string temporary;
    int slot = -1;
    engine::between_write_steps();
    // Made with the mode of any new file there: the umask, or the folder's
    // default access list, narrows it, as it narrows the answer that the
    // requester reads.
    const int fd = engine::create_temporary_at(folder, leaf.toStdString(), temporary, slot, 0666);
    if (fd < 0) return errno;
    int error = writeAll(fd, bytes);
    ::close(fd);
    if (error == 0) {
        engine::between_write_steps();
        error = nameNew(folder, temporary, leaf);
    }
    if (error != 0) ::unlinkat(folder, temporary.c_str(), 0);
    engine::release_temporary(slot);
    if (error != 0) return error;
    return engine::sync_folder_at(folder, shownFolder.toStdString());
}
