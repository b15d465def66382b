// The film windows of FormSub: the film list read by FilmStart, its frames
// painted into the picture as the player's timer asks for them, and the
// keys of the picture handed to the player.
#include "display/form_sub.h"

#include "display/bitmap_paint.h"
#include "display/film_player.h"

#include "core/error_reporter.h"
#include "core/file_names.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/status_panels.h"

#include <QPoint>

#include <exception>

namespace {

constexpr qint16 kTextUnableToStart = 8661;
constexpr qint16 kTextNotFound = 8711;

// Paints the part BmpX1, BmpY1, BmpX2, BmpY2 of the picture file (the whole
// picture for a one-column list) at the top left corner of `target`, as
// bitmap windows paint their pictures; the failure, or "".
QString paintFrame(QImage &target, const QString &file, bool window) {
    if (!FileExists(file)) return MissingFileMessage(file, file + GetText(kTextNotFound));
    const BitmapWindow part = window ? BitmapWindow{BmpX1, BmpY1, BmpX2, BmpY2} : BitmapWindow{};
    QString failure;
    if (!PaintPictureFile(target, LocalPath(file), part, QPoint(0, 0), &failure)) return failure;
    return QString();
}

}  // namespace

void FormSub::FilmStart() {
    try {
        if (film_ == nullptr) {
            FilmPlayer::Hooks hooks;
            hooks.showFrame = [this](qint16 frame) { return showFilmFrame(frame); };
            hooks.notify = [](const QString &text) {
                if (text.isEmpty())
                    ClearNotify();
                else
                    SetNotify(text);
            };
            hooks.takeKey = [this]() -> std::optional<QString> {
                if (!KeyPressed) return std::nullopt;
                KeyPressed = false;
                return LastKey;
            };
            hooks.focus = [this] { mapBox_->setFocus(); };
            film_ = new FilmPlayer(std::move(hooks), this);
        }
        KeyPressed = false;
        film_->Start(FilmName);
    } catch (const std::exception &) {
        ErrorMessage(GetText(kTextUnableToStart), QStringLiteral("FormSub.FilmStart"));
    }
}

QString FormSub::showFilmFrame(qint16 frame) {
    try {
        const QString file = film_->PictureFile(frame);
        if (!film_->TwoColumns()) {
            // The frame is the picture's background: nothing of the one
            // before stays.
            mapBox_->Cls();
            const QString failure = paintFrame(mapBox_->Picture(), file, false);
            SetWindowCaption(QStringLiteral("Film"), FileExists(file) ? file : QString());
            mapBox_->update();
            return failure;
        }
        BmpName = file;
        const QString failure = paintFrame(mapBox_->Picture(), file, true);
        SetWindowCaption(QStringLiteral("Film"), film_->Caption(frame));
        mapBox_->update();
        return failure;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}
