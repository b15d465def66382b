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
byte for byte as it was (its stored, compressed bytes), but for another
sheet whose formulas read a cell the extension changed (directly or
through other formulas): it differs only in their stored values, which
are gone; every formula that reads nothing that changed keeps its stored
value, on the table's sheet too.

More workbooks hold what an analyst leaves between two commands: a total
or a number typed under the table, codes kept as numbers, a form control
or an embedded object anchored beside the table, an extension with
formulas of its own, a summary sheet over the table (saved by
LibreOffice, beside this script); each is extended the same way. And
what a spreadsheet program would refuse is refused, with its reason, the
workbook byte for byte as it was: a formula without its stored value in
the table, a protected sheet, an array formula where the table grows, a
table that must grow into the analyst's row, a total labelled in the first
column right under the table (the row and the cell named).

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
import re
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
    # The same features with numbers for codes, and with a third feature C.
    with open(os.path.join(work, "codes.bna"), "w", newline="") as f:
        f.write('"A","1",5\r\n1.2,-0.7\r\n3.2,-0.7\r\n3.2,-2.7\r\n1.2,-2.7\r\n1.2,-0.7\r\n"B","2",1,8,-5\r\n')
    with open(os.path.join(work, "three.bna"), "w", newline="") as f:
        f.write('"A","x",5\r\n1.2,-0.7\r\n3.2,-0.7\r\n3.2,-2.7\r\n1.2,-2.7\r\n1.2,-0.7\r\n"B","y",1,8,-5\r\n'
                '"C","z",1,2,-7\r\n')


def run(mvp5dos, work, name, bna="m.bna"):
    """The command's ERROR line ("" for none)."""
    with open(os.path.join(work, "run.cmd"), "w", newline="") as f:
        f.write('P T X, "one.lst, %s, %s, 1"\r\n' % (bna, name))
    r = subprocess.run([mvp5dos, "run.cmd"], cwd=work, capture_output=True, text=True)
    if "ERROR" not in r.stdout:
        return "" if r.returncode == 0 else "exit code %d" % r.returncode
    return r.stdout[r.stdout.index("ERROR"):].splitlines()[0]


def extend(mvp5dos, work, name, bna="m.bna"):
    error = run(mvp5dos, work, name, bna)
    check(not error, "%s is extended: %s" % (name, error))
    return not error


def refused(mvp5dos, work, what, path, reason, bna="m.bna"):
    """The workbook refused with the reason, byte for byte as it was."""
    table = os.path.join(work, "refused.xlsx")
    shutil.copyfile(path, table)
    error = run(mvp5dos, work, "refused.xlsx", bna)
    check(reason in error, "%s: refused with %r, not %r" % (what, reason, error))
    with open(path, "rb") as a, open(table, "rb") as b:
        check(a.read() == b.read(), "%s: the refused workbook changed" % what)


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


def with_sheet_xml(path, change):
    """The workbook with its first sheet's XML changed by `change`."""
    sheet = "xl/worksheets/sheet1.xml"
    with zipfile.ZipFile(path) as source:
        entries = [(info, source.read(info.filename)) for info in source.infolist()]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as out:
        for info, data in entries:
            out.writestr(info, change(data.decode()).encode() if info.filename == sheet else data)


ANCHOR = ('<anchor moveWithCells="1"><from><xdr:col>7</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row>'
          '<xdr:rowOff>0</xdr:rowOff></from><to><xdr:col>9</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>3</xdr:row>'
          '<xdr:rowOff>0</xdr:rowOff></to></anchor>')
COMPATIBILITY = 'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"'
DRAWING = 'xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"'
# What a spreadsheet program stores after a sheet's data for a check box,
# for an embedded object, and for a conditional format of its own kind.
AFTER_DATA = {
    "a form control": '<mc:AlternateContent %s %s><mc:Choice Requires="x14"><controls><mc:AlternateContent>'
                      '<mc:Choice Requires="x14"><control shapeId="1025" name="Check Box 1"><controlPr defaultSize="0" '
                      'autoFill="0" autoLine="0" autoPict="0">%s</controlPr></control></mc:Choice>'
                      '</mc:AlternateContent></controls></mc:Choice></mc:AlternateContent>'
                      % (COMPATIBILITY, DRAWING, ANCHOR),
    "an embedded object": '<oleObjects><mc:AlternateContent %s %s><mc:Choice Requires="x14"><oleObject '
                          'progId="Package" shapeId="1026"><objectPr defaultSize="0">%s</objectPr></oleObject>'
                          '</mc:Choice></mc:AlternateContent></oleObjects>' % (COMPATIBILITY, DRAWING, ANCHOR),
    "an extension with formulas of its own":
        '<extLst><ext xmlns:x14="http://schemas.microsoft.com/office/spreadsheetml/2009/9/main" '
        'uri="{78C0D931-6437-407d-A8EE-F0AAD7539E65}"><x14:conditionalFormattings><x14:conditionalFormatting '
        'xmlns:xm="http://schemas.microsoft.com/office/excel/2006/main"><x14:cfRule type="cellIs" priority="1" '
        'operator="greaterThan" id="{00000000-0000-0000-0000-000000000001}"><xm:f>100</xm:f><x14:dxf/></x14:cfRule>'
        '<xm:sqref>C2:D9</xm:sqref></x14:conditionalFormatting></x14:conditionalFormattings></ext></extLst>',
}


