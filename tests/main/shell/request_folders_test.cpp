// The request folders held, not named: a folder of another user, one that
// every user may write or one named through another user's link is refused
// with the reason on the status line and in the log, and served once it is
// safe; names that no longer reach the folders held serve nothing; a
// request of two names is never read; an answer or a lock is made as a new
// file, never through a link, and a name that another user's file takes is
// said once while the request waits.
#include "request_fixture.h"

#include "common/user_name.h"
#include "core/language.h"
#include "core/reason_text.h"
#include "core/shown_name.h"
#include "core/status_panels.h"
#include "file_safety/resolved_name.h"
#include "file_size_limit.h"
#include "log_recorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace VELDRA_TEST_FILE {

namespace {

// Another user than root, whom these tests run as: a file given to him is
// not the user's.
constexpr uid_t kOther = 65534;
const QString kOtherName = QString::fromStdString(engine::user_name(kOther));

class RequestFolderGuards : public RequestFixture {
protected:
    QTemporaryDir data;

    void SetUp() override {
        RequestFixture::SetUp();
        ASSERT_TRUE(data.isValid());
    }

    static void giveTo(const QString &path, uid_t owner) {
        ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), owner, owner), 0) << path.toStdString();
    }
    static void link(const QString &target, const QString &name) {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(name).constData()), 0);
    }
    static void setMode(const QString &path, mode_t bits) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), bits), 0);
    }
    static QString status() { return StatusMessageText(StatusMessage::Requests); }
    // A request that makes the image `name` of the data folder.
    QByteArray makes(const QString &name) const {
        return "Process Images New, \"" + QFile::encodeName(data.filePath(name)) + ", 3, 3, 1\"\r\n";
    }
    bool made(const QString &name) const { return QFileInfo::exists(data.filePath(name)); }
    QString polling() const { return "veldra51" + GetText(7418); }
};

}  // namespace

#define REQUIRE_ROOT() \
    if (::geteuid() != 0) GTEST_SKIP() << "gives files to another user: runs as root"

// A folder of another user, one that every user may write, or one whose
// name leads through another user's link is refused when the mode starts:
// said once on the status line and in the log, no box, nothing in it read
// or answered, and the poll goes on. Once the folder is safe, the next poll
// serves it.
TEST_F(RequestFolderGuards, UnsafeFoldersAreRefusedUntilTheyAreSafe) {
    REQUIRE_ROOT();
    const QString input = in.path() + "/";
    const QString output = out.path() + "/";
    const QString inLink = data.filePath("inlink");
    const QString outLink = data.filePath("outlink");
    const struct {
        const char *name;
        std::function<void()> spoil;
        std::function<void()> mend;
        QString input;
        QString output;
        QString refusal;
    } cases[] = {
        {"input folder of another user",
         [&] { giveTo(in.path(), kOther); },
         [&] { giveTo(in.path(), 0); },
         input,
         output,
         GetText(9001).arg(input, kOtherName)},
        {"output folder of another user",
         [&] { giveTo(out.path(), kOther); },
         [&] { giveTo(out.path(), 0); },
         input,
         output,
         GetText(9002).arg(output, kOtherName)},
        {"output folder every user may write",
         [&] { setMode(out.path(), 0777); },
         [&] { setMode(out.path(), 0700); },
         input,
         output,
         GetText(9003).arg(output)},
        {"sticky output folder every user may write",
         [&] { setMode(out.path(), 01777); },
         [&] { setMode(out.path(), 0700); },
         input,
         output,
         GetText(9003).arg(output)},
        {"input folder every user may write",
         [&] { setMode(in.path(), 0777); },
         [&] { setMode(in.path(), 0700); },
         input,
         output,
         GetText(8859).arg(input)},
        {"input named through another user's link",
         [&] {
             link(in.path(), inLink);
             giveTo(inLink, kOther);
         },
         [&] { giveTo(inLink, 0); },
         inLink + "/",
         output,
         GetText(9004).arg(inLink + "/", inLink, kOtherName)},
        {"output named through another user's link",
         [&] {
             link(out.path(), outLink);
             giveTo(outLink, kOther);
         },
         [&] { giveTo(outLink, 0); },
         input,
         outLink + "/",
         GetText(9005).arg(outLink + "/", outLink, kOtherName)},
    };
    start();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString image = QString::fromLatin1(c.name).replace(' ', '_') + ".img";
        c.spoil();
        request("m.req", makes(image));
        LogRecorder log;
        Preferences.ComInput = c.input;
        Preferences.ComOutput = c.output;
        mode().CommunicationsInit();
        EXPECT_TRUE(mode().Polling());
        EXPECT_EQ(status(), c.refusal);
        EXPECT_EQ(form->StatusPanel(kPanelMessage)->text(), c.refusal);
        EXPECT_EQ(form->windowTitle(), "veldra51");
        tick();
        tick();
        EXPECT_EQ(log.lines().filter(c.refusal).size(), 1) << qPrintable(log.lines().join("\n"));
        EXPECT_FALSE(made(image));
        EXPECT_TRUE(inInput("m.req"));
        EXPECT_FALSE(inOutput("m.ans") || inOutput("m.lck"));
        c.mend();
        tick();
        EXPECT_EQ(status(), QString());
        EXPECT_EQ(form->windowTitle(), polling());
        EXPECT_EQ(answer("m"), "0\r\n\r\n");
        EXPECT_TRUE(made(image));
        QFile::remove(out.filePath("m.ans"));
    }
    EXPECT_TRUE(messages.messages.isEmpty());
}

