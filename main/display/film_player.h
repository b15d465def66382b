// FilmPlayer: the film of a film window, a list of pictures shown one after
// the other by the timer FilmTimer.
//
// The film list names one picture file per line (one-column form), or, when
// its first line holds two or more comma-separated items, is a header line
// followed by lines of a caption and a picture file (two-column form). Empty
// lines are no frames. Automatic play shows the next frame every interval
// (500 ms at the start) and takes the keys quit, faster, slower and manual;
// manual play polls the keys every 50 ms and takes quit, next, previous and
// automatic. A frame that cannot be shown stops the film with one report;
// when no frame of the film was shown before it, the window, which holds
// nothing, is then closed (closeEmpty). The keys are the texts 8900 to 8906
// of the user's language; the blank and the arrow characters ("%" left, "&"
// up, "'" right, "(" down) work in every language.
//
// The window shows the frames (showFrame), the prompts (notify) and gives
// the keys that went down (takeKey); the player knows no widget.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>

class QTimer;

struct FilmState {
    qint16 CurrentFrame = 0;  // the frame shown; 0 before the first tick
    qint16 FrameCount = 0;
    qint16 FilmMode = 0;         // 0 automatic, 1 manual
    qint32 SavedInterval = 500;  // the automatic interval kept in manual mode
};

class FilmPlayer : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Shows frame f (1..FrameCount); "" when it was shown, else the
        // failure: the player then stops the film, as the quit key does,
        // and reports the failure once.
        std::function<QString(qint16 frame)> showFrame;
        // Sets the "notify" panel ("" clears it).
        std::function<void(const QString &text)> notify;
        // The key that went down since the last call, if any (then cleared).
        std::function<std::optional<QString>()> takeKey;
        // Gives the picture the keyboard focus.
        std::function<void()> focus;
        // The film stopped, its failure reported, before it showed a single
        // frame: the window closes.
        std::function<void()> closeEmpty;
    };

    explicit FilmPlayer(Hooks hooks, QObject *parent = nullptr);

    static constexpr int kStartInterval = 500;
    static constexpr int kManualInterval = 50;

    // Reads the film list and starts the timer; false when the file does not
    // open (reported by FileOpen) or holds no frame (reported once: 8661,
    // "FormSub.FilmStart"), the timer then staying off.
    bool Start(const QString &file);

    // One step of the timer (also called by tests).
    void Tick();

    // The film list's lines that hold something, in file order.
    const QStringList &Frames() const { return FilmFrames_; }
    bool TwoColumns() const { return twoColumns_; }
    // The picture file of frame f and its caption (the two-column form's
    // first item; "" in the one-column form).
    QString PictureFile(qint16 frame) const;
    QString Caption(qint16 frame) const;

    const FilmState &State() const { return state_; }
    QTimer *FilmTimer() const { return timer_; }

private:
    // Shows the frame; false when it could not be shown (the film stopped).
    bool show(qint16 frame);
    void quit();
    bool isKey(const QString &key, qint16 id) const;

    Hooks hooks_;
    QTimer *timer_;
    QStringList FilmFrames_;
    bool twoColumns_ = false;
    FilmState state_;
    bool ticking_ = false;
    bool shownAny_ = false;  // a frame was shown since the film started
};
