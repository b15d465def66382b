// Placement of dialog windows from the settings store, for the forms: each
// window's section is named after its object name ("FormOpts").
#pragma once

class QWidget;

// Gives the window the program's icon (the application's) and moves it to
// the place LoadFormSettings chooses on the window's screen.
void LoadFormSettings(QWidget &form);

// Stores the window's place under "Left" and "Top" of its section.
void SaveFormSettings(const QWidget &form);
