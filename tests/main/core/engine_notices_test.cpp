// The engine's notices in the main program: the line of other users' files
// beside a written file in the interface language, held within 80 bytes
// whatever the names, and the engine's message boxes on screen.
#include "core/engine_notices.h"

#include "core/language.h"
#include "core/shown_name.h"

#include "common/runaway.h"
#include "common/user_name.h"
#include "file_safety/output_file.h"

#include "message_recorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace VELDRA_TEST_FILE {

namespace {

constexpr uid_t kNobody = 65534;
constexpr uid_t kNoName = 4321;  // a number the system knows no name for

// The interface language for as long as it lives.
class InLanguage {
public:
    explicit InLanguage(const char *language) { SetLanguageOffset(QString::fromLatin1(language)); }
    ~InLanguage() { SetLanguageOffset(QStringLiteral("English")); }
    InLanguage(const InLanguage &) = delete;
    InLanguage &operator=(const InLanguage &) = delete;
};

}  // namespace

// Each shape of the line in each language; the English one in the
// engine's own words.
TEST(EngineNotices, TheLineSpeaksTheInterfaceLanguage) {
    const engine::SeenBeside oneCopy{.copies = 1, .owners = {engine::user_name(kNobody)}};
    const engine::SeenBeside twoCopies{.copies = 2, .owners = {engine::user_name(kNobody), engine::user_name(kNoName)}};
    const engine::SeenBeside oneTemporary{.temporaries = 1, .owners = {engine::user_name(kNobody)}};
    const engine::SeenBeside temporaries{.temporaries = 3, .owners = {engine::user_name(kNobody)}};
    const engine::SeenBeside mixed{.copies = 1, .temporaries = 1, .owners = {engine::user_name(kNobody)}};
    const struct {
        const char *language;
        engine::SeenBeside seen;
        const char *line;
    } cases[] = {
        {"English", oneCopy, "1 file of nobody's named as a copy of old content lies beside h.img"},
        {"English", twoCopies, "2 files of 2 users named as copies of old content lie beside h.img"},
        {"English", oneTemporary, "1 hidden file of nobody's named as a temporary lies beside h.img"},
        {"English", temporaries, "3 hidden files of nobody's named as temporaries lie beside h.img"},
        {"English", mixed, "2 files of nobody's, 1 named as a copy of old content, lie beside h.img"},
        {"French", oneCopy, "1 fichier de nobody nommé copie ancienne, près de h.img"},
        {"French", twoCopies, "2 fichiers de 2 utilisateurs nommés copies anciennes, près de h.img"},
        {"French", temporaries, "3 fichiers cachés de nobody nommés temporaires, près de h.img"},
        {"French", mixed, "2 fichiers de nobody (1 nommé copie ancienne), près de h.img"},
        {"Spanish", oneCopy, "1 archivo de nobody con nombre de copia antigua, junto a h.img"},
        {"Spanish", oneTemporary, "1 archivo oculto de nobody con nombre de temporal, junto a h.img"},
        {"Spanish", mixed, "2 archivos de nobody (1 con nombre de copia antigua), junto a h.img"},
    };
    for (const auto &c : cases) {
        const InLanguage language(c.language);
        EXPECT_EQ(LeftBehindLine(c.seen, "h.img"), QString::fromUtf8(c.line)) << c.language;
    }
}

// A long name holding control characters, a long owner's name (where the
// system has one): every shape in every language holds within 80 bytes,
// the escapes whole, the name's beginning and end kept.
TEST(EngineNotices, TheLineHoldsWithinEightyBytes) {
    std::vector<uid_t> owners{kNobody, kNoName};
    for (const char *system : {"systemd-timesync", "systemd-network"})
        if (const passwd *user = ::getpwnam(system)) owners.push_back(user->pw_uid);
    const std::string longName = "ndvi_" + std::string(200, 'd') + "\x1B[2J\r\n.img";
    for (const char *language : {"English", "French", "Spanish"}) {
        const InLanguage in(language);
        for (const uid_t owner : owners) {
            for (const engine::SeenBeside &seen :
                 {engine::SeenBeside{.copies = 2, .owners = {engine::user_name(owner)}},
                  engine::SeenBeside{.temporaries = 2, .owners = {engine::user_name(owner)}},
                  engine::SeenBeside{.copies = 2, .temporaries = 1, .owners = {engine::user_name(owner)}},
                  engine::SeenBeside{.copies = 1,
                  .temporaries = 1,
                  .owners = {engine::user_name(owner), engine::user_name(kNobody), engine::user_name(kNoName)}}}) {
                const QString line = LeftBehindLine(seen, longName);
                SCOPED_TRACE(std::string(language) + ": " + line.toStdString());
                EXPECT_LE(line.toUtf8().size(), 80);
                EXPECT_EQ(OneLine(line), line);
                EXPECT_TRUE(line.endsWith(QStringLiteral(".img")));
                EXPECT_TRUE(line.contains(QStringLiteral(" ndvi_")));
            }
        }
    }
}

// The engine's boxes reach the program's box while the notices are in
// place; the line of an output the engine writes is worded by the program.
TEST(EngineNotices, TheEnginesBoxesReachTheScreen) {
    MessageRecorder recorder;
    {
        const ProgramEngineNotices notices;
        const InLanguage french("French");
        engine::show_message("Feature \x1B[2Jwell");
        engine::show_error_box("File write error");
        ASSERT_EQ(recorder.messages.size(), 2);
        EXPECT_EQ(recorder.messages[0].title, QCoreApplication::applicationName());
        EXPECT_EQ(recorder.messages[0].text, QStringLiteral("Feature \\x1B[2Jwell"));
        EXPECT_EQ(recorder.messages[1].title, QStringLiteral("ERREUR"));
        EXPECT_EQ(recorder.messages[1].icon, MessageIcon::Warning);

        if (::geteuid() == 0) {
            QTemporaryDir dir;
            const QString planted = dir.filePath(QStringLiteral("h.img.veldra-before.Ab12Cd"));
            QFile file(planted);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.close();
            ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), kNobody, kNobody), 0);
            recorder.messages.clear();
            engine::OutputFile out;
            ASSERT_TRUE(out.create_text(QFile::encodeName(dir.filePath(QStringLiteral("h.img"))).toStdString()));
            out.text().write("x\r\n");
            ASSERT_TRUE(out.commit());
            ASSERT_EQ(recorder.messages.size(), 1);
            EXPECT_EQ(recorder.messages[0].text,
                      QString::fromUtf8("1 fichier de nobody nommé copie ancienne, près de h.img"));
        }
    }
    // Without them, the engine's own ways: no box.
    recorder.messages.clear();
    engine::show_message("to the standard error");
    EXPECT_TRUE(recorder.messages.isEmpty());
}

}  // namespace VELDRA_TEST_FILE
