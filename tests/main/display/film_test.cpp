// Film windows: frames of generated pictures shown in turn, the keys of
// automatic and manual play in English and French, captions of two-column
// lists, and lists or frames that cannot be shown.
#include "display/film_player.h"
#include "display/form_sub.h"

#include "display_fixture.h"

#include "core/status_panels.h"
#include "pixel_colours.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QTimer>

#include <memory>

namespace VELDRA_TEST_FILE {

namespace {

// Opaque pure green, the pixel that Qt::green fills; compared alongside kRed and kBlue.
constexpr QRgb kGreen = 0xFF00FF00;

// Each test plays a list in a single window, ID 1, inside a shown 800 by 600 MDI area. Three solid
// 40 by 30 frames, red, green and blue, are saved as one.png, two.bmp and three.png. Text sent to
// the notify panel lands in notified.
class FilmWindow : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        Preferences.ShowLegends = QStringLiteral("N");
        area_ = std::make_unique<QMdiArea>();
        area_->resize(800, 600);
        area_->show();
        frames_ = {picture(QStringLiteral("one.png"), Qt::red),
                   picture(QStringLiteral("two.bmp"), Qt::green),
                   picture(QStringLiteral("three.png"), Qt::blue)};
        seams_.replace(statusPanels,
                       StatusPanels{[this](const QString &key, const QString &text) {
                                        if (key == kPanelNotify) notified = text;
                                    },
                                    [](const QString &, bool) {}});
    }
    void TearDown() override {
        // The language offset is cleared so the French keys do not carry into later tests.
        SetLanguageOffset(QString());
        // form_ is null when a test already deleted its window, and deleting a null pointer does
        // nothing.
        delete form_;
        area_.reset();
    }

    QString picture(const QString &name, Qt::GlobalColor colour) const {
        // The file name's ending picks the saved format. EXPECT, not ASSERT, is used because the
        // helper returns a value.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(colour);
        const QString file = path(name);
        EXPECT_TRUE(image.save(file));
        return file;
    }

    // A film window playing `list`; the timer is stopped again so that the
    // test steps the film itself.
    FilmPlayer *play(const QByteArray &list) {
        // Like a main-window command: the list is written to film.lst, its path goes into FilmName
        // and the parameters, and LabelBox runs File Open Film. The player returned may be null,
        // which tests guard with ASSERT_NE.
        form_ = new FormSub(&host_);
        form_->setAttribute(Qt::WA_DeleteOnClose, false);
        area_->addSubWindow(form_);
        form_->SetClientSize(QSize(100, 80));
        form_->ChangeWindowID(1);
        form_->show();
        QCoreApplication::processEvents();
        FilmName = writeFile(QStringLiteral("film.lst"), list);
        CurrentFunction = QStringLiteral("File Open Film");
        CurrentParameters = FilmName;
        form_->LabelBox(CommandCallOf(CurrentFunction, CurrentParameters));
        return form_->film().Player();
    }

    // One frame path per line, each ended by CR LF.
    QByteArray oneColumn() const { return (frames_[0] + "\r\n" + frames_[1] + "\r\n" + frames_[2] + "\r\n").toUtf8(); }

    // Reads client point (5, 5), where the tests expect the colour of the frame shown.
    QRgb shown() const { return form_->MapBox()->Picture().pixel(5, 5); }

    void press(int key) {
        // sendEvent delivers the key at once to the map box, so the next Tick already sees it.
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(form_->MapBox(), &event);
    }

    // One timer step with `key` pressed first (0: none).
    void tick(FilmPlayer *film, int key = 0) {
        // The key goes in before the step, so it acts on that same Tick.
        if (key != 0) press(key);
        film->Tick();
    }

    RecordingHost host_;
    std::unique_ptr<QMdiArea> area_;
    FormSub *form_ = nullptr;
    QStringList frames_;
    QString notified;
};

TEST_F(FilmWindow, OneColumnListPlaysItsFramesInTurnEveryHalfSecond) {
    // Before any tick the frame is 0. Each tick shows the next frame, and the fourth wraps back to
    // the first, red.
    ShownMessages messages;
    FilmPlayer *film = play(oneColumn());
    ASSERT_NE(film, nullptr);
    EXPECT_EQ(form_->SubWinType(), QStringLiteral("Film"));
    EXPECT_TRUE(film->FilmTimer()->isActive());
    EXPECT_EQ(film->FilmTimer()->interval(), 500);
    EXPECT_EQ(film->State().FrameCount, 3);
    EXPECT_EQ(film->State().CurrentFrame, 0);
    const QRgb expected[] = {kRed, kGreen, kBlue, kRed};
    for (const QRgb colour : expected) {
        tick(film);
        EXPECT_EQ(shown(), colour);
    }
    // The caption follows the shown frame's base name, here "one" again after the wrap.
    EXPECT_EQ(form_->windowTitle(), QStringLiteral("1 - one"));
    EXPECT_EQ(notified, QStringLiteral("(Q)uit  (F)aster (S)lower (M)anual"));
    EXPECT_TRUE(messages.list.isEmpty());
}

