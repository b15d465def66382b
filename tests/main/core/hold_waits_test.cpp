// How the program's holds wait for a file that another process holds: how
// long (its own saves a few seconds, a command the user can stop until it
// is stopped, a request until its limit), what the status line says, and
// how the text of a wait fits a narrow box.
#include "core/hold_waits.h"

#include "../../engine/flock_holder.h"
#include "common/user_name.h"
#include "core/batch_state.h"
#include "core/language.h"
#include "core/preferences.h"
#include "core/running_command.h"
#include "core/status_panels.h"
#include "core/whole_file.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace VELDRA_TEST_FILE {

namespace {

using std::chrono::milliseconds;

const QString kReason = QStringLiteral(", in use by another command");

// Who holds the file in a wait's text: the user of the holder's process,
// and the process.
QString heldBy(const FlockHolder &holder) {
    return QStringLiteral(" (") + QString::fromStdString(engine::user_name(::geteuid())) +
           QStringLiteral(", process ") + QString::number(holder.pid()) + u')';
}

TEST(HoldWaits, EachHostHasItsLimit) {
    const std::optional<milliseconds> before = engine::hold_wait_limit();
    const qint16 stored = Preferences.ComHoldWait;
    {
        const ProgramHoldWaits program;
        EXPECT_EQ(engine::hold_wait_limit(), kProgramHoldWait);
        {
            const StoppableCommandHoldWait command;
            EXPECT_EQ(engine::hold_wait_limit(), std::nullopt);
        }
        EXPECT_EQ(engine::hold_wait_limit(), kProgramHoldWait);
        for (const auto &[seconds, limit] : {std::pair<qint16, milliseconds>{60, milliseconds(60000)},
                                             {1, milliseconds(1000)},
                                             {0, milliseconds(0)},
                                             {-5, milliseconds(0)}}) {
            Preferences.ComHoldWait = seconds;
            const RequestServingScope serving;
            const engine::HoldWaitLimitScope request(RequestHoldWait());
            EXPECT_EQ(engine::hold_wait_limit(), limit) << seconds;
            // A command in a request keeps the request's limit.
            const StoppableCommandHoldWait command;
            EXPECT_EQ(engine::hold_wait_limit(), limit) << seconds;
        }
    }
    Preferences.ComHoldWait = stored;
    EXPECT_EQ(engine::hold_wait_limit(), before);
}

// A save that waits for a file that another program holds keeps the
// window alive (its events run), says on the status line what it waits
// for and who holds it once the wait has lasted about a second, and a
// click there (Stop)
// ends the wait: the save fails with the reason, the file unchanged, and
// the status line is empty again.
TEST(HoldWaits, ASaveSaysWhatItWaitsForAndStopEndsIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.lst"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old\r\n");
    }
    QStringList shown;
    const SeamGuard panels = statusPanels.replace(StatusPanels{
        .setText =
            [&shown](const QString &key, const QString &text) {
                if (key != kPanelMessage) return;
                shown << text;
                // The user reads it and clicks the status line.
                if (!text.isEmpty()) StopRunningCommand();
            },
        .setVisible = nullptr,
    });
    const ProgramHoldWaits program;
    FlockHolder holder(QFile::encodeName(path).toStdString());
    ASSERT_TRUE(holder.held());
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(10);
    const RunningCommand command(QStringLiteral("File Save"));
    QString error;
    EXPECT_FALSE(SaveFileWhole(path, "new\r\n", &error));
    EXPECT_EQ(error, QStringLiteral("it is in use by another command (the wait for it was stopped)"));
    EXPECT_GT(ticks, 0);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], QStringLiteral("Waiting for ") + path + kReason + heldBy(holder));
    EXPECT_EQ(shown[1], QString());
    EXPECT_FALSE(HoldWaitUnderWay());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "old\r\n");
}