// The folders are opened when the mode starts: a name that reaches another
// folder at a poll (the folder renamed away and another, even the user's
// own, or a link, put in its place) serves nothing, neither from the folder
// there now nor from the one moved away, and says why; once the name
// reaches the folder held again, its requests are served.
TEST_F(RequestFolderGuards, NamesThatNoLongerReachTheFoldersHeldServeNothing) {
    const QString elsewhere = data.filePath("elsewhere");
    const struct {
        const char *name;
        bool input;
        bool byLink;
    } cases[] = {
        {"input replaced by a folder", true, false},
        {"input replaced by a link", true, true},
        {"output replaced by a folder", false, false},
        {"output replaced by a link", false, true},
    };
    start();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = c.input ? in.path() : out.path();
        const QString moved = folder + ".moved";
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        ASSERT_TRUE(QDir().rename(folder, moved));
        if (c.byLink)
            link(elsewhere, folder);
        else
            ASSERT_TRUE(QDir().mkdir(folder));
        // A request in the folder held, and one in the input folder there
        // now.
        write((c.input ? moved : in.path()) + "/held.req", makes("held.img"));
        if (c.input) write(folder + "/now.req", makes("now.img"));
        const QString refusal = GetText(c.input ? 9006 : 9007).arg(folder + "/");
        LogRecorder log;
        tick();
        tick();
        EXPECT_EQ(status(), refusal);
        EXPECT_EQ(log.lines().filter(refusal).size(), 1) << qPrintable(log.lines().join("\n"));
        EXPECT_TRUE(mode().Polling());
        EXPECT_FALSE(made("now.img") || made("held.img"));
        // The folder held is back under its name.
        if (c.byLink)
            ASSERT_TRUE(QFile::remove(folder));
        else
            ASSERT_TRUE(QDir(folder).removeRecursively());
        ASSERT_TRUE(QDir().rename(moved, folder));
        tick();
        EXPECT_EQ(status(), QString());
        EXPECT_EQ(answer("held"), "0\r\n\r\n");
        EXPECT_TRUE(made("held.img"));
        EXPECT_FALSE(made("now.img"));
        QFile::remove(out.filePath("held.ans"));
        QFile::remove(data.filePath("held.img"));
        ASSERT_TRUE(QDir(elsewhere).removeRecursively());
    }
    EXPECT_TRUE(messages.messages.isEmpty());
}

// A request that has another name too (a hard link to a file of the user's
// that someone who may write the input folder made) is never read: it is
// answered "1" with the reason and its name removed; the file stays as it
// was under its other name.
TEST_F(RequestFolderGuards, ARequestOfTwoNamesIsNeverRead) {
    const QString notes = data.filePath("notes.txt");
    write(notes, "my bank PIN is 4711\r\nsecond line\r\n");
    setMode(notes, 0600);
    ASSERT_EQ(::link(QFile::encodeName(notes).constData(), QFile::encodeName(in.filePath("h.req")).constData()), 0);
    start();
    tick();
    EXPECT_EQ(answer("h"), "1\r\n" + GetText(9008).arg(in.filePath("h.req")).toUtf8() + "\r\n\r\n");
    EXPECT_FALSE(inInput("h.req"));
    EXPECT_FALSE(inOutput("h.lck"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(notes).constData(), &info), 0);
    EXPECT_EQ(info.st_nlink, 1u);
    QFile kept(notes);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "my bank PIN is 4711\r\nsecond line\r\n");
    EXPECT_TRUE(messages.messages.isEmpty());
}

