// The key codes of the picture's key handler: a key that goes down in a
// window's picture is told by the number its key had on the system this
// program comes from (letters 65 to 90 for A to Z, digits 48 to 57, the
// blank 32, the arrows 37 left, 38 up, 39 right, 40 down, Enter 13, Escape
// 27, Backspace 8, Tab 9), and by the character of that number ("%", "&",
// "'" and "(" for the arrows).
#pragma once

#include <QString>

// The code of a Qt key; 0 for a key that has none.
int KeyCode(int qtKey);

// The one-character text of KeyCode(qtKey); "" for a key without a code.
QString KeyCodeText(int qtKey);
