#!/usr/bin/env python3
"""Writes spreadsheet_names_table.h beside this script: the capitals of
every character as LibreOffice writes them when it compares sheet names
and defined names (it takes two names as one when their capitals are the
same text).

Its capitals are Unicode's full upper-case mapping (UnicodeData.txt and the
mappings of SpecialCasing.txt that hold in every language and context: ﬁ
to FI, ŉ to ʼN, ᾳ to ΑΙ), but only of the letters that had their capitals
in an older version of Unicode, since LibreOffice keeps a table of its own:
in the Basic Multilingual Plane those of Unicode 3.1 (Georgian, Cherokee
and the Latin and Cyrillic letters added later keep their letter case: ა
and Ა, ꭰ and Ꭰ stay apart), in its Glagolitic and Coptic block those of
Unicode 4.1, beyond the plane those of Unicode 13.0. A letter and its
capitals count as of a version when each of them had been given its code
point by then (DerivedAge.txt). A few characters differ from Unicode in
LibreOffice's table (kOwn): ß has ẞ as its capital (so that Straße and
STRAẞE are one name, and STRASSE another), ϲ keeps Unicode 3.1's Σ, four
Coptic symbols take the code point before them. Every other character is
its own capital: İ and the Kelvin sign among them (İzmir is not IZMIR, and
the Kelvin sign is not the letter K).

The rule is LibreOffice 7.4's, in a locale that is neither Turkish nor
Azeri nor Lithuanian (whose i and dotted letters it capitalises apart). It
was found from LibreOffice itself, run headless on workbooks made for it:
UPPER() of every code point up to U+2FFFF (in runs of 64, each character
between two "|"), which this table gives for every one of them, and
formulas naming sheets (6,085 spellings) and defined names (5,902) in
other spellings of every character with a capital or a small letter, each
found exactly when its capitals are those of the name.

Usage: spreadsheet_names_table.py [--check] [folder of the Unicode Character
Database] (by default that of Debian's unicode-data package,
/usr/share/unicode). With --check it writes nothing: it makes the table
anew and compares it with the one beside it, byte for byte, and ends with
status 1 and the first lines that differ when they are not the same (a
test runs it so, so that the table stays what the script makes).
"""

import argparse
import difflib
import pathlib
import sys

ARGUMENTS = argparse.ArgumentParser(description="Writes or checks spreadsheet_names_table.h.")
ARGUMENTS.add_argument("--check", action="store_true", help="compare the table with a new one, write nothing")
ARGUMENTS.add_argument("source", nargs="?", default="/usr/share/unicode", help="the Unicode Character Database")
OPTIONS = ARGUMENTS.parse_args()
SOURCE = pathlib.Path(OPTIONS.source)
TARGET = pathlib.Path(__file__).resolve().parent / "spreadsheet_names_table.h"

# The version of Unicode whose capitals LibreOffice's table holds: by
# default, within the range of code points (first, last) otherwise.
BASIC_PLANE = (3, 1)
RANGES = [(0x2C00, 0x2CFF, (4, 1)), (0x10000, 0x10FFFF, (13, 0))]
# The characters whose capitals LibreOffice's table gives otherwise.
OWN = {
    0x00DF: [0x1E9E],  # ß: ẞ
    0x03F2: [0x03A3],  # ϲ: Σ (as Unicode 3.1 had it)
    0x2CE5: [0x2CE4],
    0x2CE7: [0x2CE6],
    0x2CE9: [0x2CE8],
    0x2CEB: [0x2CEA],
}


def code_ranges(path):
    """(first, last, fields) of each line of a data file of the database."""
    for line in path.read_text(encoding="utf-8").splitlines():
        fields = [f.strip() for f in line.split("#", 1)[0].split(";")]
        if len(fields) < 2:
            continue
        first, _, last = fields[0].partition("..")
        yield int(first, 16), int(last or first, 16), fields


def database_version():
    """The version named in the first line of DerivedAge.txt."""
    first = (SOURCE / "DerivedAge.txt").read_text(encoding="utf-8").splitlines()[0]
    return first.split("-")[-1].removesuffix(".txt")


def ages():
    """The version of Unicode (major, minor) that gave each code point."""
    given = {}
    for first, last, fields in code_ranges(SOURCE / "DerivedAge.txt"):
        version = tuple(int(n) for n in fields[1].split("."))
        for code in range(first, last + 1):
            given[code] = version
    return given


