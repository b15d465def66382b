// How the program's holds wait for a file that another process holds: how
// long (its own saves a few seconds, a command the user can stop until it
// is stopped, a request until its limit), what the status line says, and
// how the text of a wait fits a narrow box.
#include "core/hold_waits.h"

#include "../../engine/flock_holder.h"
#include "core/batch_state.h"
#include "core/preferences.h"
#include "core/save_file.h"
#include "core/status_panels.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;

const QString kReason = QStringLiteral(", in use by another command");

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
// for once the wait has lasted about a second, and a click there (Stop)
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
                if (key != kPanelNotify) return;
                shown << text;
                // The user reads it and clicks the status line.
                if (!text.isEmpty()) StopHoldWait();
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
    QString error;
    EXPECT_FALSE(SaveFileWhole(path, "new\r\n", &error));
    EXPECT_EQ(error, QStringLiteral("it is in use by another command (the wait for it was stopped)"));
    EXPECT_GT(ticks, 0);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], QStringLiteral("Waiting for ") + path + kReason);
    EXPECT_EQ(shown[1], QString());
    EXPECT_FALSE(HoldWaitUnderWay());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "old\r\n");
}

// A click on the status line while nothing waits leaves nothing behind for
// the next wait.
TEST(HoldWaits, AStopWhileNothingWaitsIsForgotten) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.lst"));
    StopHoldWait();
    const ProgramHoldWaits program;
    QString error;
    ASSERT_TRUE(SaveFileWhole(path, "old\r\n", &error)) << qPrintable(error);
    FlockHolder holder(QFile::encodeName(path).toStdString(), 1);
    ASSERT_TRUE(holder.held());
    EXPECT_TRUE(SaveFileWhole(path, "new\r\n", &error)) << qPrintable(error);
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
}

}  // namespace
