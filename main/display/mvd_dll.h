// mvd_dll: the display bridge between the child windows and the display
// engine.
//
// Each routine checks its inputs, turns the parameter variables into the
// engine's arguments, holds the picture while the engine draws into it (as
// below), writes back what the engine returns and reports failures through
// ErrorMessage under "mvd_dll.<routine>". DataLoad reads one field of a
// comma-separated data table for the data maps and legends; its results go
// to the shared DataValue... variables below.
//
// Holding the picture. The engine draws into the surfaces of a window's
// picture (PictureBox::Canvas). A call that shows its progress (the image,
// IDRISI, ERDAS and map loads here) lets events run while it draws: a
// resize, a click, a closing of the window. Such a call is made inside the
// bridge's one wrapper for it (HeldPicture, mvd_dll.cpp): the picture is
// disabled, so that a click goes nowhere, and its surfaces keep their pixels
// and their size until the call returns (PictureBox::HoldSurfaces); the
// window itself stays while its command runs (WindowExecutor::Hold). A call
// that lets no events run (a feature filled, marked or tagged, the
// clipboard's size, a window set up) takes the canvas afresh right before
// it, and again after events were let through (DataMap between its
// features).
#pragma once

#include "core/seam.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

class PictureBox;

// Results of the last DataLoad: a fifth of the range of the valid values
// (1 while loading), the largest and smallest valid value (0 while loading)
// and whether some value is missing. Valid means greater than -9999.
extern float DataValueInterval;
extern float DataValueMax;
extern float DataValueMin;
extern bool DataValueMissing;

// The feature names and values of the last DataLoad, in table order: the
// data maps paint them and the legend model classifies them, whatever window
// loaded them.
extern QStringList DataNames;
extern QList<float> DataValues;

// Comma list of the map features selected in the active window.
extern QString SelectedFeatures;

// The engine window id of the display engine's current window: written by
// child windows (on creating or activating their engine window; -1 when a
// window closes), read by the main window's getWindowCurrent.
extern qint16 WindowCurrent;

// The value that an empty data field loads as (counts as missing).
constexpr float kEmptyDataValue = -999999.9f;
// Values at or below this are missing.
constexpr float kMissingDataValue = -9999.0f;

// The number of failures the bridge has met so far: those it reported and
// those the engine flagged after a drawing call. A picture drawn while the
// number grew is not what the command list stands for.
qint32 DisplayFailures();
// True while a drawing that lets events run draws into the engine's selected
// window (an image or map load, a data map): selecting another engine window
// then would turn the drawing into that one.
bool EngineWindowHeld();

// Counts a failure that a drawing routine outside the bridge reported (a
// picture or text file that could not be read).
void NoteDisplayFailure();

// Repaints the main window's status bar, where the engine draws its
// progress bar. The main window binds it; until then nothing happens.
inline Seam<std::function<void()>> statusBarRefresher;
void RefreshStatusBar();

// Draws the native image ImgName through the colour table ClrName (with the
// difference image DifName when not empty) in the image window ImgX1, ImgY1,
// ImgX2, ImgY2, which afterwards holds the window drawn. Missing names or
// files are reported (texts 8720 to 8723) and nothing is drawn.
void ImgLoad(PictureBox &picture, qint16 legendWidth);

// Draws an IDRISI image (`file` with its four-letter extension) and reports
// an engine failure at once. Nothing happens for an empty or missing file
// except the write-back of the image window.
void IdrisiLoad(PictureBox &picture, const QString &file, qint16 legendWidth);

// Draws three bands of an ERDAS image; an engine failure is left to the
// caller. The image-window texts must be whole numbers here.
void ErdasLoad(PictureBox &picture, const QString &file, qint16 red, qint16 green, qint16 blue, qint16 legendWidth);

// Draws a vector map: colours are indices 0 to 15 of the 16-colour palette,
// a fill style of -1 draws no fill, `type` is "BNA" or "VEC" unless the
// file name ends in SHP, GEN or VEC. True when the map went to the engine.
bool MapLoad(PictureBox &picture, const QString &file, qint16 lineColor, qint16 lineStyle, qint16 fillColor,
             qint16 fillStyle, qint16 legendWidth, const QString &type);

// Reads field `field` of the data table `file`: its first line holds the
// field names, every further line with at least as many items as the
// field's column is one row (first item the name, the field's item the
// value, both normalised; an empty item loads as kEmptyDataValue). Names and
// values are replaced; count is their number. False (reported) without
// field names, without the field, without rows, or with every value
// missing; false silently for an empty file name.
bool DataLoad(const QString &file, const QString &field, QStringList &names, QList<float> &values, qint32 &count);

// Fills every named feature with the colour of its value in the class
// table, a missing value with the colour of the table's Missing entry (none:
// left unfilled); stops after the current feature on a stop request.
void DataMap(PictureBox &picture, const QStringList &names, const QList<float> &values, qint32 count, qint16 fillStyle);

// Selects the features at (x, y), marks them red on the screen (the former
// selection unmarked), shows them with their values in the status bar and
// answers their comma list; empty when MapName is empty.
QString SelectCurrentFeature(PictureBox &picture, float x, float y, const QStringList &names,
                             const QList<float> &values, qint32 count);

// Reports the engine's last error with its own routine label, its message
// in the interface language (DisplayLibraryMessage).
void DisplayError();

// A message of the display library's in the interface language: each that
// a user's files or choices may bring about ("Color table not specified",
// "Unknown map type x"); any other (a fault of the program's) as the library
// words it.
QString DisplayLibraryMessage(const QString &message);

// Creates (mode 1) or re-initialises (mode 0) the engine window of the
// picture and answers its id; an engine failure is reported.
qint16 WindowInit(PictureBox &picture, qint16 mode, qint16 left, qint16 top, qint16 right, qint16 bottom);
