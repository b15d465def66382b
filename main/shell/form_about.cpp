/*
 * Shows the About box as a fixed-size modal dialog with a release label in the corner. Its picture
 * is a file chosen by the interface language, or else a painted built-in picture. The first box of
 * a run closes by itself after a timer, and every later one waits for a click or the close button.
 * The stored placement is loaded first and then replaced by centring on the main window, and
 * done() saves the settings once before closing.
 */
#include "shell/form_about.h"

#include "core/file_names.h"
#include "core/preferences.h"
#include "core/text_fallback.h"
#include "dialogs/form_placement.h"
#include "shell/language_captions.h"
#include "shell/startup.h"

#include <QDir>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTimer>

namespace {

constexpr qint16 kTextSubtitle = 9159;  // "Satellite images and maps"

// 7500 by 6000 twips at 15 twips per pixel.
constexpr int kWidth = 500;
constexpr int kHeight = 400;
constexpr int kSplashMilliseconds = 5000;

const QString kFormName = QStringLiteral("FormAbout");

// The built-in picture: a night-side view of the planet with a raster swath
// across it and the system's name.
void paintBuiltIn(QPainter &p, const QRect &r) {
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, QColor(0x0b, 0x1a, 0x33));
    sky.setColorAt(1, QColor(0x12, 0x3a, 0x5c));
    p.fillRect(r, sky);

    p.setRenderHint(QPainter::Antialiasing);
    // The globe's centre lies below the bottom edge, so only its upper arc shows: in the 500 by
    // 400 box it sits at (360, 420) with a radius of 312.
    const QPointF centre(r.width() * 0.72, r.height() * 1.05);
    const qreal radius = r.height() * 0.78;
    QRadialGradient globe(centre, radius, QPointF(centre.x() - radius * 0.3, centre.y() - radius * 0.6));
    globe.setColorAt(0, QColor(0x4f, 0xa3, 0x6b));
    globe.setColorAt(0.55, QColor(0x2e, 0x7d, 0x5b));
    globe.setColorAt(1, QColor(0x15, 0x4a, 0x5e));
    p.setPen(QPen(QColor(0x9c, 0xd8, 0xff, 160), 3));
    p.setBrush(globe);
    p.drawEllipse(centre, radius, radius);

    // Meridians and parallels.
    p.save();
    QPainterPath clip;
    clip.addEllipse(centre, radius, radius);
    p.setClipPath(clip);
    p.setPen(QPen(QColor(255, 255, 255, 45), 1));
    p.setBrush(Qt::NoBrush);
    // Ellipses of full height and widths from 1/6 to 5/6 of the radius draw the meridians; the
    // next loop draws the parallels the same way at full width, all clipped to the globe.
    for (int i = 1; i < 6; ++i) p.drawEllipse(centre, radius * i / 6.0, radius);
    for (int i = 1; i < 6; ++i) p.drawEllipse(centre, radius, radius * i / 6.0);