// The name of a request's answer or of our lock that another user's file
// or link takes: the request waits, as behind an answer not yet taken, and
// that is said once on the status line and in the log; nothing is written
// through the link. Once the name is free, the request is served.
TEST_F(RequestFolderGuards, NamesTakenByAnotherUserAreSaidOnceAndWaitedFor) {
    REQUIRE_ROOT();
    const QString missing = data.filePath("private/created_by_answer.txt");
    const QString keep = data.filePath("private/keep.txt");
    ASSERT_TRUE(QDir().mkpath(data.filePath("private")));
    write(keep, "keep me\r\n");
    const struct {
        const char *name;
        const char *taken;
        std::function<void(const QString &)> take;
        int text;
    } cases[] = {
        {"a file as the answer", "a.ans", [&](const QString &p) { write(p, "forged\r\n"); }, 9009},
        {"a link to a missing file as the answer", "a.ans", [&](const QString &p) { link(missing, p); }, 9010},
        {"a link to the user's file as the answer", "a.ans", [&](const QString &p) { link(keep, p); }, 9010},
        {"a file as our lock", "a.lck", [&](const QString &p) { write(p, "a\r\n"); }, 9011},
        {"a link as our lock", "a.lck", [&](const QString &p) { link(missing, p); }, 9012},
    };
    start();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString taken = out.filePath(QString::fromLatin1(c.taken));
        c.take(taken);
        giveTo(taken, kOther);
        request("a.req", makes("a.img"));
        const QString said = GetText(qint16(c.text)).arg(in.filePath("a.req"), taken, kOtherName);
        LogRecorder log;
        tick();
        tick();
        EXPECT_EQ(status(), said);
        EXPECT_EQ(log.lines().filter(said).size(), 1) << qPrintable(log.lines().join("\n"));
        EXPECT_FALSE(made("a.img"));
        EXPECT_TRUE(inInput("a.req"));
        EXPECT_FALSE(QFileInfo::exists(missing));
        QFile kept(keep);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "keep me\r\n");
        ASSERT_TRUE(QFile::remove(taken));
        tick();
        EXPECT_EQ(status(), QString());
        EXPECT_EQ(answer("a"), "0\r\n\r\n");
        EXPECT_TRUE(made("a.img"));
        QFile::remove(out.filePath("a.ans"));
        QFile::remove(data.filePath("a.img"));
    }
    EXPECT_TRUE(messages.messages.isEmpty());
}

// An answer's name taken while the answer is made (after its temporary
// file is written, before it is named): the answer is not made, neither
// through a link nor over a file put there; the request and our lock stay,
// as for any answer not made, and the name is said. Once both are gone, the
// request is served.
TEST_F(RequestFolderGuards, AnAnswersNameTakenWhileItIsMadeIsNeverWrittenThrough) {
    REQUIRE_ROOT();
    const QString missing = data.filePath("created_by_answer.txt");
    const struct {
        const char *name;
        std::function<void(const QString &)> take;
        int text;
    } cases[] = {
        {"a link", [&](const QString &p) { link(missing, p); }, 9010},
        {"a file", [&](const QString &p) { write(p, "forged\r\n"); }, 9009},
    };
    start();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString taken = out.filePath("a.ans");
        request("a.req", "Batch Variable Set, \"a, 1\"\r\n");
        {
            // Just before the answer is named: its temporary file is there.
            const engine::WriteStepSeam race([&] {
                if (QFileInfo(taken).exists() || QFileInfo(taken).isSymLink()) return;
                const QStringList beside = QDir(out.path()).entryList({".a.ans.*"}, QDir::Files | QDir::Hidden);
                if (beside.isEmpty()) return;
                c.take(taken);
                giveTo(taken, kOther);
            });
            tick();
        }
        EXPECT_EQ(status(), GetText(qint16(c.text)).arg(in.filePath("a.req"), taken, kOtherName));
        EXPECT_FALSE(QFileInfo::exists(missing));
        EXPECT_TRUE(inInput("a.req"));
        EXPECT_TRUE(inOutput("a.lck"));
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
        ASSERT_TRUE(QFile::remove(taken));
        ASSERT_TRUE(QFile::remove(out.filePath("a.lck")));
        tick();
        EXPECT_EQ(answer("a"), "0\r\n\r\n");
        EXPECT_FALSE(inInput("a.req"));
        QFile::remove(out.filePath("a.ans"));
    }
    EXPECT_TRUE(messages.messages.isEmpty());
}

