// Drivers of the vector map conversions: shapefiles with their dBase tables
// to and from BNA maps, and BNA maps to IDRISI vector files (the IDRISI
// vector import is a row of conversions.h). The exports read their map
// through the BNA row of the format table, whatever its name.
#include <string>

#include "common/companion.h"
#include "common/files.h"
#include "common/pending_error.h"
#include "common/shown_name.h"
#include "file_safety/file_set.h"
#include "file_safety/output_file.h"
#include "formats/idrisi_vector_conversion.h"
#include "formats/shape_conversion.h"
#include "toplevel/drivers.h"
#include "toplevel/readers.h"
#include "vector/dbf.h"
#include "vector/idrisi_vector.h"
#include "vector/vector_formats.h"

namespace engine {

void driver_import_shape(char) {
    std::string shp_name, map_name, name1_field, name2_field;
    if (!getfilename(shp_name) || !getfilename(map_name) || !getstring(name1_field) || !getstring(name2_field)) return;
    // A set that cannot be read because a journal beside it was left alone
    // says why.
    const std::string left_alone = settle_file_set(shp_name);
    BinaryFile shp;
    if (!OpenFile(shp, shp_name, kRead)) return add_file_set_note(left_alone);
    const std::string dbf_name = find_companion(replace_extension(shp_name, ".dbf"));
    BinaryFile dbf;
    if (!OpenFile(dbf, dbf_name, kRead)) return add_file_set_note(left_alone);
    OutputFile map;
    if (!map.create_text(map_name, {shp_name, dbf_name})) return;
    ShpToBna(shp, dbf, map.text(), name1_field, name2_field);
    map.commit();  // discarded when a record did not convert
}

void driver_export_shape(char) {
    std::string map_name, shape_name;
    if (!getfilename(map_name) || !getfilename(shape_name) || !check_file_set_name(shape_name)) return;
    OpenMap map;
    if (!open_map_as(bna_map_format(), map_name, map)) return;
    // The dBase table's names are UTF-8, which its code page file declares.
    // The four files are replaced as one set, after a set an earlier export
    // left half-way is put back.
    const std::string shp_name = replace_extension(shape_name, ".shp");
    settle_file_set(shp_name);
    OutputFile shp, shx, dbf, cpg;
    if (!shp.create(shp_name, {map_name}) || !shx.create(replace_extension(shape_name, ".shx"), {map_name}) ||
        !dbf.create(replace_extension(shape_name, ".dbf"), {map_name}) ||
        !cpg.create(replace_extension(shape_name, ".cpg"), {map_name}) || !WriteDbfCodePage(cpg.binary()))
        return;
    BnaToShp(map, shp.binary(), shx.binary(), dbf.binary());
    close_map(map);
    commit_file_set({&shp, &shx, &dbf, &cpg});
}

void driver_export_vector(char) {
    std::string map_name, vec_name;
    if (!getfilename(map_name) || !getfilename(vec_name)) return;
    const std::string doc_name = vec_documentation_name(vec_name);
    if (doc_name == vec_name) {
        set_dll_error("The vector file " + shown_name(vec_name) + " cannot have the name of its documentation file",
                      "idrisi.bna_to_vec");
        return;
    }
    OpenMap map;
    if (!open_map_as(bna_map_format(), map_name, map)) return;
    OutputFile vec, doc;
    if (!vec.create_text(vec_name, {map_name}) || !doc.create_text(doc_name, {map_name})) return;
    bna_to_vec(map, vec.text(), doc.text());
    close_map(map);
    OutputFile::commit_all({&vec, &doc});
}

}  // namespace engine
