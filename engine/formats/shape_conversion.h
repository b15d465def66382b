// Conversions between BNA maps and shapefiles with their dBase tables.
//
// The import turns every shape record into BNA features named by two
// chosen dBase fields; the export turns every BNA feature into one shape
// record, one index record and one dBase record with the character fields
// PRIMARY and SECONDARY. Both report failures through the pending error and
// stop at a cancel; the files are opened and committed by their drivers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "vector/dbf.h"
#include "vector/vector_map.h"

namespace engine {

// The longest name taken from a dBase field (in characters), and the
// length of the export's two fields (in bytes).
constexpr int kBnaNameField = 16;

// True when the descriptor's name begins with the requested name, letter
// case ignored, over at most the first 11 characters.
bool field_name_matches(const DbfField &descriptor, std::string_view requested);

// The field chosen for a requested name: an exact match (letter case
// ignored) wins; otherwise the last field whose name begins with it. Its
// offset within the record (after the deletion flag) and its length in
// bytes; length 0 when no field matches. The import names a feature by
// the field's first 16 characters: the whole field is read as UTF-8 where
// valid, else as Latin-1, before it is cut, so that a cut never splits a
// UTF-8 character.
struct FieldChoice {
    int offset = 0;
    int length = 0;
};
FieldChoice choose_field(const std::vector<DbfField> &descriptors, std::string_view requested);

// Import: every record of the open main file, with the matching record of
// the open dBase table, becomes BNA text. Records are read by their own
// shape type: a null record writes nothing but takes its record number and
// dBase record; a point or multipoint writes point lines; a single-part
// arc one line; each part of a polygon one polygon. True when every record
// converted. An arc of several parts ("Multi-part arc shapes are not
// currently supported") and a written record whose name holds a double
// quote or a line break, which BNA text cannot hold ("Record 3 of
// towns.dbf holds a name with ..."), and one with a coordinate that is not
// a finite number ("Record 2 of towns.shp holds a coordinate ...") stop the
// import with the pending error, so that the caller keeps no part of the
// map.
bool ShpToBna(BinaryFile &shp, BinaryFile &dbf, TextFile &bna, const std::string &name1_field,
              const std::string &name2_field);
inline constexpr const char *kMultiPartArcMessage = "Multi-part arc shapes are not currently supported";
inline constexpr const char *kShpToBnaRoutine = "shp.ShpToBna";

// Writes the 33-byte dBase record of the export: a blank, then each name
// cut or padded with blanks to 16 bytes.
bool WriteDbfBnaRecord(BinaryFile &dbf, std::string_view name1, std::string_view name2);

// Export: the open map (a BNA map, vector_formats.h) into the three new
// files, read failures reported as this export's. The map must hold
// one kind of feature (points, lines or polygons): a map that mixes them
// is refused before anything is written, naming the first feature of
// another kind.
void BnaToShp(OpenMap &map, BinaryFile &shp, BinaryFile &shx, BinaryFile &dbf);

}  // namespace engine