    // A swath of image cells coloured like a vegetation index.
    static const QColor index[] = {QColor(0xa5, 0x6a, 0x2b),
                                   QColor(0xd8, 0xb3, 0x65),
                                   QColor(0xf0, 0xe6, 0x8c),
                                   QColor(0xa6, 0xd9, 0x6a),
                                   QColor(0x66, 0xbd, 0x63),
                                   QColor(0x1a, 0x98, 0x50)};
    p.translate(centre.x() - radius * 0.36, centre.y() - radius * 0.86);
    p.rotate(-18);
    const qreal cell = 11;
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 14; ++col) {
            // The formula gives a fixed, varied pattern from the six colours; e.g. row 1, column 2
            // gives (3 + 10 + 2) % 6 = 3.
            QColor c = index[(row * 3 + col * 5 + (row * col) % 4) % 6];
            c.setAlpha(215);
            p.fillRect(QRectF(col * cell, row * cell, cell - 1, cell - 1), c);
        }
    // Restoring drops the clip and the swath's translation and rotation, so the satellite is
    // placed in the box's own coordinates.
    p.restore();

    // A satellite above the swath.
    p.save();
    p.translate(r.width() * 0.28, r.height() * 0.22);
    p.rotate(-18);
    p.setPen(QPen(QColor(0xcf, 0xd8, 0xdc), 1));
    p.setBrush(QColor(0x3f, 0x6f, 0xb5));
    p.drawRect(QRectF(-34, -6, 24, 12));
    p.drawRect(QRectF(10, -6, 24, 12));
    p.setBrush(QColor(0xe0, 0xe0, 0xe0));
    p.drawRect(QRectF(-8, -8, 16, 16));
    p.restore();

    QFont title = p.font();
    title.setPixelSize(46);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(
        QRectF(28, r.height() * 0.36, r.width() - 56, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Veldra"));
    QFont subtitle = p.font();
    subtitle.setPixelSize(15);
    subtitle.setBold(false);
    p.setFont(subtitle);
    p.setPen(QColor(0xcf, 0xe8, 0xff));
    p.drawText(QRectF(30, r.height() * 0.36 + 58, r.width() - 60, 24),
               Qt::AlignLeft | Qt::AlignVCenter,
               GetTextOr(kTextSubtitle, "Satellite images and maps"));
}

}  // namespace

FormAbout::FormAbout(QWidget *mainWindow, const QString &programDirectory) : QDialog(mainWindow) {
    setObjectName(kFormName);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(kWidth, kHeight);
    setModal(true);

    Label1 = new QLabel(QStringLiteral("Release 5.12"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    Label1->setStyleSheet(QStringLiteral("color: white;"));
    Label1->setGeometry(kWidth - 216, kHeight - 36, 200, 24);
    // Clicks pass through the label to the dialog, so a click on the label also closes the box.
    Label1->setAttribute(Qt::WA_TransparentForMouseEvents);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { reject(); });

    // Load: stored place, captions, picture, then centred on the main window.
    LoadFormSettings(*this);
    LoadFormAbout(*this);
    // Only the first letter of the language name picks the file: F and S have their own pictures,
    // and any other language keeps the built-in one.
    const QString language = Preferences.LangName.left(1).toUpper();
    QString pictureFile;
    if (language == QLatin1String("F"))
        pictureFile = QDir(programDirectory).filePath(QStringLiteral("splash_f.bmp"));
    else if (language == QLatin1String("S"))
        pictureFile = QDir(programDirectory).filePath(QStringLiteral("splash_s.bmp"));
    // When no file is chosen or it does not load, picture_ stays null and paintEvent paints the
    // built-in picture.
    if (!pictureFile.isEmpty() && FileExistsOrEmpty(pictureFile)) picture_.load(pictureFile);
    if (mainWindow != nullptr) {
        const QRect main = mainWindow->frameGeometry();
        // Example: a main window at left 100 and 1000 wide puts the box's left edge at 100 + (1000
        // - 500) / 2 = 350.
        move(main.left() + (main.width() - kWidth) / 2, main.top() + (main.height() - kHeight) / 2);
    }
    // SplashDone is set in every case, so only the first box of the run closes by itself after
    // five seconds.
    if (!SplashDone) Timer1->start(kSplashMilliseconds);
    SplashDone = true;
}

FormAbout::~FormAbout() = default;

void FormAbout::paintEvent(QPaintEvent *) {
    QPainter p(this);
    if (!picture_.isNull())
        p.drawPixmap(rect(), picture_);
    else
        paintBuiltIn(p, rect());
}

void FormAbout::mousePressEvent(QMouseEvent *) { reject(); }

void FormAbout::done(int result) {
    Timer1->stop();
    // The guard saves the settings only on the first done, however often the dialog is closed.
    if (!saved_) {
        saved_ = true;
        SaveFormSettings(*this);
    }
    QDialog::done(result);
}