def unicode_capitals():
    """Each character's full upper-case mapping where it is not itself."""
    capitals = {}
    for line in (SOURCE / "UnicodeData.txt").read_text(encoding="utf-8").splitlines():
        fields = line.split(";")
        if fields[12]:
            capitals[int(fields[0], 16)] = [int(fields[12], 16)]
    for first, _, fields in code_ranges(SOURCE / "SpecialCasing.txt"):
        if len(fields) > 4 and fields[4]:
            continue  # a mapping of some languages or contexts only
        upper = [int(c, 16) for c in fields[3].split()]
        if upper == [first]:
            capitals.pop(first, None)
        else:
            capitals[first] = upper
    return capitals


def version_of(code):
    for first, last, version in RANGES:
        if first <= code <= last:
            return version
    return BASIC_PLANE


def spreadsheet_capitals():
    """LibreOffice's capitals of each character that is not its own."""
    given = ages()
    table = {}
    for code, upper in unicode_capitals().items():
        newest = max(given.get(c, (99, 0)) for c in [code] + upper)
        if newest <= version_of(code):
            table[code] = upper
    table.update(OWN)
    return table


def runs(pairs):
    """Runs [first, last, offset, step] that cover the pairs exactly."""
    out = []
    for code, capital in pairs:
        offset = capital - code
        if out:
            run = out[-1]
            single = run[0] == run[1]
            if run[2] == offset and (code - run[1] == run[3] or (single and code - run[1] in (1, 2))):
                run[3] = code - run[1]
                run[1] = code
                continue
        out.append([code, code, offset, 1])
    return out


def main():
    table = spreadsheet_capitals()
    single = [(code, upper[0]) for code, upper in sorted(table.items()) if len(upper) == 1]
    several = [(code, upper) for code, upper in sorted(table.items()) if len(upper) > 1]
    assert all(len(upper) <= 3 for _, upper in several)
    single_runs = runs(single)
    lines = [
        "// Generated by spreadsheet_names_table.py from the Unicode Character Database",
        "// " + database_version() + ": do not edit. Each run {first, last, offset, step}: the",
        "// characters first, first + step, ... up to last have one capital, their",
        "// code plus offset; each expansion: a character and its two or three",
        "// capitals (0 after the last). Every other character is its own capital.",
        "#pragma once",
        "",
        "#include <cstdint>",
        "",
        "namespace engine::spreadsheet_names {",
        "",
        "struct Run {",
        "    std::uint32_t first, last;",
        "    std::int32_t offset;",
        "    std::uint32_t step;",
        "};",
        "",
        "struct Expansion {",
        "    std::uint32_t code;",
        "    std::uint32_t capitals[3];",
        "};",
        "",
        "// clang-format off",
        "constexpr Run kRuns[] = {",
    ]
    lines += ["    {0x%04X, 0x%04X, %d, %d}," % tuple(run) for run in single_runs]
    lines += ["};", "", "constexpr Expansion kExpansions[] = {"]
    for code, upper in several:
        upper = upper + [0] * (3 - len(upper))
        lines.append("    {0x%04X, {0x%04X, 0x%04X, 0x%04X}}," % (code, *upper))
    lines += ["};", "// clang-format on", "", "}  // namespace engine::spreadsheet_names", ""]
    text = "\n".join(lines).encode("utf-8")
    if OPTIONS.check:
        return check(text)
    TARGET.write_bytes(text)
    print("%d characters with one capital in %d runs, %d with several" % (len(single), len(single_runs), len(several)))
    return 0


def check(text):
    """0 when the table beside the script holds these bytes; else 1, with
    the first lines that differ."""
    stored = TARGET.read_bytes()
    if stored == text:
        print("%s is what the script makes of the database %s" % (TARGET.name, database_version()))
        return 0
    print("%s differs from what the script makes of %s; run the script to write it anew:" % (TARGET, SOURCE))
    diff = difflib.unified_diff(
        stored.decode("utf-8", "replace").splitlines(),
        text.decode("utf-8", "replace").splitlines(),
        "stored",
        "made",
        lineterm="",
    )
    for line in list(diff)[:40]:
        print(line)
    return 1


if not (SOURCE / "UnicodeData.txt").is_file():
    sys.exit("no Unicode Character Database in %s (Debian's package unicode-data)" % SOURCE)
sys.exit(main())
