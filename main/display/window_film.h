// The film of a child window: the film list read by FilmStart, its frames
// painted into the window's picture as the player's timer asks for them,
// and the keys typed into the picture handed to the player.
//
// A window holds one of these over itself (FormSub::film()).
#pragma once

#include <QString>
#include <QtGlobal>

class FilmPlayer;
class FormSub;

class WindowFilm {
public:
    explicit WindowFilm(FormSub &window) : f_(window) {}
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

    FormSub &f_;
    FilmPlayer *player_ = nullptr;
    // The last key that went down in the picture: the flag and the character
    // of its key code (KeyCodeText); the film timer reads and clears them.
    bool keyPressed_ = false;
    QString lastKey_;
};
