#!/usr/bin/env python3
"""Workbooks as an analyst's tools make them, extended by the console program
and read back with openpyxl.

Each workbook holds the statistics table of a small map (the features A and
B, one value column) and one touch an analyst gives it between two
commands: a bold header, a column width, frozen panes, a filter, merged
cells, a fill, a comment, data validation, conditional formatting, a
defined name, a chart, a date and a formula, an error value in another
sheet, a header and footer, grouped rows, dates counted from 1904, a
hidden workbook window, a second sheet of 20,000 rows of 5 numbers. They
are made by openpyxl, by xlsxwriter (all touches in one workbook), and by
LibreOffice Calc (workbooks it saved, kept beside this script: its own
save of a table this program wrote, and its save of the openpyxl workbook
with the touches).

Each is extended by "P T X" with one image. Then: the table equals the
table of the plain workbook extended the same way; every other cell of
every sheet holds its value and style; the sheets, names, merges, panes,
filters, validations, conditional formats, widths, heights, outline,
header and footer, calculation settings and window stay; every entry of
the package but the first sheet, the workbook part and the styles is
byte for byte as it was (its stored, compressed bytes).

Packages other readers take but this program cannot extend whole are
refused, the workbook left byte for byte, the reason on the command's
line: an end record that counts one entry less than the directory holds
(zipfile reads every entry), two entries of one name, a workbook that a
spreadsheet program has open (its lock file or owner file beside it). An
archive ended by a 64-bit end record is extended like the others.

Usage: workbooks_vs_openpyxl.py PATH_TO_mvp5dos. Exit code 77 (skipped)
when openpyxl or xlsxwriter is missing.
"""
import datetime
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

try:
    import openpyxl
    import openpyxl.chart
    import openpyxl.comments
    import openpyxl.formatting.rule
    import openpyxl.styles
    import openpyxl.utils.datetime
    import openpyxl.workbook.defined_name
    import openpyxl.worksheet.datavalidation
    import xlsxwriter
except ImportError as missing:
    print("skipped: %s" % missing)
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from orb_image import header  # noqa: E402

FIXTURES = os.path.join(HERE, "workbooks")
FAILURES = []
TABLE = [["stats", "code", "1"], ["A", "x", 86], ["B", "y", 108]]
# The cells of the table after one command: 3 rows of 4 columns.
TABLE_CELLS = {(r, c) for r in range(1, 4) for c in range(1, 5)}
# The entries an extension writes anew.
WRITTEN = {"xl/worksheets/sheet1.xml", "xl/workbook.xml", "xl/styles.xml"}


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL:", what)


def setup(work):
    """A map of a square A and a point B over an image of 10 x 12 pixels
    whose pixel at row r, column c is 10 + r + c."""
    with open(os.path.join(work, "i1.img"), "wb") as f:
        f.write(header(3, 10, 12, 0, 0, 0, 0, 1, 1, lower=0, upper=255))
        f.write(bytes(10 + r + c for r in range(10) for c in range(12)))
    with open(os.path.join(work, "m.bna"), "w", newline="") as f:
        f.write('"A","x",5\r\n1.2,-0.7\r\n3.2,-0.7\r\n3.2,-2.7\r\n1.2,-2.7\r\n1.2,-0.7\r\n"B","y",1,8,-5\r\n')
    with open(os.path.join(work, "one.lst"), "w", newline="") as f:
        f.write("i1.img\r\n")


def extend(mvp5dos, work, name):
    with open(os.path.join(work, "run.cmd"), "w", newline="") as f:
        f.write('P T X, "one.lst, m.bna, %s, 1"\r\n' % name)
    r = subprocess.run([mvp5dos, "run.cmd"], cwd=work, capture_output=True, text=True)
    ok = r.returncode == 0 and "ERROR" not in r.stdout
    check(ok, "%s is extended: %s" % (name, r.stdout[-300:]))
    return ok


def refused(mvp5dos, work, name, reason):
    """The command fails with the reason and leaves the workbook as it was."""
    path = os.path.join(work, name)
    with open(path, "rb") as f:
        before = f.read()
    with open(os.path.join(work, "run.cmd"), "w", newline="") as f:
        f.write('P T X, "one.lst, m.bna, %s, 1"\r\n' % name)
    r = subprocess.run([mvp5dos, "run.cmd"], cwd=work, capture_output=True, text=True)
    check(r.returncode != 0 and reason in r.stdout, "%s is refused with %r: %s" % (name, reason, r.stdout[-300:]))
    with open(path, "rb") as f:
        check(f.read() == before, "%s is left as it was" % name)


