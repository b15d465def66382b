// The film windows of FormSub: the film list read by FilmStart, its frames
// painted into the picture as the player's timer asks for them, and the
// keys of the picture handed to the player.
#include "display/form_sub.h"

#include "display/film_player.h"

#include "core/error_reporter.h"
#include "core/file_names.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/status_panels.h"

#include <QImageReader>
#include <QPainter>

#include <exception>

namespace {

constexpr qint16 kTextUnableToStart = 8661;
constexpr qint16 kTextNotFound = 8711;

// Paints the part BmpX1, BmpY1, BmpX2, BmpY2 of the picture file (the whole
// picture where X2 or Y2 is 0) at the top left corner of `target`; the
// failure, or "".
QString paintFrame(QImage &target, const QString &file, bool window) {
    if (!FileExists(file)) return MissingFileMessage(file, file + GetText(kTextNotFound));
    QImageReader reader(LocalPath(file));
    reader.setDecideFormatFromContent(true);
    const QImage picture = reader.read();
    if (picture.isNull()) return file + QStringLiteral(": ") + reader.errorString();
    QRect part = picture.rect();
    if (window && BmpX2 != 0 && BmpY2 != 0)
        part = QRect(QPoint(qMin(BmpX1, BmpX2), qMin(BmpY1, BmpY2)), QPoint(qMax(BmpX1, BmpX2), qMax(BmpY1, BmpY2)))
                   .intersected(picture.rect());
    QPainter painter(&target);
    painter.drawImage(QPoint(0, 0), picture, part);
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
            hooks.focus = [this] { MapBox->setFocus(); };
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
            MapBox->Cls();
            const QString failure = paintFrame(MapBox->Picture(), file, false);
            SetWindowCaption(QStringLiteral("Film"), FileExists(file) ? file : QString());
            MapBox->update();
            return failure;
        }
        BmpName = file;
        const QString failure = paintFrame(MapBox->Picture(), file, true);
        SetWindowCaption(QStringLiteral("Film"), film_->Caption(frame));
        MapBox->update();
        return failure;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}
