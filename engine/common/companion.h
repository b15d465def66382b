// Companion files of a data file (an ERDAS statistics file, an IDRISI
// documentation file, a shapefile's index and table): names that differ
// from the data file's in their extension only, and whose letter case other
// programs may have changed.
#pragma once

#include <string>

namespace engine {

// The name with its last `count` characters replaced by `extension`
// ("rain.img", 3, "doc" gives "rain.doc"). A name of fewer characters is
// replaced whole.
std::string replace_last_characters(const std::string &name, std::size_t count, const std::string &extension);

// The file to open for a companion name: `name` itself when it is a file,
// otherwise the file of its directory whose name equals the last part of
// `name` when letters a to z are compared without case (the first in byte
// order when several do), otherwise `name` unchanged (so that opening it
// fails with the name the caller asked for).
std::string find_companion(const std::string &name);

}  // namespace engine
