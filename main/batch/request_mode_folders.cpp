#include "request_mode_folders.h"

#include "core/language.h"
#include "core/reason_text.h"
#include "core/shown_name.h"
#include "core/text_fallback.h"

#include "common/system_reason.h"
#include "common/user_name.h"
#include "file_safety/resolved_name.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr qint16 kTextNoInput = 8581;      // "Unable to locate communications input directory"
constexpr qint16 kTextNoOutput = 8582;     // "Unable to locate communications output directory"
constexpr qint16 kTextOpenToAll = 8859;    // "Requests are not served: every user may write the input folder %1, ..."
constexpr qint16 kTextInputOwner = 9001;   // "... the input folder %1 belongs to another user (%2), ..."
constexpr qint16 kTextOutputOwner = 9002;  // "... the output folder %1 belongs to another user (%2), ..."
constexpr qint16 kTextOutputOpen = 9003;   // "... every user may write the output folder %1, ..."
constexpr qint16 kTextInputLink = 9004;   // "... the name of the input folder %1 leads through %2, a symbolic link ..."
constexpr qint16 kTextOutputLink = 9005;  // "... the name of the output folder %1 leads through %2, ..."
constexpr qint16 kTextInputMoved = 9006;  // "... the input folder %1 is no longer the one opened when ..."
constexpr qint16 kTextOutputMoved = 9007;  // "... the output folder %1 is no longer the one opened when ..."

bool otherUser(uid_t owner) { return owner != ::geteuid() && owner != 0; }

QString userName(uid_t owner) { return ShownName(QString::fromStdString(engine::user_name(owner))); }

// Why requests are not served through the folder `info` that the walk
// reached, its name shown as `shown`; empty when they are. A link of
// another user on the way comes first: it is what put the folder there.
QString judged(const engine::ResolvedName &walked, const struct stat &info, bool input, const QString &shown) {
    for (const engine::ResolvedName::MetLink &link : walked.links_met())
        if (otherUser(link.owner))
            return GetTextOr(input ? kTextInputLink : kTextOutputLink,
                             "Requests are not served: the name of the request folder %1 leads through %2, a "
                             "symbolic link of another user (%3)")
                .arg(shown, ShownName(QString::fromStdString(link.name)), userName(link.owner));
    if (otherUser(info.st_uid))
        return GetTextOr(input ? kTextInputOwner : kTextOutputOwner,
                         "Requests are not served: the request folder %1 belongs to another user (%2)")
            .arg(shown, userName(info.st_uid));
    if ((info.st_mode & S_IWOTH) == 0) return {};
    if (input)
        return GetTextOr(kTextOpenToAll,
                         "Requests are not served: every user may write the input folder %1, and a request written "
                         "there would act with your rights")
            .arg(shown);
    return GetTextOr(kTextOutputOpen,
                     "Requests are not served: every user may write the output folder %1, and could put a file or a "
                     "link in place of an answer")
        .arg(shown);
}

}  // namespace

QString OtherUsersName(const struct stat &info) { return otherUser(info.st_uid) ? userName(info.st_uid) : QString(); }

RequestFolder::RequestFolder(const QString &path, Role role) : path_(path) {
    const bool input = role == Role::Input;
    const QString shown = ShownName(path);
    const auto unreached = [&](const QString &reason) {
        refusal_ = WithReason(GetText(input ? kTextNoInput : kTextNoOutput) + shown, reason);
    };
    // "in/." walks to the folder itself, the last link of its name
    // followed as the rule of protected links allows.
    const engine::ResolvedName walked = engine::resolve_name(QFile::encodeName(path + u'.').toStdString());
    if (walked.folder() < 0 || walked.error != 0) {
        unreached(
            QString::fromStdString(walked.error != 0 ? walked.reason() : engine::system_reason(walked.folder_error())));
        return;
    }
    // A descriptor of its own, open for listing: the walk's may be a place
    // only, where the folder may not be read.
    fd_ = ::openat(walked.folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) {
        unreached(SystemReason(errno));
    } else {
        identity_ = engine::identity_of(info);
        refusal_ = judged(walked, info, input, shown);
    }
    if (!refusal_.isEmpty() && fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

RequestFolder::~RequestFolder() {
    if (fd_ >= 0) ::close(fd_);
}

bool RequestFolder::sameFolder(const RequestFolder &other) const {
    return fd_ >= 0 && other.fd_ >= 0 && identity_ == other.identity_;
}

QList<QByteArray> RequestFolder::entries() const {
    QList<QByteArray> names;
    // A description of its own: the listing starts at the folder's first
    // entry whatever an earlier listing left.
    const int listed = fd_ < 0 ? -1 : ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return names;
    DIR *dir = ::fdopendir(listed);
    if (dir == nullptr) {
        ::close(listed);
        return names;
    }
    while (const dirent *found = ::readdir(dir)) {
        if (std::strcmp(found->d_name, ".") == 0 || std::strcmp(found->d_name, "..") == 0) continue;
        unsigned char type = found->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(fd_, found->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode)) type = DT_DIR;
        }
        if (type != DT_DIR) names.append(QByteArray(found->d_name));
    }
    ::closedir(dir);
    return names;
}

std::optional<struct stat> RequestFolder::entry(const QByteArray &name) const {
    struct stat info {};
    if (fd_ < 0 || ::fstatat(fd_, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return info;
}

RequestFolders::RequestFolders(QString input, QString output)
    : inputPath_(std::move(input)), outputPath_(std::move(output)) {}

RequestFolders::~RequestFolders() = default;

QString RequestFolders::check() {
    safe_ = false;
    const struct {
        const QString &path;
        RequestFolder::Role role;
        std::unique_ptr<RequestFolder> &held;
        qint16 moved;
    } folders[] = {
        {inputPath_, RequestFolder::Role::Input, input_, kTextInputMoved},
        {outputPath_, RequestFolder::Role::Output, output_, kTextOutputMoved},
    };
    for (const auto &folder : folders) {
        auto now = std::make_unique<RequestFolder>(folder.path, folder.role);
        if (!now->refusal().isEmpty()) return now->refusal();
        if (!folder.held) {
            folder.held = std::move(now);
        } else if (!folder.held->sameFolder(*now)) {
            return GetTextOr(folder.moved,
                             "Requests are not served: the request folder %1 is no longer the one opened when the "
                             "request mode started")
                .arg(ShownName(folder.path));
        }
    }
    safe_ = true;
    return {};
}