def stored_entries(path):
    """Each entry's name and its bytes as stored (compressed), in order."""
    entries = []
    with open(path, "rb") as f, zipfile.ZipFile(path) as z:
        for info in z.infolist():
            f.seek(info.header_offset)
            local = f.read(30)
            name_length, extra_length = struct.unpack("<HH", local[26:30])
            f.seek(info.header_offset + 30 + name_length + extra_length)
            entries.append((info.filename, f.read(info.compress_size)))
    return entries


# ---- the workbooks ----

def openpyxl_table():
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Data"
    for row in TABLE:
        sheet.append(row)
    return book


def big_sheet(book):
    sheet = book.create_sheet("Big")
    for r in range(20000):
        sheet.append([r, r * 0.5, r * 2, -r, r % 7])


def openpyxl_touches():
    """Name and the change of each touch, made with openpyxl."""
    bold = openpyxl.styles.Font(bold=True)
    fill = openpyxl.styles.PatternFill("solid", fgColor="FFFF00")

    def chart(s):
        bars = openpyxl.chart.BarChart()
        bars.add_data(openpyxl.chart.Reference(s, min_col=3, min_row=1, max_row=3), titles_from_data=True)
        s.add_chart(bars, "F5")

    def validation(s):
        rule = openpyxl.worksheet.datavalidation.DataValidation(type="list", formula1='"a,b"')
        s.add_data_validation(rule)
        rule.add("H2:H9")

    def notes(s):
        other = s.parent.create_sheet("Notes")
        other["A1"] = "see"
        other["B1"] = "#N/A"
        other["B1"].data_type = "e"

    return {
        "a bold header": lambda s: [setattr(c, "font", bold) for c in s[1]],
        "a column width": lambda s: setattr(s.column_dimensions["B"], "width", 30),
        "frozen panes": lambda s: setattr(s, "freeze_panes", "C2"),
        "a filter": lambda s: setattr(s.auto_filter, "ref", "A1:C3"),
        "merged cells": lambda s: s.merge_cells("H1:I1"),
        "a fill": lambda s: setattr(s["A2"], "fill", fill),
        "a comment": lambda s: setattr(s["A1"], "comment", openpyxl.comments.Comment("zones of the north", "Ann")),
        "data validation": validation,
        "conditional formatting": lambda s: s.conditional_formatting.add(
            "C2:D3", openpyxl.formatting.rule.CellIsRule(operator="greaterThan", formula=["100"], fill=fill)),
        "a defined name": lambda s: s.parent.defined_names.append(
            openpyxl.workbook.defined_name.DefinedName("zones", attr_text="Data!$A$2:$A$3")),
        "a chart": chart,
        "a date and a formula": lambda s: (s.cell(6, 8, datetime.date(2026, 5, 1)), s.cell(7, 8, "=SUM(C2:C3)")),
        "a formula where the table grows": lambda s: s.cell(2, 4, "=C2*2"),
        "an error value in another sheet": notes,
        "a header and footer": lambda s: (setattr(s.oddHeader.center, "text", "Rain"),
                                          setattr(s.oddFooter.right, "text", "page &P")),
        "grouped rows": lambda s: s.row_dimensions.group(2, 3, outline_level=1),
        "dates counted from 1904": lambda s: setattr(s.parent, "epoch", openpyxl.utils.datetime.CALENDAR_MAC_1904),
        "a hidden workbook window": lambda s: setattr(s.parent.views[0], "visibility", "hidden"),
        "a second sheet of 20,000 rows": lambda s: big_sheet(s.parent),
    }


def openpyxl_workbook(path, touch):
    book = openpyxl_table()
    touch(book.active)
    book.save(path)


