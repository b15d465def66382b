// Fixtures of the display-window tests: a temporary directory with a small
// native image and a two-class colour table, the error reports in order,
// and a host that records what a child window tells the main window.
#pragma once

#include "commands/current_command.h"
#include "core/batch_state.h"
#include "core/error_reporter.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "display/form_sub.h"
#include "display/project_hook.h"
#include "orb_image.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

struct Shown {
    QString title;
    QString text;
};

// What the error reporter would show, in order.
class ShownMessages {
public:
    ShownMessages()
        : guard_(messageSink.replace({[this](const QString &title, const QString &text, MessageIcon) {
                                          list.append({title, text});
                                      },
                                      [this] { ++beeps; }})) {}
    ~ShownMessages() = default;
    ShownMessages(const ShownMessages &) = delete;
    ShownMessages &operator=(const ShownMessages &) = delete;
    QList<Shown> list;
    int beeps = 0;

private:
    SeamGuard guard_;
};

// The text of an error report with a routine label.
inline QString errorBox(const QString &message, const QString &routine) {
    return GetText(8400) + u' ' + message + NewLine() + GetText(8401) + u' ' + routine;
}

class RecordingHost : public FormSubHost {
public:
    bool SubWinKill(qint16 number) override {
        killed.append(number);
        return true;
    }
    void ButtonBarUpdate(const QString &windowType) override { toolbar.append(windowType); }
    bool BatchRun(const QString &file) override {
        batches.append(file);
        return true;
    }
    void SetDrawLegendEnabled(bool enabled) override { legendMenu = enabled; }
    QList<qint16> killed;
    QStringList toolbar;
    QStringList batches;
    bool legendMenu = false;
};

class DisplayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        InitParameters();
        InitPreferences(Preferences);
        BatchMode = kBatchIdle;
        ProjectOpen = false;
        ProjectClosingWindow = false;
        CurrentFunction.clear();
        CurrentParameters.clear();
        // 4 columns, 3 rows: class 0 (red) left, class 5 (blue) right in
        // the first two rows; class 9, which no class holds, in the last.
        image_ = writeImage(QStringLiteral("four.img"), {0, 0, 5, 5, 0, 0, 5, 5, 9, 9, 9, 9});
        table_ = writeFile(QStringLiteral("two.clr"),
                           "FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND\r\n"
                           "0\t4\t255\t0\t0\tlow\r\n"
                           "5\t8\t0\t0\t255\thigh\r\n");
    }

    QString path(const QString &name) const { return QDir(dir_.path()).filePath(name); }

    QString writeFile(const QString &name, const QByteArray &bytes) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // A user-defined 8-bit geographic image, 4 by 3 unless told otherwise.
    QString writeImage(const QString &name, const std::vector<uint8_t> &pixels, int width = 4, int height = 3) const {
        return writeFile(name, orbImageBytes(geographicImageHeader(width, height), pixels));
    }

    QTemporaryDir dir_;
    QString image_;
    QString table_;
    // The seams a test replaces, put back when it ends.
    SeamScope seams_;
};
