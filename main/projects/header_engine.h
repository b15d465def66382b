// The native header of one image checked, read and written through the
// processing library (ProcessImageCheck, ProcessHeaderLoad,
// ProcessHeaderSave), for the header editor and its export. A failure is reported through ErrorMessage with the
// engine's own message and routine, fetched with ProcessGetDllError so that it does not stay pending and fail the next,
// unrelated call of the library.
#pragma once

#include "core/mvp5_calls.h"
#include "mvp5.h"

#include <QString>

// True when the file `path` holds a header of this system (an image, or
// the header alone that a save makes of a missing name), whose header the
// editor shows and writes (ProcessImageCheck); any other file is refused
// before it is read as one. False after reporting why ("notes.txt is a
// text file, not an ORB image."); `routine` names the caller when the
// library is not loaded.
bool CheckImageFile(const QString &path, const QString &routine);

// Reads the header of the image `path` into `header` (its title room filled
// with 80 "x" first, as the engine expects). False after reporting the
// failure; `routine` names the caller when the library is not loaded.
bool LoadImageHeader(const QString &path, ImageHeader &header, const QString &routine);

// Writes `header` as the header of the image `path`. False after reporting
// the failure (a value the file cannot hold, a read-only file, ...).
bool SaveImageHeader(const QString &path, const ImageHeader &header, const QString &routine);

// HeaderTitle and SetHeaderTitle come with core/mvp5_calls.h.
