#include "display/window_mouse.h"

#include "commands/command_seams.h"
#include "core/batch_state.h"
#include "core/error_reporter.h"
#include "core/file_names.h"
#include "core/hold_file.h"
#include "core/language.h"
#include "core/parameters.h"
#include "core/reason_text.h"
#include "core/shown_name.h"
#include "core/status_panels.h"
#include "core/text_fallback.h"
#include "core/whole_file.h"
#include "display/digitizing.h"
#include "display/key_codes.h"
#include "display/mouse_tools.h"
#include "display/mvd5_calls.h"
#include "display/picture_box.h"

#include <QCursor>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>

#include <exception>

namespace {

constexpr qint16 kTextNoPosition = 9143;  // "No geographic position at %1, %2 in this window: ..."

constexpr qint16 kTextNotRegular = 8462;   // "it is not a regular file"
constexpr qint16 kTextCannotWrite = 8486;  // "Unable to write %1"
constexpr qint16 kTextCannotRead = 8487;   // "Unable to read %1"

// The beginning of a report that the digitized map was not written.
QString cannotWrite() { return GetTextOr(kTextCannotWrite, "Unable to write %1").arg(ShownName(MapName)); }

QString text(const std::exception &e) { return QString::fromLocal8Bit(e.what()); }

}  // namespace

WindowMouse::WindowMouse(PictureBox &picture, const WindowIdentity &identity, DrawingState &drawing, CommandList &list)
    : picture_(picture), identity_(identity), drawing_(drawing), list_(list) {}

WindowMouse::~WindowMouse() = default;

void WindowMouse::Init(mouse::MouseTarget &target) {
    tools_ = std::make_unique<mouse::MouseTools>(drawing_.MouseMode, drawing_.CoordList, target);
    // The picture's events come through the window's event filter
    // (installed with its key handling); moves without a button pressed too.
    picture_.setMouseTracking(true);
}

void WindowMouse::SetMouseTool(qint16 prompt, qint16 mode, bool drawIcon) {
    SetNotify(GetText(prompt));
    drawing_.CoordList.clear();
    drawing_.MouseMode = mode;
    if (drawIcon) picture_.setCursor(Qt::CrossCursor);
}

void WindowMouse::ResetMouseMode() {
    try {
        tools_->Reset();
    } catch (const std::exception &e) {
        ErrorMessage(text(e), QStringLiteral("FormSub.ResetMouseMode"));
    }
}

void WindowMouse::ListCoord(QString &coords, bool BatchEnabled) {
    QStringList &list = list_.ListFunctions;
    // Picks go on after the values the command already holds: a comma
    // between them, unless those end in one (or there are none), so that
    // the last old value and the first picked one stay two numbers.
    const QString trimmed = list.isEmpty() ? QString() : list.last().section(QLatin1Char('\t'), 1).trimmed();
    const QString added =
        trimmed.isEmpty() || trimmed.endsWith(QLatin1Char(',')) || coords.isEmpty() ? coords : u',' + coords;
    if (!list.isEmpty()) list.last() += added;
    if (BatchEnabled && BatchMode == kBatchRecording && veldra::commands::batchLastLineAppender)
        veldra::commands::batchLastLineAppender(added);
    coords.clear();
}

