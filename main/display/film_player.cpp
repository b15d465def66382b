/*
 * Plays a list of picture files as a film, reaching its window only through hooks. Start reads the
 * list, chooses the one- or two-column form, checks the frame count and starts the timer. Each
 * timeout runs Tick, which shows the next frame in automatic mode or polls a key in manual mode,
 * and turns keys into speed, mode and stepping changes. show is the one path to a frame: it
 * records the frame, calls showFrame, and on a failure stops the film through quit.
 */
#include "display/film_player.h"

#include "display/list_fields.h"

#include "core/error_reporter.h"
#include "core/language.h"
#include "core/reason_text.h"
#include "core/shown_name.h"
#include "core/text_fallback.h"
#include "core/text_file.h"
#include "core/tokenizer.h"

#include <QPointer>
#include <QTimer>

#include <utility>

namespace {

constexpr qint16 kTextNoPicture = 9141;        // "%1 names no picture"
constexpr qint16 kTextTooManyPictures = 9142;  // "%1 names more than 32767 pictures"

constexpr qint16 kTextUnableToStart = 8661;
constexpr qint16 kPromptAutomatic = 8801;
constexpr qint16 kPromptManual = 8802;
constexpr qint16 kKeyQuit = 8900;
constexpr qint16 kKeyFaster = 8901;
constexpr qint16 kKeySlower = 8902;
constexpr qint16 kKeyManual = 8903;
constexpr qint16 kKeyNext = 8904;
constexpr qint16 kKeyPrevious = 8905;
constexpr qint16 kKeyAutomatic = 8906;

// Faster takes 100 ms off, down to a floor of 1 ms: 500 becomes 400, and at 100 the next step
// gives 1. Slower adds 100 ms for as long as the interval is below 64000.
constexpr int kIntervalStep = 100;
constexpr int kFastestInterval = 1;
constexpr int kSlowestBelow = 64000;

const QString kBlank = QStringLiteral(" ");
const QString kLeft = QStringLiteral("%");
const QString kUp = QStringLiteral("&");
const QString kRight = QStringLiteral("'");
const QString kDown = QStringLiteral("(");

}  // namespace

FilmPlayer::FilmPlayer(Hooks hooks, QObject *parent)
    : QObject(parent), hooks_(std::move(hooks)), timer_(new QTimer(this)) {
    timer_->setObjectName(QStringLiteral("FilmTimer"));
    timer_->setInterval(kStartInterval);
    connect(timer_, &QTimer::timeout, this, &FilmPlayer::Tick);
}

bool FilmPlayer::Start(const QString &file) {
    TextFileIn in;
    if (!FileOpen(file, in)) return false;
    // A restart begins from scratch: frames, position, mode and the shown flag are reset before
    // the list is read.
    FilmFrames_.clear();
    state_ = FilmState{};
    shownAny_ = false;
    QString line;
    while (in.readLine(line))
        if (!line.trimmed().isEmpty()) FilmFrames_.append(line);
    in.close();
    // A header line with an empty first field (the list builder's empty
    // corner cell) makes a two-column list too.
    twoColumns_ = !FilmFrames_.isEmpty() && ListLineFieldCount(FilmFrames_.first()) >= 2;
    // Said where that header names a picture as the frames after it do.
    if (twoColumns_) TellListHeader(file, FilmFrames_.first());
    // The header line is not a frame, so a two-column list of 4 lines holds 3 frames.
    const qsizetype frames = FilmFrames_.size() - (twoColumns_ ? 1 : 0);
    // FrameCount is a qint16, so more than 32767 frames cannot be counted.
    if (frames <= 0 || frames > 32767) {
        ErrorMessage(WithReason(GetText(kTextUnableToStart),
                                (frames <= 0 ? GetTextOr(kTextNoPicture, "%1 names no picture")
                                             : GetTextOr(kTextTooManyPictures, "%1 names more than 32767 pictures"))
                                    .arg(ShownName(file))),
                     QStringLiteral("FormSub.FilmStart"));
        return false;
    }
    state_.FrameCount = qint16(frames);
    // The result is dropped, so a key that went down before the start is not taken by the first
    // tick.
    if (hooks_.takeKey) hooks_.takeKey();
    timer_->setInterval(kStartInterval);
    timer_->start();
    if (hooks_.notify) hooks_.notify(QString());
    return true;
}

QString FilmPlayer::PictureFile(qint16 frame) const {
    // In the one-column form, frame f sits at index f - 1. In the two-column form index 0 is the
    // header, so frame f sits at index f. An index outside the list yields an empty name.
    if (!twoColumns_) return FilmFrames_.value(frame - 1).trimmed();
    return GetToken(FilmFrames_.value(frame), QStringLiteral(","), 2).trimmed();
}

QString FilmPlayer::Caption(qint16 frame) const {
    if (!twoColumns_) return QString();
    return GetToken(FilmFrames_.value(frame), QStringLiteral(","), 1).trimmed();
}