TEST_F(FilmWindow, RealTimerShowsTheFirstFrameAfterItsInterval) {
    FilmPlayer *film = play(oneColumn());
    ASSERT_NE(film, nullptr);
    // The timer really fires at 20 ms. Events are processed until frame 2 or the 5 s deadline, so
    // a timer that never fires fails the test instead of hanging it.
    film->FilmTimer()->setInterval(20);
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(5000);
    while (film->State().CurrentFrame < 2 && deadline.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_GE(film->State().CurrentFrame, 2);
}

TEST_F(FilmWindow, ManualStepsAndAutomaticResumesAtTheEarlierSpeed) {
    FilmPlayer *film = play(oneColumn());
    tick(film, Qt::Key_F);  // frame 1, 400 ms
    EXPECT_EQ(film->FilmTimer()->interval(), 400);
    tick(film, Qt::Key_M);  // frame 2, then manual
    EXPECT_EQ(shown(), kGreen);
    // Manual mode polls for keys every 50 ms and moves only on a key.
    EXPECT_EQ(film->State().FilmMode, 1);
    EXPECT_EQ(film->FilmTimer()->interval(), 50);
    EXPECT_EQ(notified, QStringLiteral("(Q)uit  (N)ext (P)revious (A)utomatic"));
    tick(film);  // no key: nothing moves
    EXPECT_EQ(film->State().CurrentFrame, 2);
    const struct {
        int key;
        qint16 frame;
        QRgb colour;
    } steps[] = {
        {Qt::Key_N, 3, kBlue},
        {Qt::Key_N, 1, kRed},
        {Qt::Key_P, 3, kBlue},
        {Qt::Key_Left, 2, kGreen},
        {Qt::Key_Right, 3, kBlue},
        {Qt::Key_X, 3, kBlue},
    };
    for (const auto &step : steps) {
        tick(film, step.key);
        EXPECT_EQ(film->State().CurrentFrame, step.frame) << step.key;
        EXPECT_EQ(shown(), step.colour) << step.key;
    }
    tick(film, Qt::Key_A);
    EXPECT_EQ(film->State().FilmMode, 0);
    // Automatic resumes at the 400 ms from before manual, not the 50 ms poll. The next tick moves
    // from frame 3 to frame 1, red.
    EXPECT_EQ(film->FilmTimer()->interval(), 400);
    EXPECT_EQ(notified, QStringLiteral("(Q)uit  (F)aster (S)lower (M)anual"));
    tick(film);
    EXPECT_EQ(shown(), kRed);
    // The blank switches both ways too.
    tick(film, Qt::Key_Space);
    EXPECT_EQ(film->State().FilmMode, 1);
    tick(film, Qt::Key_Space);
    EXPECT_EQ(film->State().FilmMode, 0);
}

TEST_F(FilmWindow, FasterAndSlowerChangeTheIntervalWithinItsBounds) {
    FilmPlayer *film = play(oneColumn());
    // Each faster takes 100 ms off, from 500 down to 100, then goes to 1 instead of 0 and stays at
    // 1.
    for (const int expected : {400, 300, 200, 100, 1, 1}) {
        tick(film, Qt::Key_F);
        EXPECT_EQ(film->FilmTimer()->interval(), expected);
    }
    tick(film, Qt::Key_S);
    // Slower adds 100 ms, so 1 becomes 101. Down acts as slower and Up as faster.
    EXPECT_EQ(film->FilmTimer()->interval(), 101);
    tick(film, Qt::Key_Down);
    EXPECT_EQ(film->FilmTimer()->interval(), 201);
    tick(film, Qt::Key_Up);
    EXPECT_EQ(film->FilmTimer()->interval(), 101);
    film->FilmTimer()->setInterval(63950);
    tick(film, Qt::Key_S);
    // From 63950 a slower gives 64050, and one more is refused, leaving 64050.
    EXPECT_EQ(film->FilmTimer()->interval(), 64050);
    tick(film, Qt::Key_S);
    EXPECT_EQ(film->FilmTimer()->interval(), 64050);
    tick(film, Qt::Key_Q);
    // Quit stops the timer, restores 500 ms and clears the notify panel.
    EXPECT_FALSE(film->FilmTimer()->isActive());
    EXPECT_EQ(film->FilmTimer()->interval(), 500);
    EXPECT_TRUE(notified.isEmpty());
}

TEST_F(FilmWindow, FrenchKeys) {
    // Set before the film opens, so it reads French keys from its first tick.
    SetLanguageOffset(QStringLiteral("French"));
    FilmPlayer *film = play(oneColumn());
    tick(film, Qt::Key_A);  // faster
    EXPECT_EQ(film->FilmTimer()->interval(), 400);
    tick(film, Qt::Key_R);  // slower
    EXPECT_EQ(film->FilmTimer()->interval(), 500);
    tick(film, Qt::Key_F);  // no key in French
    EXPECT_EQ(film->FilmTimer()->interval(), 500);
    tick(film, Qt::Key_M);  // manual, after frame 1 again (frames 1, 2, 3, 1)
    EXPECT_EQ(film->State().FilmMode, 1);
    EXPECT_EQ(film->State().CurrentFrame, 1);
    tick(film, Qt::Key_S);  // next
    EXPECT_EQ(film->State().CurrentFrame, 2);
    tick(film, Qt::Key_P);  // previous
    EXPECT_EQ(film->State().CurrentFrame, 1);
    tick(film, Qt::Key_U);  // automatic
    EXPECT_EQ(film->State().FilmMode, 0);
    // Automatic returns at 500 ms, the speed left by A and then R.
    EXPECT_EQ(film->FilmTimer()->interval(), 500);
    tick(film, Qt::Key_Q);  // quit
    EXPECT_FALSE(film->FilmTimer()->isActive());
}

// A list saved with a byte-order mark before its first line (as some
// editors save UTF-8) shows its first frame: the mark is no part of the
// name.
TEST_F(FilmWindow, AByteOrderMarkBeforeTheListIsNoPartOfTheFirstFrame) {
    ShownMessages messages;
    // The list starts with the three UTF-8 byte-order-mark bytes; the test expects three frames,
    // red first, and no report.
    FilmPlayer *film = play("\xef\xbb\xbf" + oneColumn());
    ASSERT_NE(film, nullptr);
    EXPECT_EQ(film->State().FrameCount, 3);
    tick(film);
    EXPECT_EQ(shown(), kRed);
    EXPECT_TRUE(messages.list.isEmpty());
}

TEST_F(FilmWindow, TwoColumnListCaptionsItsFramesAndSkipsEmptyLines) {
    ShownMessages messages;
    FilmPlayer *film = play(
        ("caption,picture\r\n\r\nDay one," + frames_[0] + "\r\n   \r\nDay two," + frames_[1] + "\r\n\r\n").toUtf8());
    ASSERT_TRUE(film->TwoColumns());
    EXPECT_EQ(film->State().FrameCount, 2);
    tick(film);
    EXPECT_EQ(shown(), kRed);
    EXPECT_EQ(form_->windowTitle(), QStringLiteral("1 - Day one"));
    // BmpName follows the path of the frame shown.
    EXPECT_EQ(BmpName, frames_[0]);
    tick(film);
    EXPECT_EQ(shown(), kGreen);
    EXPECT_EQ(form_->windowTitle(), QStringLiteral("1 - Day two"));
    // After the last frame the film wraps to the first.
    tick(film);
    EXPECT_EQ(shown(), kRed);
    EXPECT_TRUE(messages.list.isEmpty());
}

// A two-column list takes its first line as its header, also one that
// names a picture as the frames after it do: the film says so once and
// plays the frames after it.
TEST_F(FilmWindow, AHeaderThatNamesAPictureIsTold) {
    ShownMessages messages;
    // The first line, although it names a picture, is taken as the header. This leaves one frame
    // and a single message, and no more messages come while playing.
    FilmPlayer *film = play(("Day one," + frames_[0] + "\r\nDay two," + frames_[1] + "\r\n").toUtf8());
    ASSERT_TRUE(film->TwoColumns());
    EXPECT_EQ(film->State().FrameCount, 1);
    ASSERT_EQ(messages.list.size(), 1);
    EXPECT_EQ(messages.list.first().text,
              QStringLiteral("The first line of film.lst, Day one, is the list's header, not one of its files"));
    tick(film);
    // The first tick shows Day two, green, the only frame.
    EXPECT_EQ(shown(), kGreen);
    EXPECT_EQ(messages.list.size(), 1);
}

TEST_F(FilmWindow, ListWithoutFramesIsReportedOnceAndDoesNotStart) {
    // Neither list names a picture: one is a header followed by an empty line, the other only
    // empty and blank lines.
    for (const QByteArray &list : {QByteArray("caption,picture\r\n\r\n"), QByteArray("\r\n  \r\n")}) {
        ShownMessages messages;
        FilmPlayer *film = play(list);
        ASSERT_EQ(messages.list.size(), 1);
        EXPECT_EQ(messages.list.first().text,
                  errorBox(QStringLiteral("Unable to start film: ") + FilmName + QStringLiteral(" names no picture"),
                           QStringLiteral("FormSub.FilmStart")));
        // The film never starts, and a forced Tick adds no second report.
        EXPECT_FALSE(film->FilmTimer()->isActive());
        film->Tick();
        EXPECT_EQ(messages.list.size(), 1);
        // Each pass deletes its own window and nulls form_, so play makes a fresh one and TearDown
        // does not delete it twice.
        delete form_;
        form_ = nullptr;
    }
}

TEST_F(FilmWindow, AFrameThatCannotBeShownStopsTheFilmWithOneReport) {
    QList<bool> timerRunning;
    // The second frame names a file that does not exist; the first tick shows red with no report.
    FilmPlayer *film = play((frames_[0] + "\r\n" + path(QStringLiteral("gone.png")) + "\r\n").toUtf8());
    // The sink checks that each report names FormSub.FilmLoad and records whether the timer was
    // still running when it came. The guard keeps this sink for the rest of the test.
    const SeamGuard sink = messageSink.replace({[&](const QString &, const QString &text, MessageIcon) {
                                                    EXPECT_TRUE(text.contains(QStringLiteral("FormSub.FilmLoad")));
                                                    timerRunning.append(film->FilmTimer()->isActive());
                                                },
                                                [] {}});
    tick(film);
    EXPECT_TRUE(timerRunning.isEmpty());
    tick(film);
    ASSERT_EQ(timerRunning.size(), 1);
    // The timer is already stopped when the report arrives. The interval is back to 500, the
    // notify panel is cleared and the caption is "1 - Film".
    EXPECT_FALSE(timerRunning.first());
    EXPECT_FALSE(film->FilmTimer()->isActive());
    EXPECT_EQ(film->FilmTimer()->interval(), 500);
    EXPECT_TRUE(notified.isEmpty());
    EXPECT_EQ(form_->windowTitle(), QStringLiteral("1 - Film"));
    // The film showed a frame: its window stays with it.
    EXPECT_TRUE(form_->isVisible());
}

TEST_F(FilmWindow, BuilderListOfImagesThatAreNoPicturesStopsWithOneReport) {
    // The list builder's usual list: a header with an empty corner, then
    // numbered native images, which a film cannot show. Played by the real
    // timer, the film stops at the first frame with one report, and its
    // window, which never showed a frame, closes; the bitmap name stays.
    ShownMessages messages;
    // Set before the film so the test can check the failing film leaves it as it was.
    BmpName = path(QStringLiteral("kept.bmp"));
    // Two native image files, which the film cannot show as frames.
    const QString a = writeImage(QStringLiteral("a.img"), {0, 0, 5, 5, 0, 0, 5, 5, 9, 9, 9, 9});
    const QString b = writeImage(QStringLiteral("b.img"), {5, 5, 0, 0, 5, 5, 0, 0, 9, 9, 9, 9});
    FilmPlayer *film = play((", A\r\n1, " + a + "\r\n2, " + b + "\r\n").toUtf8());
    ASSERT_NE(film, nullptr);
    EXPECT_TRUE(film->TwoColumns());
    EXPECT_EQ(film->State().FrameCount, 2);
    // At 10 ms, the 400 ms of event processing gives the timer many chances to fire, yet only one
    // report may result.
    film->FilmTimer()->setInterval(10);
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(400);
    while (deadline.isActive()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_FALSE(film->FilmTimer()->isActive());
    EXPECT_EQ(film->State().CurrentFrame, 1);
    ASSERT_EQ(messages.list.size(), 1);
    EXPECT_TRUE(messages.list.first().text.endsWith(QStringLiteral("FormSub.FilmLoad")));
    // The window closes because no frame was ever shown, and playback stopped at frame 1.
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(BmpName, path(QStringLiteral("kept.bmp")));
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
