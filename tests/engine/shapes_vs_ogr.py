#!/usr/bin/env python3
"""Shapefile export and import by the console program against OGR.

Export: BNA maps of polygons, lines and points are exported with
"PROCESS EXPORT SHAPE"; OGR must read every feature back with its vertices
in order and its PRIMARY and SECONDARY values, the header box must equal the
extent of the features, the index must start at offset 50 and the dBase
bytes must be the expected ones with today's date. An empty map gives the
empty files.

Import: shapefiles written by OGR (polygons with holes and islands, a feature
without geometry, points, multipoints, single- and multi-part lines) are
imported with "PROCESS IMPORT SHAPE" and must give exactly the BNA text
built here from what OGR reads: the stored field bytes as names, 5 decimals,
one BNA polygon per ring, a multi-part line reported while the records after
it still convert.

Encodings: maps with names in Latin-1 and in UTF-8 export to tables of
UTF-8 names with a code page file, which OGR reads back as the names; tables
that OGR writes in Latin-1 and in UTF-8 import to BNA maps of UTF-8 names.

Usage: shapes_vs_ogr.py PATH_TO_mvp5dos
"""
import datetime
import os
import struct
import subprocess
import sys
import tempfile

from osgeo import ogr

ogr.UseExceptions()
FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL:", what)


def run(mvp5dos, work, command, parameters):
    return subprocess.run([mvp5dos, command + ",", parameters], cwd=work, capture_output=True, text=True)


def coordinate(v):
    return "%.5f" % v


# ---------------------------------------------------------------- export

POLYGONS = [("Lake", "Naivasha", [(36.3, -0.7), (36.4, -0.7), (36.4, -0.8), (36.3, -0.7)]),
            ("A very long lake name", "", [(36.0, -1.0), (36.2, -1.0), (36.1, -1.2), (36.0, -1.0)])]
LINES = [("Road", "A104", [(36.8, -1.3), (36.9, -1.25), (37.1, -1.1)]),
         ("Track", "x", [(35.0, 0.5), (35.5, 0.25)])]
POINTS = [("Embu", "town", [(37.45, -0.53)]), ("Meru", "", [(37.65, 0.05)])]


def bna_text(features, kind):
    lines = []
    for name1, name2, points in features:
        count = -len(points) if kind == "line" else len(points)
        if kind == "point":
            lines.append('"%s","%s",1,%s,%s' % (name1, name2, points[0][0], points[0][1]))
            continue
        lines.append('"%s","%s",%d' % (name1, name2, count))
        lines += ["%s,%s" % p for p in points]
    return "".join(line + "\r\n" for line in lines)


def today_bytes():
    d = datetime.date.today()
    return bytes([d.year - 1900, d.month, d.day])