def after_data(path, what):
    """The openpyxl workbook with what a spreadsheet program keeps after the sheet's data."""
    openpyxl_workbook(path, lambda s: None)
    with_sheet_xml(path, lambda xml: xml.replace("</sheetData>", "</sheetData>" + AFTER_DATA[what], 1))


def analysts_workbooks(work):
    """Name, path and map of each workbook as an analyst leaves it between two commands."""
    def under(s):
        s["C4"] = 39

    def codes(s):
        s["B2"], s["B3"] = 1, 2
        s["H7"] = "=SUM(B2:B3)"

    cases = []
    for what, touch, bna in (("a number under the table", under, "m.bna"),
                             ("codes kept as numbers", codes, "codes.bna")):
        path = os.path.join(work, "analyst %s.xlsx" % what)
        openpyxl_workbook(path, touch)
        cases.append(("openpyxl, " + what, path, bna))
    for what in AFTER_DATA:
        path = os.path.join(work, "analyst %s.xlsx" % what)
        after_data(path, what)
        cases.append(("openpyxl, " + what, path, "m.bna"))
    return cases


def refusals(work):
    """Name, path, the reason given and the map of each workbook a spreadsheet program would not let the table change."""
    def uncalculated(s):
        s["C2"] = "=80+6"

    def protected(s):
        s.protection.sheet = True
        s.protection.password = "crop"

    def array(s):
        s["D2"] = "=C2:C3*2"
        s.formula_attributes["D2"] = {"t": "array", "ref": "D2:D3"}

    def total(s):
        s.delete_rows(3)
        s["C3"] = "=SUM(C2:C2)"

    def label(s):
        s["A4"], s["C4"] = "Total", 194

    cases = []
    for what, touch, reason in (
            ("a formula without its value in the table", uncalculated,
             'Cell C2 of sheet "Data" holds the formula 80+6 without its value'),
            ("a protected sheet", protected,
             'its sheet "Data" is protected, and the table would change its locked cell D1'),
            ("an array formula where the table grows", array,
             "the table would change cell D2, part of the array formula C2:C3*2 of cells D2:D3"),
            ("a total where the table must grow", total,
             "row 3 holds C3 = SUM(C2:C2) under the table; move it down to let the table grow"),
            ("a total labelled right under the table", label,
             'Error reading in existing stats file: row 4 holds A4 = "Total", which is no feature of the map '
             "(the map's 2 features take rows 2 to 3); move it down, leaving a row empty under the table")):
        path = os.path.join(work, "refused %s.xlsx" % what)
        openpyxl_workbook(path, touch)
        cases.append((what, path, reason, "m.bna"))
    return cases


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
    """What, path, reason and map of each package refused, made from the
    plain workbook."""
    short = os.path.join(work, "short.xlsx")
    repacked(plain, short)
    with open(short, "r+b") as f:
        data = f.read()
        end = data.rfind(b"PK\x05\x06")
        count = struct.unpack("<H", data[end + 10:end + 12])[0]
        f.seek(end + 8)
        f.write(struct.pack("<HH", count - 1, count - 1))
    check(len(zipfile.ZipFile(short).infolist()) == count, "zipfile reads every entry of short.xlsx")
    twice = os.path.join(work, "twice.xlsx")
    with zipfile.ZipFile(plain) as old, zipfile.ZipFile(twice, "w") as new:
        for info in old.infolist():
            new.writestr(info, old.read(info.filename))
        new.writestr("xl/media/a.bin", b"first")
        new.writestr("xl/media/A.bin", b"SECOND")
    return [
        ("an end record one entry short", short,
         "its zip directory holds more entries than the %d its end record counts" % (count - 1), "m.bna"),
        ("two entries of one name", twice, "its entries xl/media/a.bin and xl/media/A.bin name one part", "m.bna"),
    ]


