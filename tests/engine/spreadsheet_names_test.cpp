#include "workbook/spreadsheet_names.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/formula_dependencies.h"
#include "workbook/formula_references.h"

namespace VELDRA_TEST_FILE {

namespace {

// A name as a formula writes it after its sheet: quoted, a quote doubled.
std::string quoted(const std::string &sheet) {
    std::string out = "'";
    for (const char c : sheet) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// The name with each of the four i's (i, I, ı, İ) written I.
std::string one_letter_i(std::string_view name) {
    std::string out;
    while (!name.empty()) {
        if (name.starts_with("\u0131") || name.starts_with("\u0130")) {
            out += 'I';
            name.remove_prefix(2);
        } else {
            out += name.front() == 'i' ? 'I' : name.front();
            name.remove_prefix(1);
        }
    }
    return out;
}

}  // namespace

// Names in capitals as LibreOffice writes them to compare them: every
// letter of every script that had its capitals in its table, one
// character to several where Unicode's capitals are several (ﬁ, ŉ, ᾳ, ǰ,
// ΐ); ı and i both I, İ itself; ß and ẞ both ẞ; the Kelvin, Ångström and
// Ohm signs, Georgian, Cherokee and the letters whose capitals came later
// their own capitals; characters of 1 to 4 bytes becoming characters of
// other lengths; a byte that begins no well-formed character kept as it
// is.
TEST(SpreadsheetNames, NamesInCapitals) {
    const struct {
        const char *text, *key;
    } cases[] = {
        {"Été 2026", "ÉTÉ 2026"},
        {"été 2026", "ÉTÉ 2026"},
        {"ZONéS", "ZONÉS"},
        {"àöøþ ÿ", "ÀÖØÞ Ÿ"},
        {"×÷", "×÷"},
        {"āįĳŷźž", "ĀĮĲŶŹŽ"},
        {"ſ", "S"},
        {"σύνολο σελίδας", "ΣΎΝΟΛΟ ΣΕΛΊΔΑΣ"},
        {"итог ёж", "ИТОГ ЁЖ"},
        {"արեվ", "ԱՐԵՎ"},
        {"Sıcak sicak", "SICAK SICAK"},
        {"İzmir", "İZMIR"},
        {"Straße STRAẞE", "STRAẞE STRAẞE"},
        {"ﬁle ﬀ", "FILE FF"},
        {"ǅemal ǆemal", "ǄEMAL ǄEMAL"},
        {"ŉx ǰx", "ʼNX J̌X"},
        {"ᾳb ᾼb ΐ", "ΑΙB ΑΙB \u0399\u0308\u0301"},
        {"µx", "ΜX"},
        {"ϲ ς", "Σ Σ"},
        {"k \u212A \u212B \u2126", "K \u212A \u212B \u2126"},
        {"აბ ᲐᲑ ⴀ ꭰ ᏸ", "აბ ᲐᲑ ⴀ ꭰ ᏸ"},
        {"ƀ ɐ ԁ", "ƀ ɐ ԁ"},
        {"ａｂｃ", "ＡＢＣ"},
        {"ⓐ ⅻ", "Ⓐ Ⅻ"},
        {"ⰰ ⲁ", "Ⰰ Ⲁ"},
        {"𐐨𐑏 𞤢 \U00010597", "𐐀𐐧 𞤀 \U00010597"},
        {"数据 データ", "数据 データ"},
        {"a\xC3", "A\xC3"},
        {"\xC3(b", "\xC3(B"},
        {"\xC0\x81\xE0\x80\x80", "\xC0\x81\xE0\x80\x80"},
        {"\xED\xA0\x80\xF4\x90\x80\x80\xFF", "\xED\xA0\x80\xF4\x90\x80\x80\xFF"},
        {"", ""},
    };
    for (const auto &c : cases) EXPECT_EQ(engine::spreadsheet_name_key(c.text), c.key) << c.text;
}

// The keys of a Turkish program (i is İ, ı is I, every other character as
// in any other locale) and of any locale (the four i's one letter, written
// I), beside the key of a program in another locale.
TEST(SpreadsheetNames, KeysOfATurkishProgramAndOfAnyLocale) {
    const struct {
        const char *text, *key, *turkish, *any_locale;
    } cases[] = {
        {"İzmir", "İZMIR", "İZMİR", "IZMIR"},
        {"izmir", "IZMIR", "İZMİR", "IZMIR"},
        {"İZMİR", "İZMİR", "İZMİR", "IZMIR"},
        {"Izmir", "IZMIR", "IZMİR", "IZMIR"},
        {"Sıcak ılık", "SICAK ILIK", "SICAK ILIK", "SICAK ILIK"},
        {"i\u0307", "I\u0307", "İ\u0307", "I\u0307"},  // i and a combining dot: two characters
        {"Straße ǆ ﬁ", "STRAẞE Ǆ FI", "STRAẞE Ǆ FI", "STRAẞE Ǆ FI"},
        {"\xC3i\xFF", "\xC3I\xFF", "\xC3İ\xFF", "\xC3I\xFF"},
        {"", "", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(engine::spreadsheet_name_key(c.text), c.key);
        EXPECT_EQ(engine::turkish_spreadsheet_name_key(c.text), c.turkish);
        EXPECT_EQ(engine::any_locale_spreadsheet_name_key(c.text), c.any_locale);
    }
}

// Capitals are their own capitals: a name's key is the key of itself, so
// that a name spelled in capitals is the name. A code point beyond the
// table's letters is its own.
TEST(SpreadsheetNames, CapitalsAreTheirOwnCapitals) {
    for (std::uint32_t code = 0; code < 0x110000; ++code) {
        std::uint32_t capitals[3], again[3];
        const std::size_t count = engine::spreadsheet_capitals(code, capitals);
        ASSERT_GE(count, 1u);
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_EQ(engine::spreadsheet_capitals(capitals[i], again), 1u) << code;
            ASSERT_EQ(again[0], capitals[i]) << code;
        }
    }
    std::uint32_t capitals[3];
    EXPECT_EQ(engine::spreadsheet_capitals(0x10FFFF, capitals), 1u);
    EXPECT_EQ(capitals[0], 0x10FFFFu);
}

// The pairs of names that LibreOffice 7.4 was seen to take as one or as
// two (workbooks/name_pairs.csv: a sheet or a defined name, another
// spelling of it, and whether a formula naming that spelling found it):
// their keys are equal exactly when LibreOffice takes them as one, and a
// formula that names the sheet or the name in that spelling reads the
// change behind it then, and also where the spellings differ in their
// i's alone (İzmir and izmir, which a Turkish LibreOffice takes as one).
TEST(SpreadsheetNames, PairsAsLibreOfficeTakesThem) {
    std::ifstream file(VELDRA_WORKBOOK_FIXTURES "/name_pairs.csv");
    ASSERT_TRUE(file) << VELDRA_WORKBOOK_FIXTURES "/name_pairs.csv";
    std::string line;
    ASSERT_TRUE(std::getline(file, line));  // the field names
    std::size_t pairs = 0;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, ',');) f.push_back(field);
        ASSERT_EQ(f.size(), 4u) << line;
        ASSERT_TRUE(f[0] == "sheet" || f[0] == "name") << line;
        ASSERT_TRUE(f[3] == "yes" || f[3] == "no") << line;
        const std::string &defined = f[1], &referred = f[2];
        const bool one = f[3] == "yes";
        ++pairs;
        EXPECT_EQ(engine::spreadsheet_name_key(defined) == engine::spreadsheet_name_key(referred), one) << line;

        // The change is Stats!A1, which the sheet or the name reaches.
        const bool sheet = f[0] == "sheet";
        std::vector<engine::SheetEntry> sheets = {{"Stats", ""}};
        std::vector<engine::DefinedName> names;
        if (sheet)
            sheets.push_back({defined, ""});
        else
            names.push_back({defined, "Stats!$A$1", std::nullopt});
        engine::FormulaDependencies graph(sheets, names);
        if (sheet)
            graph.add(
                {.sheet = 1, .row = 0, .column = 0, .reads = engine::formula_references("Stats!A1"), .fills = {}});
        const std::string formula = sheet ? quoted(referred) + "!A1*1" : referred + "*1";
        graph.add({.sheet = 0, .row = 9, .column = 9, .reads = engine::formula_references(formula), .fills = {}});
        graph.change(0, 0, 0);
        const bool one_but_for_is =
            engine::spreadsheet_name_key(one_letter_i(defined)) == engine::spreadsheet_name_key(one_letter_i(referred));
        EXPECT_EQ(graph.readers().value().back(), one || one_but_for_is) << line;
    }
    EXPECT_EQ(pairs, 74u);
}

}  // namespace VELDRA_TEST_FILE