def check_export(mvp5dos, work, features, kind, geometry_type):
    with open(os.path.join(work, kind + ".bna"), "w", newline="") as f:
        f.write(bna_text(features, kind))
    before = today_bytes()
    r = run(mvp5dos, work, "P E H", "%s.bna, %s_out" % (kind, kind))
    after = today_bytes()
    check(r.returncode == 0, "export of %ss succeeds: %s" % (kind, r.stdout))
    ds = ogr.Open(os.path.join(work, kind + "_out.shp"))
    layer = ds.GetLayer()
    check(layer.GetGeomType() == geometry_type, "%s layer type %d" % (kind, layer.GetGeomType()))
    defn = layer.GetLayerDefn()
    fields = [(defn.GetFieldDefn(i).GetName(), defn.GetFieldDefn(i).GetWidth()) for i in range(defn.GetFieldCount())]
    check(fields == [("PRIMARY", 16), ("SECONDARY", 16)], "%s fields %s" % (kind, fields))
    read = list(layer)
    check(len(read) == len(features), "%s feature count %d" % (kind, len(read)))
    xs, ys = [], []
    for feature, (name1, name2, points) in zip(read, features):
        check(feature.GetField("PRIMARY") == name1[:16], "%s PRIMARY %r" % (kind, feature.GetField("PRIMARY")))
        check((feature.GetField("SECONDARY") or "") == name2[:16],
              "%s SECONDARY %r" % (kind, feature.GetField("SECONDARY")))
        g = feature.GetGeometryRef()
        if kind == "polygon":
            check(g.GetGeometryCount() == 1, "one ring")
            g = g.GetGeometryRef(0)
        got = [(g.GetX(i), g.GetY(i)) for i in range(g.GetPointCount())]
        check(got == points, "%s vertices %s against %s" % (kind, got, points))
        xs += [p[0] for p in points]
        ys += [p[1] for p in points]
    ds = None
    shp = open(os.path.join(work, kind + "_out.shp"), "rb").read()
    box = struct.unpack("<4d", shp[36:68])
    check(box == (min(xs), min(ys), max(xs), max(ys)), "%s header box %s" % (kind, box))
    shx = open(os.path.join(work, kind + "_out.shx"), "rb").read()
    offset, _ = struct.unpack(">ii", shx[100:108])
    check(offset == 50, "%s first index offset %d" % (kind, offset))
    dbf = open(os.path.join(work, kind + "_out.dbf"), "rb").read()
    n = len(features)
    check(dbf[0] == 3 and dbf[1:4] in (before, after), "%s dBase version and date %s" % (kind, dbf[:4].hex()))
    check(dbf[4:32] == struct.pack("<ihh", n, 97, 33) + bytes(20), "%s dBase header %s" % (kind, dbf[4:32].hex()))
    check(dbf[32:64] == b"PRIMARY" + bytes(4) + b"C" + bytes(4) + bytes([16, 0]) + bytes(14),
          "%s PRIMARY descriptor" % kind)
    check(dbf[64:97] == b"SECONDARY" + bytes(2) + b"C" + bytes(4) + bytes([16, 0]) + bytes(14) + b"\r",
          "%s SECONDARY descriptor and terminator" % kind)
    check(len(dbf) == 97 + 33 * n + 1 and dbf[-1:] == b"\x1a", "%s dBase length" % kind)


def check_empty_export(mvp5dos, work):
    with open(os.path.join(work, "empty.bna"), "w") as f:
        f.write("")
    r = run(mvp5dos, work, "P E A H", "empty.bna, empty_out.shp")
    check(r.returncode == 0, "empty export succeeds: %s" % r.stdout)
    expected = (struct.pack(">i", 9994) + bytes(20) + struct.pack(">i", 50) + struct.pack("<ii", 1000, 0) +
                struct.pack("<4d", 9999, 9999, -9999, -9999) + bytes(32))
    for ext in ("shp", "shx"):
        check(open(os.path.join(work, "empty_out." + ext), "rb").read() == expected, "empty ." + ext)
    dbf = open(os.path.join(work, "empty_out.dbf"), "rb").read()
    check(len(dbf) == 98 and dbf[4:12] == struct.pack("<ihh", 0, 97, 33) and dbf[96:] == b"\r\x1a", "empty .dbf")
    ds = ogr.Open(os.path.join(work, "empty_out.shp"))
    check(ds.GetLayer().GetFeatureCount() == 0, "OGR reads no feature from the empty export")


# ---------------------------------------------------------------- import

def write_layer(work, name, geometry_type, rows):
    """rows: (NAME, CODE, WKT or None). NAME is 12 bytes wide, CODE 20."""
    drv = ogr.GetDriverByName("ESRI Shapefile")
    ds = drv.CreateDataSource(os.path.join(work, name + ".shp"))
    layer = ds.CreateLayer(name, geom_type=geometry_type)
    for field, width in (("NAME", 12), ("CODE", 20)):
        fd = ogr.FieldDefn(field, ogr.OFTString)
        fd.SetWidth(width)
        layer.CreateField(fd)
    for name1, name2, wkt in rows:
        f = ogr.Feature(layer.GetLayerDefn())
        f.SetField("NAME", name1)
        f.SetField("CODE", name2)
        if wkt:
            f.SetGeometry(ogr.CreateGeometryFromWkt(wkt))
        layer.CreateFeature(f)
    ds = None


