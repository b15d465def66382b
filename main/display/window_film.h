// The film of a child window: the film list read by FilmStart, its frames
// painted into the window's picture as the player's timer asks for them,
// and the keys typed into the picture handed to the player.
//
// A window holds one of these over its picture (FormSub::film()); the
// caption names the frame shown.
#pragma once

#include <QString>
#include <QtGlobal>

class FilmPlayer;
class PictureBox;
class QWidget;
class WindowOwner;

class WindowFilm {
public:
    // `window` is the child window itself, which owns the player.
    WindowFilm(QWidget &window, WindowOwner &owner, PictureBox &picture)
        : window_(window), owner_(owner), picture_(picture) {}
    WindowFilm(const WindowFilm &) = delete;
    WindowFilm &operator=(const WindowFilm &) = delete;

    // Reads the film list FilmName and starts the film's timer.
    void FilmStart();
    // The film of a film window (null elsewhere); the window owns it.
    FilmPlayer *Player() const { return player_; }
    // A key went down in the picture: the player takes it at its next step.
    void KeyDown(int key);
    // Stops the film's timer (the window closes).
    void Stop();

private:
    QString showFrame(qint16 frame);

    QWidget &window_;
    WindowOwner &owner_;
    PictureBox &picture_;
    FilmPlayer *player_ = nullptr;
    // The last key that went down in the picture: the flag and the character
    // of its key code (KeyCodeText); the film timer reads and clears them.
    bool keyPressed_ = false;
    QString lastKey_;
};
