// The vector map formats, one record each: its type word, the ending of
// its file names, its reader and its feature walk. Every place that opens
// a map (the display engine, the main program's map loading, the feature
// statistics, the burning of maps into images and the map conversions)
// finds the format here; a new format is a reader unit and one row of the
// table.
//
//     OpenMap map;
//     if (!open_map("roads.shp", map)) return;    // pending error set
//     map.format->walk(map, [](const MapFeature &f) { use(f); return true; });
//
// A command whose input is a map of one format whatever its name (the BNA
// exports, the IDRISI vector import) opens it by that format's row with
// open_map_as.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "vector/vector_map.h"

namespace engine {

struct VectorFormat {
    // The type word of the display engine's map loading ("BNA", "SHP", ...).
    const char *kind;
    // The last three characters of a file name of this format, compared in
    // upper case; null for BNA text, the format of every map whose name has
    // none of the other endings (so a caller's own type word stands there).
    const char *ending;
    FileForm form;
    // A map of several files replaced together (file_set.h): a set that a
    // replacement left half-way is put back before the map is opened.
    bool file_set = false;
    // Reads a whole map, telling the step (may be empty) before each
    // feature; touches no engine state (vector_map.h).
    VectorMap (*read)(const std::string &path, const ReadStep &step);
    // Walks the features of an open map (open_map) from its current position
    // to its end, in file order, as the feature masks, the burning and the
    // conversions read them. False when the file cannot be read (the pending
    // error set, under the map's routine) or when the visit stopped the walk
    // (no error).
    bool (*walk)(OpenMap &map, const FeatureVisit &visit);
    // The status shown while a feature's mask is made, before its first name.
    const char *mask_status;
    // The routine of a read failure while masks are made of the map.
    const char *mask_routine;
};

// The formats; the first is BNA text.
std::span<const VectorFormat> vector_formats();

// The format of a type word in any letter case; null for an unknown word.
const VectorFormat *vector_format_of_kind(std::string_view kind);

// The format whose ending the file name has, in any letter case
// (roads.shp, ROADS.Shp); null when it has none of them.
const VectorFormat *vector_format_ending(std::string_view name);

// The format a map file is read as: that of its ending, else BNA text.
const VectorFormat &vector_format_of_file(std::string_view name);

// The BNA text format, the first row.
const VectorFormat &bna_map_format();

// Opens the map for reading in its format's form (the pending error set
// on failure, as OpenFile and OpenText set it); a read failure of its walk
// is reported under the format's mask routine, as the feature masks, the
// statistics and the burning report it.
bool open_map(const std::string &name, OpenMap &map);

// The same for a file read as a map of the given format, whatever its name.
bool open_map_as(const VectorFormat &format, const std::string &name, OpenMap &map);

void close_map(OpenMap &map);

}  // namespace engine