def xlsxwriter_workbook(path):
    """Every touch xlsxwriter makes, in one workbook."""
    book = xlsxwriter.Workbook(path, {"date_1904": True})
    sheet = book.add_worksheet("Data")
    bold = book.add_format({"bold": True, "bg_color": "#FFFF00"})
    sheet.write_row(0, 0, TABLE[0], bold)
    for r, row in enumerate(TABLE[1:], 1):
        sheet.write_row(r, 0, row)
    sheet.set_column(1, 1, 30)
    sheet.freeze_panes(1, 2)
    sheet.autofilter(0, 0, 2, 2)
    sheet.merge_range("H1:I1", "merged")
    sheet.write_comment("A1", "zones of the north")
    sheet.data_validation("H2:H9", {"validate": "list", "source": ["a", "b"]})
    sheet.conditional_format("C2:D3", {"type": "cell", "criteria": ">", "value": 100, "format": bold})
    book.define_name("zones", "=Data!$A$2:$A$3")
    chart = book.add_chart({"type": "column"})
    chart.add_series({"values": "=Data!$C$2:$C$3"})
    sheet.insert_chart("F5", chart)
    sheet.write_datetime(5, 7, datetime.datetime(2026, 5, 1), book.add_format({"num_format": "yyyy-mm-dd"}))
    sheet.write_formula(6, 7, "=SUM(C2:C3)", None, 194)
    sheet.set_header("&CRain")
    sheet.set_footer("&Rpage &P")
    sheet.set_row(1, None, None, {"level": 1})
    sheet.set_row(2, None, None, {"level": 1})
    notes = book.add_worksheet("Notes")
    notes.write_formula(0, 1, "=NA()", None, "#N/A")
    big = book.add_worksheet("Big")
    for r in range(20000):
        big.write_row(r, 0, [r, r * 0.5, r * 2, -r, r % 7])
    book.close()


def repacked(source, path, zip64_end=False):
    """The workbook's entries packed anew by zipfile, the archive ended by
    a 64-bit end record when asked."""
    limit = zipfile.ZIP_FILECOUNT_LIMIT
    if zip64_end:
        zipfile.ZIP_FILECOUNT_LIMIT = 0  # zipfile then ends any archive so
    try:
        with zipfile.ZipFile(source) as old, zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as new:
            for info in old.infolist():
                new.writestr(info, old.read(info.filename))
    finally:
        zipfile.ZIP_FILECOUNT_LIMIT = limit


def refused_packages(plain, work):
    """Name, reason of each package refused, made beside the plain workbook."""
    short = os.path.join(work, "short.xlsx")
    repacked(plain, short)
    with open(short, "r+b") as f:
        data = f.read()
        end = data.rfind(b"PK\x05\x06")
        count = struct.unpack("<H", data[end + 10:end + 12])[0]
        f.seek(end + 8)
        f.write(struct.pack("<HH", count - 1, count - 1))
    check(len(zipfile.ZipFile(short).infolist()) == count, "zipfile reads every entry of short.xlsx")
    with zipfile.ZipFile(plain) as old, zipfile.ZipFile(os.path.join(work, "twice.xlsx"), "w") as new:
        for info in old.infolist():
            new.writestr(info, old.read(info.filename))
        new.writestr("xl/media/a.bin", b"first")
        new.writestr("xl/media/A.bin", b"SECOND")
    for name in ("locked.xlsx", "owned.xlsx"):
        shutil.copyfile(plain, os.path.join(work, name))
    with open(os.path.join(work, ".~lock.locked.xlsx#"), "w") as f:
        f.write(",ann,pc7,01.05.2026 10:00,file:///home/ann/.config/office;")
    with open(os.path.join(work, "~$owned.xlsx"), "wb") as f:
        f.write(b"\x03Ann" + b" " * 50)
    return [
        ("short.xlsx", "its zip directory holds more entries than the %d its end record counts" % (count - 1)),
        ("twice.xlsx", "its entries xl/media/a.bin and xl/media/A.bin name one part"),
        ("locked.xlsx", "it is open in a spreadsheet program (its lock file .~lock.locked.xlsx# names ann on pc7)"),
        ("owned.xlsx", "it is open in a spreadsheet program (its lock file ~$owned.xlsx names Ann)"),
    ]


# ---- the comparison ----

def styles_of(cell):
    # Style proxies compare by identity: their texts say what they hold.
    return tuple(repr(s) for s in (cell.font, cell.fill, cell.border, cell.alignment, cell.protection)) + (
        cell.number_format,)


def sheet_settings(sheet):
    """What a sheet holds besides its cells, as openpyxl reads it."""
    view = sheet.sheet_view
    return {
        "state": sheet.sheet_state,
        "merged": sorted(str(m) for m in sheet.merged_cells.ranges),
        "panes": sheet.freeze_panes,
        "filter": sheet.auto_filter.ref,
        "validation": [(v.type, str(v.sqref), v.formula1) for v in sheet.data_validations.dataValidation],
        "conditional": sorted(str(r.sqref) for r in sheet.conditional_formatting),
        "widths": {k: (d.width, d.hidden) for k, d in sheet.column_dimensions.items()},
        "rows": {k: (d.height, d.outlineLevel, d.hidden) for k, d in sheet.row_dimensions.items()},
        "header": (sheet.oddHeader.center.text, sheet.oddFooter.right.text),
        "format": (sheet.sheet_format.defaultRowHeight, sheet.sheet_format.customHeight),
        "view": (view.zoomScale, view.zoomScaleNormal, view.showGridLines),
        "code name": sheet.sheet_properties.codeName,
        "margins": (sheet.page_margins.left, sheet.page_margins.top),
    }


