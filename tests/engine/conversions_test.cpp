#include "toplevel/conversions.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "toplevel/interpreter.h"
#include "vector/vector_formats.h"

namespace VELDRA_TEST_FILE {

namespace {

// Every command run by the conversion driver finds its row by its letter,
// the row says what the command's entries say, and every row is run by
// some command.
TEST(Conversions, EveryRowIsACommandAndEveryConversionCommandARow) {
    std::map<char, const engine::Conversion *> rows;
    for (const engine::Conversion &c : engine::conversions()) {
        EXPECT_TRUE(rows.emplace(c.letter, &c).second) << "letter " << c.letter << " twice";
        EXPECT_NE(c.convert, nullptr) << c.command;
        // A map input is read through its row of the format table, in the
        // form the conversion says.
        if (c.map_kind) {
            const engine::VectorFormat *format = engine::vector_format_of_kind(c.map_kind);
            ASSERT_NE(format, nullptr) << c.command;
            EXPECT_EQ(format->form, c.from) << c.command;
        }
    }
    std::set<char> reached;
    std::size_t count = 0;
    const engine::CommandEntry *table = engine::command_table(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (table[i].driver != engine::driver_convert) continue;
        SCOPED_TRACE(table[i].long_name);
        const auto row = rows.find(table[i].letter);
        ASSERT_NE(row, rows.end());
        EXPECT_STREQ(row->second->command, table[i].what);
        reached.insert(table[i].letter);
    }
    EXPECT_EQ(reached.size(), rows.size());
}

}  // namespace

}  // namespace VELDRA_TEST_FILE