// A wait with a limit ends by itself (the program's own save); one without
// (a command the user can stop) ends only when the holder lets go or the
// user stops it: only that one waits on the user.
TEST(HoldWaits, OnlyAWaitWithoutALimitWaitsOnTheUser) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("c.lst"));
    const ProgramHoldWaits program;
    FlockHolder holder(QFile::encodeName(path).toStdString());
    ASSERT_TRUE(holder.held());
    for (const bool stoppable : {false, true}) {
        SCOPED_TRACE(stoppable ? "a command the user can stop" : "a save of the program");
        std::optional<bool> untilStopped;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!HoldWaitUnderWay()) return;
            untilStopped = HoldWaitUntilStopped();
            StopRunningCommand();
        });
        timer.start(10);
        const RunningCommand running(QStringLiteral("File Save"));
        std::optional<StoppableCommandHoldWait> command;
        if (stoppable) command.emplace();
        QString error;
        EXPECT_FALSE(SaveFileWhole(path, "new\r\n", &error));
        EXPECT_EQ(untilStopped, stoppable);
        EXPECT_FALSE(HoldWaitUntilStopped());
    }
}

// A window that shows the command's progress is told the waiting text
// when the status line is, and told when the wait has ended; one that has
// gone is told nothing.
TEST(HoldWaits, AWatchingWindowIsToldOfTheWaitAndItsEnd) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("b.lst"));
    QStringList told;
    QStringList toldBefore;
    const SeamGuard panels = statusPanels.replace(StatusPanels{
        .setText =
            [](const QString &key, const QString &text) {
                if (key == kPanelMessage && !text.isEmpty()) StopRunningCommand();
            },
        .setVisible = nullptr,
    });
    const ProgramHoldWaits program;
    FlockHolder holder(QFile::encodeName(path).toStdString());
    ASSERT_TRUE(holder.held());
    {
        const HoldWaitWatch gone([&toldBefore](const QString &text) { toldBefore << text; });
    }
    const HoldWaitWatch watch([&told](const QString &text) {
        told << text;
        EXPECT_EQ(HoldWaitText(), text);
    });
    const RunningCommand command(QStringLiteral("File Save"));
    QString error;
    EXPECT_FALSE(SaveFileWhole(path, "new\r\n", &error));
    EXPECT_EQ(told, (QStringList{QStringLiteral("Waiting for ") + path + kReason + heldBy(holder), QString()}));
    EXPECT_TRUE(toldBefore.isEmpty());
    EXPECT_EQ(HoldWaitText(), QString());
    EXPECT_EQ(StatusMessageText(), QString());
}

// A name longer than a waiting text shows is shortened in its middle to
// that many characters (core/shown_name.h), its beginning and end kept;
// its control characters show as escapes.
TEST(HoldWaits, ALongNameIsShortenedInItsMiddle) {
    // The waiting text's name: 80 characters at most.
    const QString longName = QStringLiteral("/srv/") + QString(100, u'd') + QStringLiteral("/ndvi_maximum_01.img");
    const QString text = WaitingText(longName);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Waiting for /srv/ddd"))) << qPrintable(text);
    EXPECT_TRUE(text.endsWith(QStringLiteral("ddd/ndvi_maximum_01.img") + kReason)) << qPrintable(text);
    EXPECT_EQ(text.size(), QStringLiteral("Waiting for ").size() + kWaitingNameShown + kReason.size());
    EXPECT_EQ(WaitingText(QStringLiteral("a\r\nError = X.img")),
              QStringLiteral("Waiting for a\\r\\nError = X.img") + kReason);
}