def expected_bna(work, name):
    """The BNA text the import must give, from what OGR reads."""
    out = []
    ds = ogr.Open(os.path.join(work, name + ".shp"))
    for f in ds.GetLayer():
        name1 = (f.GetField("NAME") or "").ljust(12)[:16]
        name2 = (f.GetField("CODE") or "").ljust(20)[:16]
        g = f.GetGeometryRef()
        if g is None:
            continue
        flat = ogr.GT_Flatten(g.GetGeometryType())
        if flat in (ogr.wkbPoint, ogr.wkbMultiPoint):
            points = [g] if flat == ogr.wkbPoint else [g.GetGeometryRef(i) for i in range(g.GetGeometryCount())]
            for p in points:
                out.append('"%s", "%s", 1, %s,%s' % (name1, name2, coordinate(p.GetX()), coordinate(p.GetY())))
            continue
        if flat == ogr.wkbMultiLineString and g.GetGeometryCount() > 1:
            continue  # reported, not converted
        if flat in (ogr.wkbLineString, ogr.wkbMultiLineString):
            line = g if flat == ogr.wkbLineString else g.GetGeometryRef(0)
            rings, sign = [line], -1
        else:
            polygons = [g] if flat == ogr.wkbPolygon else [g.GetGeometryRef(i) for i in range(g.GetGeometryCount())]
            rings = [p.GetGeometryRef(i) for p in polygons for i in range(p.GetGeometryCount())]
            sign = 1
        for ring in rings:
            out.append('"%s","%s",%d' % (name1, name2, sign * ring.GetPointCount()))
            out += ["%s,%s" % (coordinate(ring.GetX(i)), coordinate(ring.GetY(i))) for i in range(ring.GetPointCount())]
    return "".join(line + "\r\n" for line in out)


def check_import(mvp5dos, work, name, geometry_type, rows, error=None):
    write_layer(work, name, geometry_type, rows)
    older = os.path.join(work, name + ".bna")
    if error:
        with open(older, "w", newline="") as f:
            f.write('"Older","map",1,0,0\r\n')
    r = run(mvp5dos, work, "P M H", "%s.shp, %s.bna, name, code" % (name, name))
    if error:
        check(r.returncode == 1 and ("ERROR: " + error) in r.stdout, "%s import reports %r: %s" % (name, error, r.stdout))
        got = open(older, newline="").read()
        check(got == '"Older","map",1,0,0\r\n', "a failed %s import left the older map as it was:\n%s" % (name, got))
        return got
    check(r.returncode == 0, "%s import succeeds: %s" % (name, r.stdout))
    got = open(os.path.join(work, name + ".bna"), newline="").read()
    want = expected_bna(work, name)
    check(got == want, "%s import text:\n%s\nexpected:\n%s" % (name, got, want))
    return got


# Maps as the window's digitizing writes them: the shortest number form
# (.5, -.5, 1E+07), regions closed on their first point, lines counted
# negative.
DIGITIZED = {
    "point": ('"Well","A",1,36.82,-1.28\r\n"Well","A",1,.5,-.5\r\n"Well","A",1,1E+07,2\r\n',
              ogr.wkbPoint, [[(36.82, -1.28)], [(0.5, -0.5)], [(1e7, 2.0)]]),
    "polygon": ('"Well","A",4\r\n36.82,-1.28\r\n.5,-.5\r\n1E+07,2\r\n36.82,-1.28\r\n',
                ogr.wkbPolygon, [[(36.82, -1.28), (0.5, -0.5), (1e7, 2.0), (36.82, -1.28)]]),
    "line": ('"Well","A",-5\r\n1,2\r\n.5,-.5\r\n-1.25,3\r\n1E+07,2\r\n4,4\r\n',
             ogr.wkbLineString, [[(1.0, 2.0), (0.5, -0.5), (-1.25, 3.0), (1e7, 2.0), (4.0, 4.0)]]),
}


