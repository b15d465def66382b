/*
 * Tests companion file names: replace_extension and strip_extension change only the extension of
 * the last path component, replace_last_characters overwrites a fixed count of trailing characters
 * whatever they are, and find_companion looks on disk for the exact name first, then for the same
 * name in any letter case.
 */
#include "common/companion.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "orb_fixture.h"

namespace VELDRA_TEST_FILE {

using namespace engine;

// A dot in a folder name or at the start of a file name is not an extension, so ".dbf" is
// appended. "a.b.c" loses only its last extension.
TEST(CompanionNames, ReplaceOnlyTheFileNamesExtension) {
    const struct {
        const char *name, *expected;
    } cases[] = {
        {"parcels.shp", "parcels.dbf"},
        {"parcels", "parcels.dbf"},
        {"v1.0/parcels.shp", "v1.0/parcels.dbf"},
        {"v1.0/parcels", "v1.0/parcels.dbf"},
        {"a.b.c", "a.b.dbf"},
        {"dir/.hidden", "dir/.hidden.dbf"},
        {"PARCELS.SHP", "PARCELS.dbf"},
    };
    for (const auto &c : cases) EXPECT_EQ(replace_extension(c.name, ".dbf"), c.expected) << c.name;
    EXPECT_EQ(strip_extension("v1.0/roads.vec"), "v1.0/roads");
}

TEST(CompanionNames, ReplaceTheLastThreeCharacters) {
    EXPECT_EQ(replace_last_characters("rain.img", 3, "doc"), "rain.doc");
    EXPECT_EQ(replace_last_characters("v1.0/scene.LAN", 3, "STA"), "v1.0/scene.STA");
    // The replacement ignores where the dot is, so "rain.tiff" keeps its "t". A name shorter than
    // 3 characters is replaced whole.
    EXPECT_EQ(replace_last_characters("rain.tiff", 3, "doc"), "rain.tdoc");
    EXPECT_EQ(replace_last_characters("ab", 3, "doc"), "doc");
}

namespace {
class Companion : public TempDirTest {};
}  // namespace

TEST_F(Companion, ExactNameFirstThenAnyLetterCase) {
    write_bytes(path("Parcels.DBF"), "upper");
    EXPECT_EQ(find_companion(path("Parcels.dbf")), path("Parcels.DBF"));
    write_bytes(path("Parcels.dbf"), "exact");
    EXPECT_EQ(find_companion(path("Parcels.dbf")), path("Parcels.dbf"));
    // Nothing of that name in any case: the name as asked.
    EXPECT_EQ(find_companion(path("other.dbf")), path("other.dbf"));
    // A folder that does not exist also gives back the name as asked, not an error.
    EXPECT_EQ(find_companion(path("nodir/x.dbf")), path("nodir/x.dbf"));
}

}  // namespace VELDRA_TEST_FILE