# The lock files a spreadsheet program keeps beside a workbook it has open
# (refused() works on refused.xlsx), and how the reason names who holds it.
LOCKS = [(".~lock.refused.xlsx#", b",ann,pc7,01.05.2026 10:00,file:///home/ann/.config/office;", "names ann on pc7"),
         ("~$refused.xlsx", b"\x03Ann" + b" " * 50, "names Ann")]


def open_elsewhere(mvp5dos, work, plain):
    """The workbook with each kind of lock file beside it is refused."""
    for lock, content, holder in LOCKS:
        with open(os.path.join(work, lock), "wb") as f:
            f.write(content)
        refused(mvp5dos, work, "a lock file " + lock, plain,
                "it is open in a spreadsheet program (its lock file %s %s)" % (lock, holder))
        os.remove(os.path.join(work, lock))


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


# A reference of a formula: an optional sheet (quoted or not), a cell, and
# the other corner of a range. What these workbooks' formulas hold.
REFERENCE = re.compile(r"(?:(?:'((?:[^']|'')+)'|([A-Za-z_][\w.]*))!)?\$?([A-Z]{1,3})\$?(\d+)(?::\$?([A-Z]{1,3})\$?(\d+))?")


def column_number(letters):
    number = 0
    for letter in letters:
        number = number * 26 + ord(letter) - ord("A") + 1
    return number


def areas_read(formula, own, names):
    """The (sheet, rows, columns) a formula reads, its defined names followed once."""
    formula = re.sub(r'"[^"]*"', "", formula)
    for name, text in names.items():
        if re.search(r"\b%s\b" % re.escape(name), formula, re.I):
            formula += "," + text
    for m in REFERENCE.finditer(formula):
        sheet = m.group(1).replace("''", "'") if m.group(1) else (m.group(2) or own)
        c1, r1 = column_number(m.group(3)), int(m.group(4))
        c2, r2 = (column_number(m.group(5)), int(m.group(6))) if m.group(5) else (c1, r1)
        yield sheet.upper(), range(min(r1, r2), max(r1, r2) + 1), range(min(c1, c2), max(c1, c2) + 1)


def stale_cells(before_path, after_path):
    """The formula cells, per sheet title, that read a cell the extension changed, through other formulas too."""
    before, after = openpyxl.load_workbook(before_path), openpyxl.load_workbook(after_path)
    first = before.worksheets[0]
    rows = max(first.max_row, after.worksheets[0].max_row)
    columns = max(first.max_column, after.worksheets[0].max_column)
    changed = {(first.title.upper(), r, c) for r in range(1, rows + 1) for c in range(1, columns + 1)
               if first.cell(r, c).value != after.worksheets[0].cell(r, c).value}
    names = {d.name: d.attr_text for d in before.defined_names.definedName}
    formulas = {(sheet.title.upper(), cell.row, cell.column): list(areas_read(cell.value[1:], sheet.title, names))
                for sheet in before.worksheets for row in sheet.iter_rows() for cell in row
                if isinstance(cell.value, str) and cell.value.startswith("=")}
    stale = set()
    grew = True
    while grew:
        grew = False
        for cell, areas in formulas.items():
            if cell in stale or cell in changed:
                continue
            if any((s, r, c) in changed for s, rows, cols in areas for r in rows for c in cols):
                stale.add(cell)
                changed.add(cell)
                grew = True
    return {title: {openpyxl.utils.get_column_letter(c) + str(r) for s, r, c in stale if s == title.upper()}
            for title in before.sheetnames}


def values_dropped(old, new, stale):
    """Whether a worksheet part's XML `new` is `old` without the stored values of the `stale` cells' formulas."""
    def drop(cell):
        reference = re.match(r'<c [^>]*?r="([A-Z]+[0-9]+)"', cell.group(0))
        if not reference or reference.group(1) not in stale:
            return cell.group(0)
        return re.sub(r"<v>.*?</v>", "", cell.group(0), flags=re.S)
    return re.sub(r"<c [^>]*?(?:/>|>.*?</c>)", drop, old, flags=re.S) == new


