// Names of companion files: the files that belong to a named file and differ
// from it only in their extension (the .dbf and .shx of a shapefile, the
// documentation file of an image).
#pragma once

#include <string>
#include <string_view>

namespace engine {

// The name with its extension (from the last full stop of the file's own
// name, not of a directory) replaced by `extension`, which carries its full
// stop (".dbf"); a name without an extension gets it appended.
// "v1.0/parcels.shp" gives "v1.0/parcels.dbf", "v1.0/parcels" gives
// "v1.0/parcels.dbf".
std::string replace_extension(const std::string &name, std::string_view extension);

// The name with its last `count` characters replaced by `extension`
// ("rain.img", 3, "doc" gives "rain.doc", whatever the extension was); a
// name of fewer characters is replaced whole.
std::string replace_last_characters(const std::string &name, std::size_t count, std::string_view extension);

// The name without its extension, as replace_extension finds it.
std::string strip_extension(const std::string &name);

// The file to open for a companion name: the name itself when such a file
// exists, else the first file (in name order) of the same directory whose
// name equals it when letter case is ignored, else the name unchanged (so
// that opening it fails with the name the caller asked for).
std::string find_companion(const std::string &name);

// A stored file name (a list's entry) as this system opens it: the name as
// written when such a file exists, else the name with every "\" turned
// into "/" when that file exists, else the name unchanged.
std::string local_path(const std::string &name);

}  // namespace engine