// The waiting text in each language of the interface, with the holder
// where one is known, and a narrow box keeps its reason and its holder
// whole in each.
TEST(HoldWaits, TheWaitingTextSpeaksTheUsersLanguage) {
    const qint16 offset = LanguageOffset;
    const struct {
        const char *language;
        const char *text;
        const char *reason;
        const char *holder;
        const char *holders;
    } cases[] = {
        {"English",
         "Waiting for /srv/h.img, in use by another command",
         ", in use by another command",
         "tom, process 4242",
         "tom, process 4242 and 2 more"},
        {"French",
         "En attente de /srv/h.img, utilisé par une autre commande",
         ", utilisé par une autre commande",
         "tom, processus 4242",
         "tom, processus 4242 et 2 autres"},
        {"Spanish",
         "Esperando /srv/h.img, en uso por otro comando",
         ", en uso por otro comando",
         "tom, proceso 4242",
         "tom, proceso 4242 y 2 más"},
    };
    const QFontMetrics metrics{QFont()};
    const engine::NamedHolder tom{.user = "tom", .pid = 4242};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        SetLanguageOffset(QString::fromLatin1(c.language));
        EXPECT_EQ(WaitingText(QStringLiteral("/srv/h.img")), QString::fromUtf8(c.text));
        EXPECT_EQ(HolderText({}), QString());
        EXPECT_EQ(HolderText(tom), QString::fromUtf8(c.holder));
        EXPECT_EQ(HolderText({.user = "tom", .pid = 4242, .more = 2}), QString::fromUtf8(c.holders));
        const QString held = QStringLiteral(" (") + QString::fromUtf8(c.holder) + u')';
        EXPECT_EQ(WaitingText(QStringLiteral("/srv/h.img"), HolderText(tom)), QString::fromUtf8(c.text) + held);
        for (const QString &holder : {QString(), HolderText(tom)}) {
            const QString tail = QString::fromUtf8(c.reason) + (holder.isEmpty() ? QString() : held);
            const QString name = QStringLiteral("/srv/seasons/2024/decade_one/ndvi_maximum_01.img");
            const QString waiting = WaitingText(name, holder);
            // Room for half the name.
            const int width = metrics.horizontalAdvance(waiting) - metrics.horizontalAdvance(name) / 2;
            const QString fitted = FittedStatusText(waiting, metrics, width);
            EXPECT_LE(metrics.horizontalAdvance(fitted), width);
            EXPECT_TRUE(fitted.endsWith(tail)) << qPrintable(fitted);
            EXPECT_TRUE(fitted.contains(QChar(0x2026))) << qPrintable(fitted);
        }
    }
    LanguageOffset = offset;
}

// A wait for a file that another process holds names, on the status line,
// who holds it as the system says it (the user of the holding process, and
// the process), in the user's language.
TEST(HoldWaits, TheStatusLineNamesTheHolderInTheUsersLanguage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("held.lst"));
    const qint16 offset = LanguageOffset;
    const struct {
        const char *language;
        const char *head;
        const char *reason;
        const char *process;
    } cases[] = {
        {"English", "Waiting for ", ", in use by another command", "process"},
        {"French", "En attente de ", ", utilisé par une autre commande", "processus"},
        {"Spanish", "Esperando ", ", en uso por otro comando", "proceso"},
    };
    QStringList shown;
    const SeamGuard panels = statusPanels.replace(StatusPanels{
        .setText =
            [&shown](const QString &key, const QString &text) {
                if (key != kPanelMessage || text.isEmpty()) return;
                shown << text;
                StopRunningCommand();
            },
        .setVisible = nullptr,
    });
    const ProgramHoldWaits program;
    FlockHolder holder(QFile::encodeName(path).toStdString());
    ASSERT_TRUE(holder.held());
    const QString user = QString::fromStdString(engine::user_name(::geteuid()));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        SetLanguageOffset(QString::fromLatin1(c.language));
        shown.clear();
        const RunningCommand command(QStringLiteral("File Save"));
        QString error;
        EXPECT_FALSE(SaveFileWhole(path, "new\r\n", &error));
        EXPECT_EQ(shown,
                  QStringList{QString::fromUtf8(c.head) + path + QString::fromUtf8(c.reason) + QStringLiteral(" (") +
                              user + QStringLiteral(", ") + QString::fromUtf8(c.process) + u' ' +
                              QString::number(holder.pid()) + u')'});
    }
    LanguageOffset = offset;
}