def check_digitized_export(mvp5dos, work):
    for kind, (text, geometry_type, features) in DIGITIZED.items():
        name = "digitized_" + kind
        with open(os.path.join(work, name + ".bna"), "w", newline="") as f:
            f.write(text)
        r = run(mvp5dos, work, "P E H", "%s.bna, %s_out" % (name, name))
        check(r.returncode == 0, "export of digitized %ss succeeds: %s" % (kind, r.stdout))
        ds = ogr.Open(os.path.join(work, name + "_out.shp"))
        layer = ds.GetLayer()
        check(layer.GetGeomType() == geometry_type, "digitized %s layer type %d" % (kind, layer.GetGeomType()))
        got = []
        for feature in layer:
            g = feature.GetGeometryRef()
            if kind == "polygon":
                g = g.GetGeometryRef(0)
            got.append([(g.GetX(i), g.GetY(i)) for i in range(g.GetPointCount())])
            check(feature.GetField("PRIMARY") == "Well", "digitized %s PRIMARY" % kind)
        check(got == features, "digitized %s vertices %s against %s" % (kind, got, features))
        ds = None


# ---------------------------------------------------------------- encodings

# The euro sign has no Latin-1 character: the Latin-1 cases leave it out.
NAMES = [("R\u00e9gion du Nord-Ouest", "C\u00f4te"), ("Nord", "\u00c9t\u00e9 \u20ac")]


def utf8_cut(text, size):
    """The text cut to at most `size` bytes of UTF-8, not inside a character."""
    data = text.encode("utf-8")[:size]
    return data.decode("utf-8", errors="ignore")


def check_export_encodings(mvp5dos, work):
    """A map in Latin-1 or in UTF-8 gives a table of UTF-8 names that OGR
    reads through the code page file."""
    for codec in ("latin-1", "utf-8"):
        names = [(a, b.replace(" \u20ac", "") if codec == "latin-1" else b) for a, b in NAMES]
        with open(os.path.join(work, "names.bna"), "wb") as f:
            for i, (name1, name2) in enumerate(names):
                f.write(b'"%s","%s",1,%d,%d\r\n' % (name1.encode(codec), name2.encode(codec), i, i))
        r = run(mvp5dos, work, "P E H", "names.bna, names_out")
        check(r.returncode == 0, "export of %s names succeeds: %s" % (codec, r.stdout))
        with open(os.path.join(work, "names_out.cpg"), "rb") as f:
            check(f.read() == b"UTF-8", "the code page file of the %s export says UTF-8" % codec)
        ds = ogr.Open(os.path.join(work, "names_out.shp"))
        got = [(f.GetField("PRIMARY"), f.GetField("SECONDARY")) for f in ds.GetLayer()]
        want = [(utf8_cut(a, 16), utf8_cut(b, 16)) for a, b in names]
        check(got == want, "OGR reads the names of the %s export: %r, not %r" % (codec, got, want))
        ds = None