// The boxes about missing request folders show the name as the program
// shows a name, one token: when the mode starts, and when a check finds
// the input folder gone.
TEST_F(RequestFolderGuards, BoxesAboutMissingFoldersShowTheNameEscaped) {
    const QString hostile = QString::fromUtf8("gone\x1b]0;owned\x07\nError = x\u202e");
    start();
    const QString missing = in.path() + "/" + hostile + "/";
    Preferences.ComInput = missing;
    messages.messages.clear();
    mode().CommunicationsCheck();
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0].text, GetText(8581) + ShownName(missing));
    for (const bool input : {true, false}) {
        SCOPED_TRACE(input);
        messages.messages.clear();
        Preferences.ComInput = input ? missing : in.path();
        Preferences.ComOutput = input ? out.path() : out.path() + "/" + hostile;
        mode().CommunicationsInit();
        EXPECT_FALSE(mode().Polling());
        ASSERT_EQ(messages.messages.size(), 1);
        EXPECT_EQ(
            messages.messages[0].text,
            input ? GetText(8581) + ShownName(missing) : GetText(8582) + ShownName(out.path() + "/" + hostile + "/"));
        EXPECT_FALSE(messages.messages[0].text.contains(QChar(0x1b)));
    }
}

// The language of the interface, for the tests that hold in each.
class RequestFoldersInEachLanguage : public RequestFolderGuards, public ::testing::WithParamInterface<const char *> {
protected:
    void TearDown() override {
        RequestFolderGuards::TearDown();
        SetLanguageOffset(QStringLiteral("English"));
        LoadFunctionNames();
    }
    void startIn() {
        Preferences.LangName = QString::fromLatin1(GetParam());
        SavePreferences();
        start();
    }
};

// A refusal of a folder is said in the interface language.
TEST_P(RequestFoldersInEachLanguage, ARefusedFolderIsSaidInTheUsersLanguage) {
    REQUIRE_ROOT();
    giveTo(out.path(), kOther);
    startIn();
    const QString said = GetText(9002).arg(out.path() + "/", kOtherName);
    EXPECT_EQ(status(), said);
    if (QByteArray(GetParam()) != "English") {
        EXPECT_FALSE(said.startsWith("Requests are not served")) << said.toStdString();
    }
    giveTo(out.path(), 0);
}

// An answer that cannot be made goes to the log in the interface language,
// its name shown as one token.
TEST_P(RequestFoldersInEachLanguage, AnAnswerNotMadeIsLoggedInTheUsersLanguage) {
    const QString output = out.path() + QString::fromUtf8("/x\x1b]0;owned\x07\ny");
    ASSERT_TRUE(QDir().mkdir(output));
    setMode(output, 0700);
    Preferences.ComOutput = output;
    startIn();
    QByteArray lines;
    for (int i = 0; i < 300; ++i) lines += "Help Contents (F1), \"\"\r\n";
    request("r.req", lines);
    LogRecorder log;
    {
        FileSizeLimit full(8);
        ASSERT_TRUE(full.ok());
        tick();
    }
    const QString said = GetText(9000).arg(ShownName(output + "/r.ans")) + ": ";
    EXPECT_EQ(log.lines().filter(said).size(), 1) << qPrintable(log.lines().join("\n"));
    for (const QString &line : log.lines()) EXPECT_FALSE(line.contains(QChar(0x1b))) << line.toStdString();
    if (QByteArray(GetParam()) != "English") {
        EXPECT_FALSE(said.startsWith("Unable to write answer file")) << said.toStdString();
    }
    EXPECT_TRUE(inInput("r.req"));
    EXPECT_TRUE(messages.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Languages, RequestFoldersInEachLanguage, ::testing::Values("English", "French", "Spanish"));

#undef REQUIRE_ROOT

}  // namespace VELDRA_TEST_FILE