// A stop lasts as long as the command it was asked of: asked while nothing
// waits, it ends a wait that begins later in that command at once; once
// the command has ended it is gone, and the next command's wait lasts until
// the holder lets go. A stop while no command runs asks nothing.
TEST(HoldWaits, AStopLastsAsLongAsItsCommand) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.lst"));
    const ProgramHoldWaits program;
    QString error;
    ASSERT_TRUE(SaveFileWhole(path, "old\r\n", &error)) << qPrintable(error);
    EXPECT_FALSE(StopRunningCommand());
    EXPECT_FALSE(StopAsked());
    FlockHolder holder(QFile::encodeName(path).toStdString(), 1);
    ASSERT_TRUE(holder.held());
    {
        const RunningCommand stopped(QStringLiteral("File Save"));
        EXPECT_TRUE(StopRunningCommand());
        EXPECT_FALSE(HoldWaitUnderWay());
        EXPECT_FALSE(SaveFileWhole(path, "stopped\r\n", &error));
        EXPECT_EQ(error, QStringLiteral("it is in use by another command (the wait for it was stopped)"));
    }
    EXPECT_FALSE(StopAsked());
    const RunningCommand next(QStringLiteral("File Save"));
    EXPECT_TRUE(SaveFileWhole(path, "new\r\n", &error)) << qPrintable(error);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "new\r\n");
}

// A status text that is wider than its box: a waiting text keeps its
// reason and shortens the name in the middle; any other text stays as it is.
TEST(HoldWaits, AWaitingTextFitsItsBoxWithItsReasonWhole) {
    QFont font;
    font.setBold(true);
    font.setPointSizeF(8.25);
    const QFontMetrics metrics(font);
    const QString longName = QStringLiteral("/srv/seasons/2024/decade_one/ndvi_maximum_of_the_season_01.img");
    const QString waiting = QStringLiteral("Waiting for ") + longName + kReason;
    const int width = metrics.horizontalAdvance(QStringLiteral("Waiting for /srv/s/ndvi.img") + kReason);
    const QString fitted = FittedStatusText(waiting, metrics, width);
    EXPECT_LE(metrics.horizontalAdvance(fitted), width);
    EXPECT_TRUE(fitted.startsWith(QStringLiteral("Waiting for /"))) << qPrintable(fitted);
    EXPECT_TRUE(fitted.endsWith(QStringLiteral(".img") + kReason)) << qPrintable(fitted);
    EXPECT_TRUE(fitted.contains(QChar(0x2026))) << qPrintable(fitted);
    // Wide enough: as it stands.
    EXPECT_EQ(FittedStatusText(waiting, metrics, metrics.horizontalAdvance(waiting)), waiting);
    // Another text is never changed.
    const QString other = QStringLiteral("Exporting feature - ") + longName;
    EXPECT_EQ(FittedStatusText(other, metrics, 20), other);
    // No room at all for the name: the reason still stays.
    EXPECT_TRUE(FittedStatusText(waiting, metrics, 5).endsWith(kReason));
    // A holder after the reason stays whole too, a name that reads like
    // the reason shortened as a name.
    const QString held = QStringLiteral(" (tom, process 4242)");
    for (const QString &name : {longName, longName + kReason + QStringLiteral(".img")}) {
        const int widthHeld = metrics.horizontalAdvance(QStringLiteral("Waiting for /srv/s/ndvi.img") + kReason + held);
        const QString fittedHeld =
            FittedStatusText(QStringLiteral("Waiting for ") + name + kReason + held, metrics, widthHeld);
        EXPECT_LE(metrics.horizontalAdvance(fittedHeld), widthHeld);
        EXPECT_TRUE(fittedHeld.startsWith(QStringLiteral("Waiting for /"))) << qPrintable(fittedHeld);
        EXPECT_TRUE(fittedHeld.endsWith(QStringLiteral(".img") + kReason + held)) << qPrintable(fittedHeld);
        EXPECT_TRUE(fittedHeld.contains(QChar(0x2026))) << qPrintable(fittedHeld);
    }
    // Brackets after the reason that hold no holder make no waiting text.
    const QString bracketed = QStringLiteral("Waiting for ") + longName + kReason + QStringLiteral(" (x) later");
    EXPECT_EQ(FittedStatusText(bracketed, metrics, 20), bracketed);
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
