// The processing library's texts read the same on every path into the
// program: a pending error that names a file with letters outside ASCII
// reads alike through the calls of the run window and the start-up's
// thresholds, in the batch runtime's header edit and in the run window's
// report, as it was written.
#include "core/mvp5_calls.h"
#include "core/stored_threshold.h"
#include "shell/batch_links.h"
#include "shell/form_main.h"

#include "message_recorder.h"

#include "common/system_reason.h"

#include <QTemporaryDir>

#include <array>
#include <cerrno>

#include <gtest/gtest.h>

namespace VELDRA_TEST_FILE {

namespace {

// Leaves the library's error pending: the input of a compression that is not
// there.
void failOn(const QString &file) {
    const QByteArray parameters = LibraryBytes(file + QStringLiteral(", out.img, 2"));
    ASSERT_EQ(MVP5(ProcessFunction)("Process Images Compress", parameters.constData()), 0);
}

TEST(LibraryTexts, APendingErrorReadsTheSameOnEveryPath) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Régions été/données ñ.img"));
    failOn(file);
    const Mvp5Error direct = Mvp5PendingError();
    EXPECT_EQ(direct.message,
              QStringLiteral("Unable to open file \"") + file + QStringLiteral("\": ") +
                  QString::fromLocal8Bit(engine::system_reason(ENOENT)) + QStringLiteral("."));
    EXPECT_EQ(direct.routine, QStringLiteral("Common.OpenFile"));
    EXPECT_TRUE(Mvp5PendingError().message.isEmpty());  // handed out once

    QString message, routine;
    failOn(file);
    {
        std::array<char, MVP5_TEXT_SIZE> m{}, r{};
        MVP5(ProcessGetDllError)(m.data(), m.size(), r.data(), r.size());
        message = LibraryText(m.data(), m.size());
        routine = LibraryText(r.data(), r.size());
    }
    EXPECT_EQ(message, direct.message);
    EXPECT_EQ(routine, direct.routine);

    FormMain form(QString(), dir.path(), QString());
    message.clear();
    routine.clear();
    failOn(file);
    ProgramBatchSeams(form, {}).pendingError(message, routine);
    EXPECT_EQ(message, direct.message);
    EXPECT_EQ(routine, direct.routine);

    MessageRecorder recorder;
    failOn(file);
    ReportProcessDllError();
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_EQ(recorder.messages[0].text,
              QStringLiteral("Error =  ") + direct.message + QStringLiteral("\r\nRoutine =  ") + direct.routine);
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
