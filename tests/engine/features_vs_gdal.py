#!/usr/bin/env python3
"""Feature statistics and map burning by the console program against GDAL,
numpy and openpyxl.

Statistics: a 4-image series on a geographic grid, a shapefile of zones
written by OGR (rectangles, a polygon with a hole and an island in it and
a second part, zones partly and wholly outside the image) and one of
points. The expected masks come from gdal.RasterizeLayer on the grid where
the engine's pixels lie (pixel row r, column c has its centre at the real
row r - 0.5 and column c); zone edges lie a fraction of a pixel beside
their pixels, so that GDAL's pixel-centre rule and the engine's vertex
rounding give the same pixels. A point's 3 x 3 window is the square around
the pixel GDAL burns for it. A zone that reaches outside the image has no
pixels at all, by the engine's rule. Every statistic of the seven commands,
with the default thresholds, with thresholds and a share of 60 %, and with
a share of 0, is computed with numpy over those masks and written as the
text table must be; the engine's tables must be equal byte for byte. A
table extended by a second command equals the table of one command.

Workbooks: a table named .xls is written as the .xlsx beside it and read by
openpyxl, extended and read again; a workbook written by openpyxl (numbers
as names, another sheet, a note beside the table) is extended and keeps
what it held, a cell's own number format, the title, the sheet's zoom,
booleans, the active tab and the print margins included; so is a workbook of a map whose middle feature has no first
name (its row has no name cell), and workbooks that hold formulas, charts,
fonts, widths, merges and other settings. Workbooks whose sheet declares
a document type, or that unpack to millions of cells, are refused and
left as they were. A map and a list in Latin-1 give a workbook and a text
table with their names and labels in UTF-8, extended again from the same
map.

Burning: a shapefile of 300 tiles (records 255 and later burn 255) and a
BNA map of polygons and points with names as classes are burnt into images
and must equal gdal_rasterize -a into rasters of the same grid.

Usage: features_vs_gdal.py PATH_TO_mvp5dos
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
import openpyxl
import openpyxl.chart
import openpyxl.styles
import resource
from osgeo import gdal, ogr, osr

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orb_image import header  # noqa: E402

gdal.UseExceptions()
ogr.UseExceptions()
FAILURES = []

H, W = 60, 80
LATC, LONC, XC, YC, D = -1.0, 36.0, 40.0, 30.0, 1 / 64
M, B, LOWER, UPPER, DECIMALS = 1 / 256, -0.3203125, 2, 250, 3
MISSING = -9999
# The statistics' letters and the short names of their commands.
COMMANDS = {"X": "P T X", "M": "P T M", "A": "P T A", "I": "P T I", "D": "P T S", "T": "P T R", "N": "P T C"}
LETTERS = "".join(COMMANDS)


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL:", what)


def lonlat(row, col):
    """The map point of a real row and column of the grid."""
    return LONC + (col - XC) * D, LATC + (YC - row) * D


GEOTRANSFORM = (LONC + (-0.5 - XC) * D, D, 0, LATC + (YC + 1) * D, 0, -D)


def ring(rows, cols):
    r0, r1 = rows
    c0, c1 = cols
    g = ogr.Geometry(ogr.wkbLinearRing)
    for r, c in ((r0, c0), (r0, c1), (r1, c1), (r1, c0), (r0, c0)):
        g.AddPoint_2D(*lonlat(r, c))
    return g


def zone_ring(r0, r1, c0, c1):
    """A ring around the pixels of rows r0..r1 and columns c0..c1."""
    return ring((r0 - 0.8, r1 - 0.2), (c0 - 0.3, c1 + 0.3))


def hole_ring(r0, r1, c0, c1):
    """A hole bounded by the pixels of columns c0 and c1: it leaves out
    rows r0..r1 of the columns between them."""
    return ring((r0 - 0.8, r1 - 0.2), (c0 + 0.3, c1 - 0.3))


def polygon(*rings):
    g = ogr.Geometry(ogr.wkbPolygon)
    for r in rings:
        g.AddGeometry(r)
    return g


def multipolygon(*polygons):
    g = ogr.Geometry(ogr.wkbMultiPolygon)
    for p in polygons:
        g.AddGeometry(p)
    return g


def point(r, c):
    """A point whose pixel is row r, column c by both rules."""
    g = ogr.Geometry(ogr.wkbPoint)
    g.AddPoint_2D(*lonlat(r - 0.3, c + 0.1))
    return g


# Zones in record order, with whether the engine masks them (a zone
# reaching outside the image has no pixels).
ZONES = [
    (polygon(zone_ring(2, 10, 3, 20)), True),
    (multipolygon(polygon(zone_ring(13, 40, 2, 40), hole_ring(18, 34, 8, 34)), polygon(zone_ring(22, 28, 14, 25)),
                  polygon(zone_ring(44, 50, 2, 12))), True),
    (polygon(zone_ring(-3, 5, 70, 85)), False),
    (polygon(zone_ring(10, 20, 90, 100)), False),
    (polygon(zone_ring(45, 57, 50, 75)), True),
    (polygon(zone_ring(2, 8, 45, 60)), True),
    (polygon(zone_ring(12, 30, 45, 75)), True),
    (polygon(zone_ring(33, 34, 60, 61)), True),
]
POINTS = [(5, 30), (20, 42), (55, 40), (0, 10), (59, 79), (30, 78)]
SHARE_ZONE = 4  # record 5 has many invalid pixels
SMALL_ZONE = 7  # record 8, four pixels


def srs():
    s = osr.SpatialReference()
    s.ImportFromEPSG(4326)
    s.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    return s


def write_layer(path, geometry_type, geometries, burns=None):
    """A shapefile (or GeoJSON file) of the geometries in order, with their
    record position and the class to burn as fields."""
    driver = ogr.GetDriverByName("GeoJSON" if path.endswith(".geojson") else "ESRI Shapefile")
    if os.path.exists(path):
        driver.DeleteDataSource(path)
    ds = driver.CreateDataSource(path)
    layer = ds.CreateLayer("layer", srs(), geometry_type)
    layer.CreateField(ogr.FieldDefn("pos", ogr.OFTInteger))
    layer.CreateField(ogr.FieldDefn("burn", ogr.OFTInteger))
    for i, g in enumerate(geometries):
        f = ogr.Feature(layer.GetLayerDefn())
        f.SetField("pos", i + 1)
        f.SetField("burn", burns[i] if burns else min(i + 1, 255))
        f.SetGeometry(g)
        layer.CreateFeature(f)
    ds = None


def labels_by_gdal(path):
    """The record position of the feature over each pixel (0: none)."""
    raster = gdal.GetDriverByName("MEM").Create("", W, H, 1, gdal.GDT_Int32)
    raster.SetGeoTransform(GEOTRANSFORM)
    raster.SetProjection(srs().ExportToWkt())
    ds = ogr.Open(path)
    gdal.RasterizeLayer(raster, [1], ds.GetLayer(0), options=["ATTRIBUTE=pos"])
    return raster.GetRasterBand(1).ReadAsArray()


def zone_masks(work):
    labels = labels_by_gdal(os.path.join(work, "zones.shp"))
    masks = []
    for i, (_, inside) in enumerate(ZONES):
        m = labels == i + 1
        masks.append(m if inside else np.zeros_like(m))
    check(masks[1].sum() == (28 * 39 - 17 * 25 + 7 * 12 + 7 * 11), "the zone with a hole, an island and a second part")
    return masks


def point_masks(work):
    labels = labels_by_gdal(os.path.join(work, "points.shp"))
    masks = []
    for i in range(len(POINTS)):
        rows, cols = np.nonzero(labels == i + 1)
        m = np.zeros((H, W), bool)
        if len(rows) == 1 and 1 <= rows[0] <= H - 2 and 1 <= cols[0] <= W - 2:
            m[rows[0] - 1:rows[0] + 2, cols[0] - 1:cols[0] + 2] = True
        check(len(rows) == 1 and (rows[0], cols[0]) == POINTS[i], "GDAL burns point %d on its pixel" % (i + 1))
        masks.append(m)
    return masks


def images(work):
    rng = np.random.default_rng(5)
    series = []
    for n in range(4):
        pixels = rng.integers(2, 251, size=(H, W))
        invalid = rng.random((H, W)) < 0.15
        pixels[invalid] = rng.choice([0, 1, 251, 252, 255], size=invalid.sum())
        share = np.zeros((H, W), bool)
        share[45:58, 50:76] = rng.random((13, 26)) < 0.40 + 0.1 * n
        pixels[share] = 0
        pixels[33:35, 60:62] = [[20, 30], [0, 0]] if n % 2 == 0 else [[40, 0], [0, 0]]
        pixels = pixels.astype(np.uint8)
        name = "s%d.img" % (n + 1)
        with open(os.path.join(work, name), "wb") as f:
            f.write(header(3, H, W, LATC, LONC, XC, YC, D, D, lower=LOWER, upper=UPPER, m=M, b=B,
                           decimals=DECIMALS) + pixels.tobytes())
        series.append(pixels)
    return series


def value(k):
    return M * k + B if LOWER <= k <= UPPER else MISSING


def statistic(letter, classes, lower, upper, share):
    total = classes.size
    valid = classes[(classes >= lower) & (classes <= upper)].astype(np.int64)
    if letter == "N":
        return float(valid.size)
    if total == 0 or valid.size == 0 or (share and valid.size * 100.0 / total < share):
        return MISSING
    if letter == "X":
        return value(valid.max())
    if letter == "M":
        return value(valid.min())
    if letter == "T":
        return value(valid.max()) - value(valid.min())
    if letter == "A":
        return value(round(valid.sum() / valid.size))
    if letter == "I":
        return value(np.sort(valid)[(valid.size + 1) // 2 - 1])
    if valid.size <= 1:
        return MISSING
    return float(np.std(np.array([value(k) for k in valid]), ddof=1))


def text_value(v, decimals):
    if v == MISSING:
        return "-9999"
    return "%*.*f" % (5 if decimals <= 2 else 10, decimals, v)


def table_text(labels, names, columns, decimals):
    lines = [", ".join('"%s"' % t for t in labels)]
    for i, name in enumerate(names):
        lines.append('"%s", "", ' % name + ", ".join(text_value(c[i], decimals) for c in columns))
    return "".join(line + "\r\n" for line in lines)


def expected_columns(letter, masks, series, lower, upper, share):
    return [[statistic(letter, img[m], lower, upper, share) for m in masks] for img in series]


def run(mvp5dos, work, lines):
    with open(os.path.join(work, "run.cmd"), "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in lines))
    r = subprocess.run([mvp5dos, "run.cmd"], cwd=work, capture_output=True, text=True)
    check(r.returncode == 0 and "ERROR" not in r.stdout, "commands succeed: %s" % r.stdout[-400:])


def read(work, name):
    with open(os.path.join(work, name), newline="") as f:
        return f.read()


def check_statistics(mvp5dos, work, series):
    zones, points = zone_masks(work), point_masks(work)
    runs = [("default", None, (LOWER, UPPER, 50)), ("thresholds", "10, 240, 60", (10, 240, 60)),
            ("share 0", "0, 0, 0", (LOWER, UPPER, 0))]
    maps = [("zones.shp", zones, "1"), ("points.shp", points, "3")]
    labels = ["stats", "code", "1", "2", "3", "4"]
    for run_name, thresholds, (lower, upper, share) in runs:
        lines = ["P T, \"%s\"" % thresholds] if thresholds else []
        for map_name, _, window in maps:
            for letter in LETTERS:
                lines.append('%s, "list.txt, %s, %s_%s_%s.txt, %s"'
                             % (COMMANDS[letter], map_name, run_name[0], map_name[0], letter, window))
        run(mvp5dos, work, lines)
        for map_name, masks, _ in maps:
            names = [str(i + 1) for i in range(len(masks))]
            for letter in LETTERS:
                decimals = 0 if letter == "N" else DECIMALS
                columns = expected_columns(letter, masks, series, lower, upper, share)
                ours = read(work, "%s_%s_%s.txt" % (run_name[0], map_name[0], letter))
                check(ours == table_text(labels, names, columns, decimals),
                      "%s of %s with %s: %r" % (letter, map_name, run_name, ours[:300]))
    # The share at work: the small zone has a value with the share 0 only,
    # the zone of many invalid pixels loses some images to the share.
    small = read(work, "s_z_A.txt").splitlines()[SMALL_ZONE + 1]
    check("-9999" not in small, "a share of 0 takes one valid pixel")
    check("-9999" in read(work, "d_z_A.txt").splitlines()[SHARE_ZONE + 1], "the share leaves a zone out")

    # A table extended by a second command.
    with open(os.path.join(work, "first.txt"), "w") as f:
        f.write("s1.img\ns2.img\n")
    with open(os.path.join(work, "second.txt"), "w") as f:
        f.write("label,file\n3,s3.img\n4,s4.img\n")
    run(mvp5dos, work, ['P T I, "first.txt, zones.shp, ext.txt, 1"', 'P T I, "second.txt, zones.shp, ext.txt, 1"'])
    check(read(work, "ext.txt") == read(work, "d_z_I.txt"), "an extended table equals one table of four images")


def check_workbooks(mvp5dos, work, series):
    zones = zone_masks(work)
    average = expected_columns("A", zones, series, LOWER, UPPER, 50)
    maximum = expected_columns("X", zones, series, LOWER, UPPER, 50)
    run(mvp5dos, work, ['P T A, "first.txt, zones.shp, book.xls, 1"'])
    check(not os.path.exists(os.path.join(work, "book.xls")), "no .xls is written")
    sheet = openpyxl.load_workbook(os.path.join(work, "book.xlsx")).worksheets[0]
    rows = list(sheet.iter_rows(values_only=True))
    check(list(rows[0]) == ["stats", "code", "1", "2"], "workbook labels: %r" % (rows[0],))

    def cells_match(rows, columns, first_column):
        for i, row in enumerate(rows[1:]):
            # A name that reads as a number is stored as one, as a spreadsheet program stores it.
            check(row[0] == i + 1 and row[1] in (None, ""), "workbook names of row %d: %r" % (i + 2, row[:2]))
            for j, column in enumerate(columns):
                expected = round(column[i], DECIMALS) if column[i] != MISSING else MISSING
                check(abs(row[first_column + j] - expected) < 1e-9,
                      "workbook value row %d column %d: %r, not %r" % (i + 2, first_column + j + 1,
                                                                      row[first_column + j], expected))

    cells_match(rows, average[:2], 2)
    check(sheet.cell(2, 3).number_format == "0.000", "values shown with 3 decimals")
    check(sheet.cell(4, 3).value == MISSING and sheet.cell(4, 3).number_format == "0", "a missing value is -9999")

    run(mvp5dos, work, ['P T X, "second.txt, zones.shp, book.xlsx, 1"'])
    rows = list(openpyxl.load_workbook(os.path.join(work, "book.xlsx")).worksheets[0].iter_rows(values_only=True))
    check(list(rows[0]) == ["stats", "code", "1", "2", "3", "4"], "extended workbook labels: %r" % (rows[0],))
    cells_match(rows, average[:2] + maximum[2:], 2)

    # A workbook of another writer: its names are numbers, it has a second
    # sheet and a note beside the table.
    book = openpyxl.Workbook()
    data = book.active
    data.title = "Data"
    data.append(["zone", "name", "old"])
    for i in range(len(ZONES)):
        data.append([i + 1, "z%d" % (i + 1), 0.5 * i])
    data["J40"] = "a note"
    book.create_sheet("Notes")["A1"] = "kept"
    book.save(os.path.join(work, "other.xlsx"))
    run(mvp5dos, work, ['P T C, "list.txt, zones.shp, other.xlsx, 1"'])
    book = openpyxl.load_workbook(os.path.join(work, "other.xlsx"))
    rows = list(book["Data"].iter_rows(min_row=1, max_row=len(ZONES) + 1, max_col=7, values_only=True))
    check(list(rows[0]) == ["zone", "name", "old", "1", "2", "3", "4"], "other writer's labels: %r" % (rows[0],))
    counts = expected_columns("N", zones, series, LOWER, UPPER, 50)
    for i, row in enumerate(rows[1:]):
        # The old column is written again in the format of the new ones
        # (no decimals for counts), the second names are the map's.
        check(row[1] in (None, "") and row[2] == round(0.5 * i), "old cells of row %d: %r" % (i + 2, row))
        check(list(row[3:]) == [c[i] for c in counts], "counts of row %d: %r" % (i + 2, row))
    check(book["Data"]["J40"].value == "a note", "a note beside the table is kept")
    check(book["Notes"]["A1"].value == "kept", "the other sheet is kept")
    check_kept_formats(mvp5dos, work)
    check_unnamed_feature_workbook(mvp5dos, work, series)
    check_dressed_workbooks(mvp5dos, work)
    check_refused_workbooks(mvp5dos, work)
    check_sparse_workbook(mvp5dos, work)


def check_kept_formats(mvp5dos, work):
    """A cell the table writes over keeps its own number format (cells of
    the general format get the table's); the title, the zoom, booleans
    beside the table, the active tab and the print margins stay, also
    through a second extension."""
    book = openpyxl.Workbook()
    data = book.active
    data.append(["zone", "name", "old"])
    for i in range(len(ZONES)):
        data.append([i + 1, "z%d" % (i + 1), 0.5 * i])
    data["C2"].number_format = "0.000"
    data.sheet_view.zoomScale = 150
    data["P2"], data["Q2"] = True, False
    data.page_margins.left, data.page_margins.header = 1.25, 0.4
    book.create_sheet("Notes")["A1"] = True
    book.active = 1
    book.properties.title = "My report"
    book.save(os.path.join(work, "formats.xlsx"))
    run(mvp5dos, work, ['P T C, "list.txt, zones.shp, formats.xlsx, 1"'])
    book = openpyxl.load_workbook(os.path.join(work, "formats.xlsx"))
    data = book.worksheets[0]
    check(data["P2"].value is True and data["Q2"].value is False and book["Notes"]["A1"].value is True,
          "booleans stay booleans: %r, %r, %r" % (data["P2"].value, data["Q2"].value, book["Notes"]["A1"].value))
    check(book.active.title == "Notes", "the active tab is kept: %r" % book.active.title)
    margins = data.page_margins
    check((margins.left, margins.right, margins.top, margins.bottom, margins.header, margins.footer)
          == (1.25, 0.75, 1, 1, 0.4, 0.5), "the print margins are kept: %r" % margins)
    run(mvp5dos, work, ['P T C, "list.txt, zones.shp, formats.xlsx, 1"'])
    again = openpyxl.load_workbook(os.path.join(work, "formats.xlsx"))
    check(again.worksheets[0]["P2"].value is True and again.active.title == "Notes"
          and again.worksheets[0].page_margins.header == 0.4, "a second extension keeps them too")
    check(data["C2"].number_format == "0.000", "C2 keeps its format: %r" % data["C2"].number_format)
    check(data["C3"].number_format == "0" and data["D2"].number_format == "0",
          "cells without a format show the table's decimals: %r, %r" % (data["C3"].number_format,
                                                                         data["D2"].number_format))
    check(data["D1"].value == "1" and data.cell(2, 7).value is not None, "the counts are added")
    check(book.properties.title == "My report", "the title is kept: %r" % book.properties.title)
    check(data.sheet_view.zoomScale == 150, "the zoom is kept: %r" % data.sheet_view.zoomScale)


def refused(mvp5dos, work, name, expected, limit=None):
    """Runs a count into the workbook, which must be refused with the
    expected error and left byte for byte as it was."""
    path = os.path.join(work, name)
    with open(path, "rb") as f:
        before = f.read()
    with open(os.path.join(work, "run.cmd"), "w", newline="") as f:
        f.write('P T C, "list.txt, zones.shp, %s, 1"\r\n' % name)
    r = subprocess.run([mvp5dos, "run.cmd"], cwd=work, capture_output=True, text=True, preexec_fn=limit)
    check(r.returncode == 1 and "ERROR: " + expected in r.stdout, "%s is refused: %s" % (name, r.stdout[-400:]))
    with open(path, "rb") as f:
        check(f.read() == before, "the refused %s is left as it was" % name)


def check_refused_workbooks(mvp5dos, work):
    """A workbook whose sheet declares a document type (the first label an
    external entity), and a small workbook whose sheet unpacks to
    two million cells: both are refused at once, the second within 128 MB of
    address space."""
    import zipfile
    openpyxl_table(os.path.join(work, "plain.xlsx"), lambda s: None)
    with zipfile.ZipFile(os.path.join(work, "plain.xlsx")) as z:
        parts = {n: z.read(n) for n in z.namelist()}

    def rewrite(name, part, text):
        with zipfile.ZipFile(os.path.join(work, name), "w", zipfile.ZIP_DEFLATED) as z:
            for n, content in parts.items():
                z.writestr(n, text if n == part else content)

    sheet = parts["xl/worksheets/sheet1.xml"].decode()
    declared = '<!DOCTYPE x [<!ENTITY e SYSTEM "file:///etc/hostname">]>' + sheet.replace("<t>zone</t>", "<t>&e;</t>", 1)
    rewrite("doctype.xlsx", "xl/worksheets/sheet1.xml", declared)
    refused(mvp5dos, work, "doctype.xlsx", "Unable to read workbook doctype.xlsx: its part xl/worksheets/sheet1.xml "
            "declares a document type (<!DOCTYPE>), which the parts of a workbook may not hold")

    many = "<row>" + "<c><v>1</v></c>" * 1000 + "</row>"
    rewrite("bomb.xlsx", "xl/worksheets/sheet1.xml", sheet.replace("</sheetData>", many * 2000 + "</sheetData>"))

    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (128 << 20, 128 << 20))

    refused(mvp5dos, work, "bomb.xlsx", 'Unable to read workbook bomb.xlsx: in sheet "Sheet" it holds more than %d cells'
            % ((len(ZONES) + 1) * 256 + 65536), limit if not os.environ.get("VELDRA_SANITIZED") else None)


def check_unnamed_feature_workbook(mvp5dos, work, series):
    """A BNA map whose middle feature has no first name: its row has no
    name cell, and a second command keeps the values of every row."""
    picked = [(0, "a"), (4, ""), (5, "c")]
    bna = []
    for i, name in picked:
        points = ZONES[i][0].GetGeometryRef(0).GetPoints()
        bna.append('"%s","z%d",%d' % (name, i + 1, len(points)))
        bna += ["%.12f,%.12f" % p[:2] for p in points]
    with open(os.path.join(work, "unnamed.bna"), "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in bna))
    run(mvp5dos, work, ['P T A, "first.txt, unnamed.bna, unnamed.xlsx, 1"',
                        'P T A, "second.txt, unnamed.bna, unnamed.xlsx, 1"'])
    masks = zone_masks(work)
    average = expected_columns("A", [masks[i] for i, _ in picked], series, LOWER, UPPER, 50)
    rows = list(openpyxl.load_workbook(os.path.join(work, "unnamed.xlsx")).worksheets[0].iter_rows(values_only=True))
    check(len(rows) == len(picked) + 1 and list(rows[0]) == ["stats", "code", "1", "2", "3", "4"],
          "unnamed feature's workbook: %r" % (rows,))
    for k, (i, name) in enumerate(picked):
        row = rows[k + 1] if k + 1 < len(rows) else ()
        check(row[:2] == (name or None, "z%d" % (i + 1)), "names of row %d: %r" % (k + 2, row))
        expected = [round(c[k], DECIMALS) if c[k] != MISSING else MISSING for c in average]
        check(len(row) == 6 and all(abs(a - b) < 1e-9 for a, b in zip(row[2:], expected)),
              "values of row %d after two commands: %r, not %r" % (k + 2, row, expected))


def openpyxl_table(path, dress):
    """A table of openpyxl with what `dress` adds to its sheet."""
    book = openpyxl.Workbook()
    data = book.active
    data.append(["zone", "name", "old"])
    for i in range(len(ZONES)):
        data.append([i + 1, "z%d" % (i + 1), 0.5 * i])
    dress(data)
    book.save(path)


def add_chart(sheet):
    chart = openpyxl.chart.BarChart()
    chart.add_data(openpyxl.chart.Reference(sheet, min_col=3, min_row=1, max_row=len(ZONES) + 1), titles_from_data=True)
    sheet.add_chart(chart, "E2")


def check_dressed_workbooks(mvp5dos, work):
    """A workbook that holds a formula, a chart, a bold font, column widths,
    merged cells, a date, hidden grid lines, an error value, grouped rows
    or hidden sheet tabs is extended in place: the counts are added and
    openpyxl reads what it held."""
    dresses = {
        "a formula": lambda s: s.cell(len(ZONES) + 3, 3, "=SUM(C2:C%d)" % (len(ZONES) + 1)),
        "a chart": add_chart,
        "a bold font": lambda s: setattr(s["A1"], "font", openpyxl.styles.Font(bold=True)),
        "column widths": lambda s: setattr(s.column_dimensions["B"], "width", 30),
        "merged cells": lambda s: s.merge_cells("J1:K1"),
        "a date": lambda s: (s.cell(len(ZONES) + 3, 1, __import__("datetime").date(2026, 5, 1))),
        "hidden grid lines": lambda s: setattr(s.sheet_view, "showGridLines", False),
        "an error value": lambda s: s.cell(len(ZONES) + 3, 1, "#N/A"),
        "grouped rows": lambda s: s.row_dimensions.group(2, 3),
        "hidden sheet tabs": lambda s: setattr(s.parent.views[0], "showSheetTabs", False),
    }
    for what, dress in dresses.items():
        path = os.path.join(work, "kept.xlsx")
        openpyxl_table(path, dress)
        with open(os.path.join(work, "run.cmd"), "w", newline="") as f:
            f.write('P T C, "list.txt, zones.shp, kept.xlsx, 1"\r\n')
        r = subprocess.run([mvp5dos, "run.cmd"], cwd=work, capture_output=True, text=True)
        check(r.returncode == 0 and "ERROR" not in r.stdout, "a workbook with %s is extended: %s" % (what, r.stdout[-400:]))
        header = [c.value for c in openpyxl.load_workbook(path).worksheets[0][1]]
        check(header[:7] == ["zone", "name", "old", "1", "2", "3", "4"], "%s: the counts are added: %r" % (what, header))


def check_sparse_workbook(mvp5dos, work):
    """A workbook of 20,000 rows with one cell each in the last column
    (XFD) is extended within 512 MB of memory and keeps those cells."""
    book = openpyxl.Workbook()
    sheet = book.active
    for r in range(1, 20001):
        sheet.cell(r, 16384, "far")
    book.save(os.path.join(work, "sparse.xlsx"))
    with open(os.path.join(work, "run.cmd"), "w", newline="") as f:
        f.write('P T C, "list.txt, zones.shp, sparse.xlsx, 1"\r\n')

    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (512 << 20, 512 << 20))

    # Under the sanitizers the address space holds their shadow memory: the
    # bound is checked in the plain build only.
    bounded = not os.environ.get("VELDRA_SANITIZED")
    r = subprocess.run([mvp5dos, "run.cmd"], cwd=work, capture_output=True, text=True,
                       preexec_fn=limit if bounded else None)
    check(r.returncode == 0 and "ERROR" not in r.stdout, "a sparse workbook is extended: %s" % r.stdout[-400:])
    sheet = openpyxl.load_workbook(os.path.join(work, "sparse.xlsx"), read_only=True).worksheets[0]
    rows = list(sheet.iter_rows(min_row=1, max_row=2, max_col=4, values_only=True))
    check(rows[0][0] == "stats", "the sparse workbook holds the table: %r" % (rows,))
    far = [row[0] for row in sheet.iter_rows(min_col=16384, max_col=16384, values_only=True)]
    check(far.count("far") == 20000, "the far cells are kept: %d" % far.count("far"))


def gdal_burnt(work, layer_path, name):
    """gdal_rasterize -a burn into a raster of the grid filled with 7."""
    path = os.path.join(work, name)
    raster = gdal.GetDriverByName("GTiff").Create(path, W, H, 1, gdal.GDT_Byte)
    raster.SetGeoTransform(GEOTRANSFORM)
    raster.SetProjection(srs().ExportToWkt())
    raster.GetRasterBand(1).Fill(7)
    raster = None
    subprocess.run(["gdal_rasterize", "-q", "-a", "burn", layer_path, path], check=True, capture_output=True)
    ds = gdal.Open(path)  # held while its band is read
    return ds.GetRasterBand(1).ReadAsArray()


def burnt_by_engine(mvp5dos, work, map_name, image):
    with open(os.path.join(work, image), "wb") as f:
        f.write(header(3, H, W, LATC, LONC, XC, YC, D, D) + bytes([7]) * (H * W))
    run(mvp5dos, work, ['P I M, "%s, %s"' % (map_name, image)])
    with open(os.path.join(work, image), "rb") as f:
        data = f.read()
    check(data[:512] == bytes(header(3, H, W, LATC, LONC, XC, YC, D, D)), "the header of %s is unchanged" % image)
    return np.frombuffer(data[512:], np.uint8).reshape(H, W)


def bna_burn_class(name):
    try:
        v = float(name) if name.strip() == name.lstrip() else None
    except ValueError:
        v = None
    return 255 if v is None or v < 0 or v > 255 else int(v)


def check_burning(mvp5dos, work):
    # 300 tiles of 4 x 4 pixels, 20 across and 15 down.
    tiles = [polygon(zone_ring(4 * i, 4 * i + 3, 4 * j, 4 * j + 3)) for i in range(15) for j in range(20)]
    write_layer(os.path.join(work, "tiles.shp"), ogr.wkbPolygon, tiles)
    ours = burnt_by_engine(mvp5dos, work, "tiles.shp", "tiles.img")
    theirs = gdal_burnt(work, os.path.join(work, "tiles.shp"), "tiles.tif")
    check(np.array_equal(ours, theirs), "tiles burn as gdal_rasterize burns them")
    check(ours[0, 0] == 1 and ours[50, 52] == 254 and ours[50, 56] == 255 and ours[59, 79] == 255,
          "records 255 and later burn 255")

    # BNA polygons named by classes (one over another), points and a line.
    features = [("17", zone_ring(2, 20, 2, 30)), ("A17", zone_ring(10, 30, 20, 50)), (" 42", zone_ring(35, 50, 5, 70)),
                ("300", zone_ring(40, 55, 60, 78)), ("12.7", zone_ring(52, 58, 2, 20)), ("-3", zone_ring(22, 33, 2, 12))]
    bna, geometries, burns = [], [], []
    for name, r in features:
        points = r.GetPoints()
        bna.append('"%s","",%d' % (name, len(points)))
        bna += ["%.12f,%.12f" % p[:2] for p in points]
        geometries.append(polygon(r))
        burns.append(bna_burn_class(name))
    bna += ['"9","road",-2', "%.12f,%.12f" % lonlat(1, 1), "%.12f,%.12f" % lonlat(50, 70)]
    for k, (r, c) in enumerate([(5, 60), (25, 25), (45, 75)]):
        x, y = lonlat(r - 0.3, c + 0.1)
        bna.append('"%d","pt",1,%.12f,%.12f' % (200 + k, x, y))
        geometries.append(point(r, c))
        burns.append(200 + k)
    with open(os.path.join(work, "classes.bna"), "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in bna))
    layer = os.path.join(work, "classes.geojson")  # polygons and points in one layer
    write_layer(layer, ogr.wkbUnknown, geometries, burns)
    ours = burnt_by_engine(mvp5dos, work, "classes.bna", "classes.img")
    theirs = gdal_burnt(work, layer, "classes.tif")
    check(np.array_equal(ours, theirs), "a BNA map burns as gdal_rasterize burns it (%d pixels differ)"
          % np.count_nonzero(ours != theirs))
    check(set(np.unique(ours)) == {7, 17, 255, 42, 12, 200, 201, 202}, "classes burnt: %r" % np.unique(ours))


def check_latin1_names(mvp5dos, work):
    """A map and a list of an older tool, in Latin-1: the workbook and the
    text table hold the names and labels in UTF-8, and a second command
    extends both from the same map."""
    bna = b""
    for name, rows, cols in ((b"R\xe9gion du Nord", (5, 20), (5, 30)), (b"C\xf4te", (30, 50), (40, 70))):
        r = zone_ring(rows[0], rows[1], cols[0], cols[1])
        bna += b'"%s","",%d\r\n' % (name, r.GetPointCount())
        bna += b"".join(b"%.12f,%.12f\r\n" % r.GetPoint_2D(i) for i in range(r.GetPointCount()))
    with open(os.path.join(work, "latin1.bna"), "wb") as f:
        f.write(bna)
    with open(os.path.join(work, "latin1.lst"), "wb") as f:
        f.write(b"F\xe9vrier,s1.img\r\n")
    for _ in range(2):
        run(mvp5dos, work, ['P T A, "latin1.lst, latin1.bna, names.xlsx, 1"',
                            'P T A, "latin1.lst, latin1.bna, names.sta, 1"'])
    names = ["R\u00e9gion du Nord", "C\u00f4te"]
    rows = list(openpyxl.load_workbook(os.path.join(work, "names.xlsx")).worksheets[0].iter_rows(values_only=True))
    check([row[0] for row in rows] == ["stats"] + names, "workbook names from a Latin-1 map: %r" % (rows,))
    check(list(rows[0][2:]) == ["F\u00e9vrier"] * 2, "workbook labels from a Latin-1 list: %r" % (rows[0],))
    with open(os.path.join(work, "names.sta"), "rb") as f:
        table = f.read()
    try:
        lines = table.decode("utf-8").split("\r\n")
    except UnicodeDecodeError:
        lines = []
    check(len(lines) == 4 and lines[0] == '"stats", "code", "F\u00e9vrier", "F\u00e9vrier"' and
          all(line.startswith('"%s", "", ' % name) and line.count(",") == 3 for line, name in zip(lines[1:], names)),
          "the text table is UTF-8 with the names, extended once: %r" % table[:200])


def main():
    mvp5dos = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        write_layer(os.path.join(work, "zones.shp"), ogr.wkbMultiPolygon, [g for g, _ in ZONES])
        write_layer(os.path.join(work, "points.shp"), ogr.wkbPoint, [point(r, c) for r, c in POINTS])
        series = images(work)
        with open(os.path.join(work, "list.txt"), "w") as f:
            f.write("".join("s%d.img\n" % (n + 1) for n in range(4)))
        check_statistics(mvp5dos, work, series)
        check_workbooks(mvp5dos, work, series)
        check_latin1_names(mvp5dos, work)
        check_burning(mvp5dos, work)
    print("%d failures" % len(FAILURES) if FAILURES else "all checks passed")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