bool FilmPlayer::isKey(const QString &key, qint16 id) const { return key == GetText(id); }

bool FilmPlayer::show(qint16 frame) {
    // The frame becomes current before it is shown, so a frame that fails stays current after the
    // film stops.
    state_.CurrentFrame = frame;
    if (!hooks_.showFrame) return true;
    const QString failure = hooks_.showFrame(frame);
    if (failure.isEmpty()) {
        shownAny_ = true;
        return true;
    }
    // A frame that cannot be shown stops the film before its failure is
    // reported: at the next turn the same frame would fail again, and the
    // boxes would follow one another for ever.
    quit();
    ErrorMessage(failure, QStringLiteral("FormSub.FilmLoad"));
    // A film that showed nothing would leave an empty window behind.
    if (!shownAny_ && hooks_.closeEmpty) hooks_.closeEmpty();
    return false;
}

void FilmPlayer::quit() {
    timer_->stop();
    timer_->setInterval(kStartInterval);
    if (hooks_.notify) hooks_.notify(QString());
}

void FilmPlayer::Tick() {
    // ticking_ keeps a tick from starting while another tick is still inside a hook.
    if (ticking_ || FilmFrames_.isEmpty()) return;
    ticking_ = true;
    // If a hook deletes the player, self turns null and the tick returns at once without touching
    // any member.
    const QPointer<FilmPlayer> self(this);
    // FrameCount is recounted from the list on each tick, leaving out the header in the two-column
    // form.
    state_.FrameCount = qint16(FilmFrames_.size() - (twoColumns_ ? 1 : 0));
    if (state_.FrameCount <= 0) {
        timer_->stop();
        ticking_ = false;
        return;
    }
    if (hooks_.focus) hooks_.focus();
    std::optional<QString> key;
    if (state_.FilmMode == 0) {
        // Automatic play steps forward and wraps. With 3 frames, the first tick goes from 0 to 1,
        // then to 2, to 3 and back to 1.
        const bool shown = show(state_.CurrentFrame == state_.FrameCount ? qint16(1) : qint16(state_.CurrentFrame + 1));
        if (!self) return;
        if (!shown) {
            ticking_ = false;
            return;
        }
        if (hooks_.notify) hooks_.notify(GetText(kPromptAutomatic));
        key = hooks_.takeKey ? hooks_.takeKey() : std::nullopt;
        if (key) {
            const QString k = key->toUpper();
            if (k == kBlank || isKey(k, kKeyManual)) {
                // The automatic interval is saved before switching to the 50 ms poll, so the blank
                // key later restores the speed chosen with faster and slower.
                state_.SavedInterval = timer_->interval();
                timer_->setInterval(kManualInterval);
                state_.FilmMode = 1;
                if (hooks_.notify) hooks_.notify(GetText(kPromptManual));
                if (hooks_.focus) hooks_.focus();
            } else if (k == kUp || isKey(k, kKeyFaster)) {
                const int interval = timer_->interval();
                timer_->setInterval(interval > kIntervalStep ? interval - kIntervalStep : kFastestInterval);
            } else if (k == kDown || isKey(k, kKeySlower)) {
                const int interval = timer_->interval();
                if (interval < kSlowestBelow) timer_->setInterval(interval + kIntervalStep);
            } else if (isKey(k, kKeyQuit)) {
                quit();
            }
        }
        // A key taken in automatic mode is not seen again by manual mode.
        key.reset();
    } else if (hooks_.takeKey) {
        key = hooks_.takeKey();
    }
    if (state_.FilmMode == 1 && key) {
        const QString &k = *key;
        if (k == kBlank || isKey(k, kKeyAutomatic)) {
            timer_->setInterval(state_.SavedInterval);
            state_.FilmMode = 0;
            if (hooks_.notify) hooks_.notify(GetText(kPromptAutomatic));
        } else if (k == kLeft || isKey(k, kKeyPrevious)) {
            // Previous from frame 1 goes to FrameCount: with 3 frames, 1 gives 3.
            const bool shown = show(state_.CurrentFrame - 1 < 1 ? state_.FrameCount : qint16(state_.CurrentFrame - 1));
            if (!self) return;
            // The prompt is set again only when the frame was shown. After a failure, quit has
            // already cleared it.
            if (shown && hooks_.notify) hooks_.notify(GetText(kPromptManual));
        } else if (k == kRight || isKey(k, kKeyNext)) {
            // Next from the last frame goes back to frame 1.
            const bool shown =
                show(state_.CurrentFrame + 1 > state_.FrameCount ? qint16(1) : qint16(state_.CurrentFrame + 1));
            if (!self) return;
            if (shown && hooks_.notify) hooks_.notify(GetText(kPromptManual));
        } else if (isKey(k, kKeyQuit)) {
            quit();
        }
    }
    ticking_ = false;
}