void WindowMouse::SaveDigitizing() {
    const QString routine = QStringLiteral("FormSub.SaveDigitizing");
    try {
        const digitizing::Kind kind = digitizing::KindOf(drawing_.PendingMapCommand);
        if (kind == digitizing::Kind::Unknown) {
            ErrorMessage(GetText(8666), routine);
            return;
        }
        // Every picked pixel needs its geographic position: a window without
        // one (or a pick beside the image) writes nothing.
        QList<QPointF> positions;
        if (identity_.DisplayId > 0) MVD5(DisplayWindowSelect)(identity_.DisplayId);
        for (const QPoint &pixel : digitizing::PickedPixels(drawing_.CoordList)) {
            float latitude = 0;
            float longitude = 0;
            if (identity_.DisplayId <= 0 ||
                MVD5(GetImageLatLong)(qint16(pixel.x()), qint16(pixel.y()), &latitude, &longitude) == 0) {
                ErrorMessage(GetTextOr(kTextNoPosition,
                                       "No geographic position at %1, %2 in this window: nothing was written to %3")
                                 .arg(pixel.x())
                                 .arg(pixel.y())
                                 .arg(ShownName(MapName)),
                             routine);
                return;
            }
            positions.append(QPointF(longitude, latitude));
        }
        const QByteArray feature = digitizing::FeatureText(kind, MapPriFeature, MapSecFeature, positions);
        if (feature.isEmpty()) return;
        // The file is written whole: an appended feature goes out together
        // with what the file held. It is held from its reading to its
        // saving, so that another program's change meanwhile is kept.
        QByteArray content;
        engine::FileHold hold;
        if (MapAppend.trimmed().toUpper() == QLatin1String("Y")) {
            if (QString error; !HoldFile(hold, MapName, &error)) {
                ErrorMessage(WithReason(cannotWrite(), error), routine);
                return;
            }
            // A pipe or a device is no map to extend: reading it could wait
            // for ever.
            if (IsOtherThanFile(MapName)) {
                ErrorMessage(WithReason(cannotWrite(), GetTextOr(kTextNotRegular, "it is not a regular file")),
                             routine);
                return;
            }
            QFile existing(MapName);
            if (existing.exists()) {
                if (!existing.open(QIODevice::ReadOnly)) {
                    ErrorMessage(WithReason(GetTextOr(kTextCannotRead, "Unable to read %1").arg(ShownName(MapName)),
                                            existing.errorString()),
                                 routine);
                    return;
                }
                content = existing.readAll();
            }
        }
        content += feature;
        QString error;
        // A map a window shows is what digitizing extends.
        if (!SaveFileWhole(MapName, content, &error, {.writes = {QStringLiteral("MapName")}}))
            ErrorMessage(WithReason(cannotWrite(), error), routine);
    } catch (const std::exception &e) {
        ErrorMessage(text(e), routine);
    }
}

bool WindowMouse::PictureEvent(QEvent *event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto *press = static_cast<QMouseEvent *>(event);
            const QPointF at(press->position().toPoint());
            const mouse::Button button = press->button() == Qt::RightButton    ? mouse::Button::Right
                                         : press->button() == Qt::MiddleButton ? mouse::Button::Middle
                                                                               : mouse::Button::Left;
            // The second press of a double click ends the input; it is no
            // further point.
            const bool doubleClick = event->type() == QEvent::MouseButtonDblClick && button != mouse::Button::Right;
            try {
                if (doubleClick)
                    tools_->DoubleClick();
                else
                    tools_->MouseDown(button, at);
            } catch (const std::exception &e) {
                if (doubleClick)
                    ErrorMessage(text(e), QStringLiteral("FormSub.MapBox.DblClick"));
                else
                    ErrorMessage(text(e) + QStringLiteral(" in FormSub.MapBox.MouseDown"));
            }
            return false;
        }
        case QEvent::MouseMove: {
            auto *move = static_cast<QMouseEvent *>(event);
            try {
                tools_->MouseMove(QPointF(move->position().toPoint()));
            } catch (const std::exception &e) {
                ErrorMessage(text(e), QStringLiteral("FormSub.MapBox.MouseMove"));
            }
            return false;
        }
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            try {
                // KeyPressed and LastKey are set by the window's key handling
                // after this; here the arrows move the pointer.
                const int code = KeyCode(key->key());
                const bool held = (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != 0;
                const QPoint step = mouse::ArrowStep(code, held);
                if (!step.isNull()) QCursor::setPos(QCursor::pos() + step);
            } catch (const std::exception &e) {
                ErrorMessage(text(e), QStringLiteral("FormSub.MapBox.KeyDown"));
            }
            return false;
        }
        default:
            return false;
    }
}