def book_settings(book):
    calculation = book.calculation
    return {
        "sheets": book.sheetnames,
        "names": sorted((d.name, d.attr_text) for d in book.defined_names.definedName),
        "epoch": book.epoch,
        "views": [(v.visibility, v.activeTab) for v in book.views],
        "calculation": (calculation.calcMode, calculation.iterate),
    }


def compare(name, before_path, after_path, plain_table):
    before = openpyxl.load_workbook(before_path)
    after = openpyxl.load_workbook(after_path)
    check(book_settings(before) == book_settings(after),
          "%s: the workbook's settings: %r, not %r" % (name, book_settings(after), book_settings(before)))
    # The old columns as they were, the new one as in the plain workbook.
    old_first, first = before.worksheets[0], after.worksheets[0]
    expected = [[old_first.cell(r, c).value for c in range(1, 4)] + [plain_table[r - 1][3]] for r in range(1, 4)]
    table = [[first.cell(r, c).value for c in range(1, 5)] for r in range(1, 4)]
    check(table == expected, "%s: the table %r, not %r" % (name, table, expected))
    for index, old in enumerate(before.worksheets):
        new = after[old.title]
        check(sheet_settings(old) == sheet_settings(new),
              "%s, sheet %s: %r, not %r" % (name, old.title, sheet_settings(new), sheet_settings(old)))
        big = old.max_row > 1000
        for row in old.iter_rows():
            for cell in row:
                if index == 0 and (cell.row, cell.column) in TABLE_CELLS:
                    continue
                other = new.cell(cell.row, cell.column)
                same = cell.value == other.value and (big or styles_of(cell) == styles_of(other))
                if not same:
                    check(False, "%s, sheet %s, cell %s: %r, not %r" % (name, old.title, cell.coordinate,
                                                                       other.value, cell.value))
                    return
    old_entries, new_entries = stored_entries(before_path), stored_entries(after_path)
    check([n for n, _ in old_entries] == [n for n, _ in new_entries],
          "%s: the entries %r, not %r" % (name, [n for n, _ in new_entries], [n for n, _ in old_entries]))
    changed = sorted(n for (n, a), (_, b) in zip(old_entries, new_entries) if a != b and n not in WRITTEN)
    check(not changed, "%s: entries changed: %r" % (name, changed))


def main():
    mvp5dos = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        setup(work)
        cases = []  # (name, path of the workbook before)
        for what, touch in openpyxl_touches().items():
            path = os.path.join(work, "openpyxl %s.xlsx" % what)
            openpyxl_workbook(path, touch)
            cases.append(("openpyxl, " + what, path))
        path = os.path.join(work, "xlsxwriter.xlsx")
        xlsxwriter_workbook(path)
        cases.append(("xlsxwriter, every touch", path))
        for fixture in sorted(os.listdir(FIXTURES)):
            cases.append(("LibreOffice, " + fixture, os.path.join(FIXTURES, fixture)))

        openpyxl_workbook(os.path.join(work, "plain.xlsx"), lambda s: None)
        path = os.path.join(work, "zip64 end.xlsx")
        repacked(os.path.join(work, "plain.xlsx"), path, zip64_end=True)
        cases.append(("zipfile, a 64-bit end record", path))
        for name, reason in refused_packages(os.path.join(work, "plain.xlsx"), work):
            refused(mvp5dos, work, name, reason)
        extend(mvp5dos, work, "plain.xlsx")
        first = openpyxl.load_workbook(os.path.join(work, "plain.xlsx")).worksheets[0]
        plain = [[first.cell(r, c).value for c in range(1, 5)] for r in range(1, 4)]
        check(plain[0] == ["stats", "code", "1", "1"] and plain[1][2] == 86 and isinstance(plain[1][3], (int, float)),
              "the plain table: %r" % (plain,))
        for number, (name, path) in enumerate(cases):
            table = "case%d.xlsx" % number
            shutil.copyfile(path, os.path.join(work, table))
            if extend(mvp5dos, work, table):
                compare(name, path, os.path.join(work, table), plain)
    print("%d failures" % len(FAILURES) if FAILURES else "all checks passed")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
