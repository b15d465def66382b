#include "display/window_film.h"

#include "display/bitmap_paint.h"
#include "display/film_player.h"
#include "display/key_codes.h"
#include "display/picture_box.h"
#include "display/window_owner.h"

#include "core/error_reporter.h"
#include "core/file_names.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/reason_text.h"
#include "core/shown_name.h"
#include "core/status_panels.h"

#include <QPoint>
#include <QTimer>

#include <exception>

namespace {

constexpr qint16 kTextUnableToStart = 8661;
constexpr qint16 kTextNotFound = 8711;

// Paints the part BmpX1, BmpY1, BmpX2, BmpY2 of the picture file (the whole
// picture for a one-column list) at the top left corner of `target`, as
// bitmap windows paint their pictures; the failure, or "".
QString paintFrame(QImage &target, const QString &file, bool window) {
    if (!FileExists(file)) return MissingFileMessage(file, ShownName(file) + GetText(kTextNotFound));
    const BitmapWindow part = window ? BitmapWindow{BmpX1, BmpY1, BmpX2, BmpY2} : BitmapWindow{};
    QString failure;
    if (!PaintPictureFile(target, LocalPath(file), part, QPoint(0, 0), &failure)) return failure;
    return QString();
}

}  // namespace

void WindowFilm::FilmStart() {
    try {
        if (player_ == nullptr) {
            FilmPlayer::Hooks hooks;
            hooks.showFrame = [this](qint16 frame) { return showFrame(frame); };
            hooks.notify = [](const QString &text) {
                if (text.isEmpty())
                    ClearNotify();
                else
                    SetNotify(text);
            };
            hooks.takeKey = [this]() -> std::optional<QString> {
                if (!keyPressed_) return std::nullopt;
                keyPressed_ = false;
                return lastKey_;
            };
            hooks.focus = [this] { picture_.setFocus(); };
            hooks.closeEmpty = [this] { owner_.Discard(); };
            player_ = new FilmPlayer(std::move(hooks), &window_);
        }
        keyPressed_ = false;
        player_->Start(FilmName);
    } catch (const std::exception &e) {
        ErrorMessage(WithReason(GetText(kTextUnableToStart), QString::fromUtf8(e.what())),
                     QStringLiteral("FormSub.FilmStart"));
    }
}

QString WindowFilm::showFrame(qint16 frame) {
    try {
        const QString file = player_->PictureFile(frame);
        if (!player_->TwoColumns()) {
            // The frame is the picture's background: nothing of the one
            // before stays.
            picture_.Cls();
            const QString failure = paintFrame(picture_.Picture(), file, false);
            owner_.SetWindowCaption(QStringLiteral("Film"), FileExists(file) ? file : QString());
            picture_.update();
            return failure;
        }
        const QString failure = paintFrame(picture_.Picture(), file, true);
        // Only a frame shown names the bitmap: a file that is no picture (an
        // image of the list builder's list) would otherwise be proposed to
        // the next File Save Bitmap, and written over.
        if (failure.isEmpty()) BmpName = file;
        owner_.SetWindowCaption(QStringLiteral("Film"), player_->Caption(frame));
        picture_.update();
        return failure;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

void WindowFilm::KeyDown(int key) {
    keyPressed_ = true;
    lastKey_ = KeyCodeText(key);
}

void WindowFilm::Stop() {
    if (player_ != nullptr) player_->FilmTimer()->stop();
}