def stored_values_kept(name, before_path, after_path, stale):
    """The stored values outside the table: gone where a formula reads a change, else as they were."""
    before = openpyxl.load_workbook(before_path, data_only=True)
    after = openpyxl.load_workbook(after_path, data_only=True)
    for index, old in enumerate(before.worksheets):
        new = after[old.title]
        for row in old.iter_rows():
            for cell in row:
                if index == 0 and (cell.row, cell.column) in TABLE_CELLS:
                    continue
                wanted = None if cell.coordinate in stale[old.title] else cell.value
                got = new.cell(cell.row, cell.column).value
                check(got == wanted, "%s, sheet %s, cell %s: stored %r, not %r" % (name, old.title, cell.coordinate,
                                                                                got, wanted))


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
    stale = stale_cells(before_path, after_path)
    # The parts of the sheets, sheetN.xml for the Nth sheet, as these writers name them.
    titles = {"xl/worksheets/sheet%d.xml" % (i + 1): title for i, title in enumerate(before.sheetnames)}
    with zipfile.ZipFile(before_path) as old_book, zipfile.ZipFile(after_path) as new_book:
        dropped = [n for n in changed if n in titles and values_dropped(
            old_book.read(n).decode(), new_book.read(n).decode(), stale[titles[n]])]
    check(len(changed) == len(dropped), "%s: entries changed: %r" % (name, sorted(set(changed) - set(dropped))))
    stored_values_kept(name, before_path, after_path, stale)


def a_control_on_an_empty_sheet(mvp5dos, work):
    """A sheet without cells and a check box: the new table goes into the sheet's data, the anchor stays."""
    path = os.path.join(work, "control.xlsx")
    book = openpyxl.Workbook()
    book.active.title = "Data"
    book.save(path)
    with_sheet_xml(path, lambda xml: re.sub(r"<sheetData/>|<sheetData>.*</sheetData>", "<sheetData/>",
                                            xml).replace("</worksheet>", AFTER_DATA["a form control"] + "</worksheet>"))
    if not extend(mvp5dos, work, "control.xlsx"):
        return
    sheet = openpyxl.load_workbook(path).worksheets[0]
    rows = [list(r) for r in sheet.iter_rows(values_only=True)]
    check(rows == [["stats", "code", "1"], ["A", "x", 16], ["B", "y", 23]], "a control on an empty sheet: %r" % rows)
    with zipfile.ZipFile(path) as z:
        check(AFTER_DATA["a form control"] in z.read("xl/worksheets/sheet1.xml").decode(),
              "a control on an empty sheet: the anchor changed")


def main():
    mvp5dos = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        setup(work)
        cases = []  # (name, path of the workbook before, map)
        for what, touch in openpyxl_touches().items():
            path = os.path.join(work, "openpyxl %s.xlsx" % what)
            openpyxl_workbook(path, touch)
            cases.append(("openpyxl, " + what, path, "m.bna"))
        path = os.path.join(work, "xlsxwriter.xlsx")
        xlsxwriter_workbook(path)
        cases.append(("xlsxwriter, every touch", path, "m.bna"))
        for fixture in sorted(f for f in os.listdir(FIXTURES) if f.endswith(".xlsx")):
            cases.append(("LibreOffice, " + fixture, os.path.join(FIXTURES, fixture), "m.bna"))
        cases += analysts_workbooks(work)

        openpyxl_workbook(os.path.join(work, "plain.xlsx"), lambda s: None)
        path = os.path.join(work, "zip64 end.xlsx")
        repacked(os.path.join(work, "plain.xlsx"), path, zip64_end=True)
        cases.append(("zipfile, a 64-bit end record", path, "m.bna"))
        packages = refused_packages(os.path.join(work, "plain.xlsx"), work)
        open_elsewhere(mvp5dos, work, os.path.join(work, "plain.xlsx"))
        extend(mvp5dos, work, "plain.xlsx")
        first = openpyxl.load_workbook(os.path.join(work, "plain.xlsx")).worksheets[0]
        plain = [[first.cell(r, c).value for c in range(1, 5)] for r in range(1, 4)]
        check(plain[0] == ["stats", "code", "1", "1"] and plain[1][2] == 86 and isinstance(plain[1][3], (int, float)),
              "the plain table: %r" % (plain,))
        for number, (name, path, bna) in enumerate(cases):
            table = "case%d.xlsx" % number
            shutil.copyfile(path, os.path.join(work, table))
            if extend(mvp5dos, work, table, bna):
                compare(name, path, os.path.join(work, table), plain)
        a_control_on_an_empty_sheet(mvp5dos, work)
        for what, path, reason, bna in refusals(work) + packages:
            refused(mvp5dos, work, what, path, reason, bna)
    print("%d failures" % len(FAILURES) if FAILURES else "all checks passed")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
