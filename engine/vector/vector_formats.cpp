/*
 * Keeps one row per vector map format and finds a row by type word or by the last three characters
 * of a file name, comparing both in upper case. A name with none of the known endings is read as
 * BNA text, the first row. Opening a map records its row and mask routine in the OpenMap, then
 * opens the file in that row's form, binary or text. A row marked as a file set is settled first.
 */
#include "vector/vector_formats.h"

#include <iterator>

#include "common/text.h"
#include "file_safety/file_set.h"
#include "vector/bna.h"
#include "vector/idrisi_vector.h"
#include "vector/shp.h"
#include "vector/ungenerate.h"

namespace engine {
namespace {

// Row 0 must stay BNA: bna_map_format and the fallback of vector_format_of_file both take the
// first row.
constexpr VectorFormat kFormats[] = {
    {.kind = "BNA",
     .ending = nullptr,
     .form = FileForm::Text,
     .read = read_bna_map,
     .walk = walk_bna_map,
     .mask_status = "Creating mask for - ",
     .mask_routine = "masks.create_bna_masks"},
    {.kind = "SHP",
     .ending = "SHP",
     .form = FileForm::Binary,
     .file_set = true,
     .read = read_shape_map,
     .walk = walk_shape_map,
     .mask_status = "Creating mask for record # ",
     .mask_routine = "masks.create_shp_masks"},
    {.kind = "GEN",
     .ending = "GEN",
     .form = FileForm::Text,
     .read = read_ungenerate_map,
     .walk = walk_ungenerate_map,
     .mask_status = "Creating mask for - ",
     .mask_routine = "masks.create_gen_masks"},
    {.kind = "VEC",
     .ending = "VEC",
     .form = FileForm::Text,
     .read = read_vec_map,
     .walk = walk_vec_map,
     .mask_status = "Creating mask for - ",
     .mask_routine = "masks.create_vec_masks"},
};

constexpr std::size_t kEndingLength = 3;

}  // namespace

std::span<const VectorFormat> vector_formats() { return kFormats; }

const VectorFormat *vector_format_of_kind(std::string_view kind) {
    const std::string word = upper_ascii(std::string(kind));
    for (const VectorFormat &f : kFormats)
        if (word == f.kind) return &f;
    return nullptr;
}

const VectorFormat *vector_format_ending(std::string_view name) {
    if (name.size() < kEndingLength) return nullptr;
    // Only the last three characters count and no dot is needed: "roads.shp" and "ROADS.Shp" both
    // give "SHP", and a name ending "gen" without a dot matches GEN too.
    const std::string ending = upper_ascii(name.substr(name.size() - kEndingLength));
    for (const VectorFormat &f : kFormats)
        if (f.ending && ending == f.ending) return &f;
    return nullptr;
}

const VectorFormat &vector_format_of_file(std::string_view name) {
    const VectorFormat *f = vector_format_ending(name);
    return f ? *f : bna_map_format();
}

const VectorFormat &bna_map_format() { return kFormats[0]; }

bool open_map(const std::string &name, OpenMap &map) { return open_map_as(vector_format_of_file(name), name, map); }

bool open_map_as(const VectorFormat &format, const std::string &name, OpenMap &map) {
    map.format = &format;
    map.routine = format.mask_routine;
    // The result of settling is kept only to be handed to add_file_set_note when the open fails.
    const std::string left_alone = format.file_set ? settle_file_set(name) : std::string();
    if (format.form == FileForm::Binary ? OpenFile(map.binary, name, kRead) : OpenText(map.text, name, kRead))
        return true;
    add_file_set_note(left_alone);
    return false;
}

void close_map(OpenMap &map) {
    // Each handle is closed only when open, because a format opens just one of the two.
    if (map.binary.is_open()) CloseFile(map.binary);
    if (map.text.is_open()) CloseText(map.text);
}

}  // namespace engine