def check_import_encodings(mvp5dos, work):
    """Tables that OGR writes in Latin-1 (its default) or in UTF-8 give a
    BNA map of UTF-8 names, each the first 16 characters of its field."""
    for options, codec in (([], "latin-1"), (["ENCODING=UTF-8"], "utf-8")):
        drv = ogr.GetDriverByName("ESRI Shapefile")
        ds = drv.CreateDataSource(os.path.join(work, "encoded.shp"))
        layer = ds.CreateLayer("encoded", geom_type=ogr.wkbPoint, options=options)
        widths = (("NAME", 24), ("CODE", 12))  # wide enough for every name in UTF-8
        for field, width in widths:
            fd = ogr.FieldDefn(field, ogr.OFTString)
            fd.SetWidth(width)
            layer.CreateField(fd)
        names = [(a, b.replace(" \u20ac", "") if codec == "latin-1" else b) for a, b in NAMES]
        for i, (name1, name2) in enumerate(names):
            f = ogr.Feature(layer.GetLayerDefn())
            f.SetField("NAME", name1)
            f.SetField("CODE", name2)
            f.SetGeometry(ogr.CreateGeometryFromWkt("POINT(%d %d)" % (i, i)))
            layer.CreateFeature(f)
        ds = None
        r = run(mvp5dos, work, "P M H", "encoded.shp, encoded.bna, name, code")
        check(r.returncode == 0, "import of a %s table succeeds: %s" % (codec, r.stdout))

        def field(text, width):
            return text.encode(codec).ljust(width, b" ").decode(codec)[:16]

        want = "".join('"%s", "%s", 1, %s,%s\r\n' % (field(a, widths[0][1]), field(b, widths[1][1]),
                                                     coordinate(i), coordinate(i))
                       for i, (a, b) in enumerate(names))
        with open(os.path.join(work, "encoded.bna"), "rb") as f:
            got = f.read().decode("utf-8", errors="replace")
        check(got == want, "import of a %s table:\n%s\nexpected:\n%s" % (codec, got, want))


def main():
    mvp5dos = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        check_export(mvp5dos, work, POLYGONS, "polygon", ogr.wkbPolygon)
        check_export(mvp5dos, work, LINES, "line", ogr.wkbLineString)
        check_export(mvp5dos, work, POINTS, "point", ogr.wkbPoint)
        check_empty_export(mvp5dos, work)
        check_digitized_export(mvp5dos, work)
        check_export_encodings(mvp5dos, work)
        check_import_encodings(mvp5dos, work)

        check_import(mvp5dos, work, "parcels", ogr.wkbPolygon, [
            ("Hole", "P-1", "POLYGON((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 4,2 2))"),
            ("Nothing", "P-2", None),
            ("Islands", "P-3 with a long code", "MULTIPOLYGON(((20 0,20 5,25 5,25 0,20 0)),"
             "((30 0,30 5,35 5,35 0,30 0),(31 1,32 1,32 2,31 1)))"),
            ("Last", "P-4", "POLYGON((-1.5 -1.5,-1.5 -0.5,-0.5 -0.5,-1.5 -1.5))"),
        ])
        check_import(mvp5dos, work, "towns", ogr.wkbPoint, [
            ("Embu", "T1", "POINT(37.45 -0.53)"), ("Meru", "T2", "POINT(37.65 0.05)")])
        check_import(mvp5dos, work, "wells", ogr.wkbMultiPoint, [
            ("Wells", "W", "MULTIPOINT((1 2),(3 4),(5.123456 -6))")])
        check_import(mvp5dos, work, "roads", ogr.wkbLineString, [
            ("Straight", "R1", "LINESTRING(0 0,1 1,2 0)"),
            ("After", "R3", "LINESTRING(7 7,8 9)"),
        ])
        check_import(mvp5dos, work, "split_roads", ogr.wkbLineString, [
            ("Straight", "R1", "LINESTRING(0 0,1 1,2 0)"),
            ("Split", "R2", "MULTILINESTRING((0 0,1 1),(5 5,6 6))"),
            ("After", "R3", "LINESTRING(7 7,8 9)"),
        ], error="Multi-part arc shapes are not currently supported")
        check_import(mvp5dos, work, "quoted_towns", ogr.wkbPoint, [
            ("Embu", "T1", "POINT(37.45 -0.53)"), ('Say "Meru"', "T2", "POINT(37.65 0.05)")],
            error="Record 2 of quoted_towns.dbf holds a name with a double quote or a line break")
    if FAILURES:
        print("%d check(s) failed" % len(FAILURES))
        return 1
    print("all shapefile checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
