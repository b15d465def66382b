#!/usr/bin/env python3
"""IDRISI and ERDAS 7.4 images written by GDAL, drawn by the display engine.

Each case lets GDAL write a small image (the RST driver: raw bytes with an
.rdc documentation file; the LAN driver: a HEAD74 header and bands
interleaved by line), reads its pixels back with GDAL, and has foreign_tool
draw it through libmvd5.so as an "Idrisi" or "Erdas" window does. What the
picture shows for every image pixel must follow from the value GDAL reads:
IDRISI grey from black at the documented minimum value to white at the
maximum (the bytes themselves when the range has no width); ERDAS LAN the
three chosen bands as red, green and blue. Images the display engine does
not draw (16-bit, a band the image lacks) must be refused with a message,
never drawn wrong.

Usage: foreign_vs_gdal.py PATH_TO_foreign_tool
"""
import math
import os
import subprocess
import sys
import tempfile

import numpy as np
from osgeo import gdal, osr

gdal.UseExceptions()


def write(driver, path, bands, data_type=gdal.GDT_Byte, geographic=True):
    rows, columns = bands[0].shape
    ds = gdal.GetDriverByName(driver).Create(path, columns, rows, len(bands), data_type)
    if geographic:
        ds.SetGeoTransform((10.0, 0.5, 0.0, 20.0, 0.0, -0.5))
        srs = osr.SpatialReference()
        srs.ImportFromEPSG(4326)
        ds.SetProjection(srs.ExportToWkt())
    for i, band in enumerate(bands):
        ds.GetRasterBand(i + 1).WriteArray(band)
    ds = None


def read(path):
    ds = gdal.Open(path)
    return [ds.GetRasterBand(i + 1).ReadAsArray() for i in range(ds.RasterCount)]


def documented_range(rdc):
    """The minimum and maximum value of an .rdc file, as GDAL wrote them."""
    values = {}
    with open(rdc) as f:
        for line in f:
            key, _, value = line.partition(":")
            values[key.strip().lower()] = value.strip()
    return float(values["min. value"]), float(values["max. value"])


def grey(v, low, high):
    span = high - low
    if span <= 0:
        return int(v)
    g = min(max((float(v) - low) / span * 255.0, 0.0), 255.0)
    return int(math.floor(g + 0.5))


def run_tool(tool, args):
    p = subprocess.run([tool] + args, capture_output=True, text=True)
    return p.returncode, p.stdout, p.stderr


def shown(stdout):
    """{(row, column): (r, g, b)} from the tool's pixel lines."""
    out = {}
    for line in stdout.splitlines()[1:]:
        c, r, red, green, blue = (int(t) for t in line.split())
        out[(r, c)] = (red, green, blue)
    return out


def compare(name, expected, got):
    """expected: 2-D arrays of red, green, blue."""
    rows, columns = expected[0].shape
    wrong = []
    for r in range(rows):
        for c in range(columns):
            want = tuple(int(e[r, c]) for e in expected)
            have = got.get((r, c))
            if have != want:
                wrong.append("(%d, %d): shown %s, GDAL's value gives %s" % (c, r, have, want))
    if len(got) != rows * columns:
        wrong.append("%d image pixels shown, %d expected" % (len(got), rows * columns))
    if wrong:
        print("FAIL %s: %s" % (name, "; ".join(wrong[:6])))
        return False
    print("ok   %s" % name)
    return True


def drawn_case(tool, name, args, expected):
    code, out, err = run_tool(tool, args)
    if code != 0:
        print("FAIL %s: tool exit %d: %s %s" % (name, code, out.strip(), err.strip()))
        return False
    return compare(name, expected, shown(out))


def refused_case(tool, name, args, words):
    code, out, err = run_tool(tool, args)
    if code != 3 or not out.startswith("refused") or not all(w in out for w in words):
        print("FAIL %s: expected a refusal naming %s, got exit %d: %s %s" % (name, words, code, out[:200], err[:200]))
        return False
    print("ok   %s (%s)" % (name, out.strip()))
    return True


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    tool = sys.argv[1]
    ok = True
    rng = np.random.default_rng(25)
    with tempfile.TemporaryDirectory() as d:
        # IDRISI: a spread of values, the full byte range, one value only.
        idrisi = [
            ("IDRISI values 20 to 160", (np.arange(35).reshape(5, 7) * 4 + 20).astype(np.uint8)),
            ("IDRISI full byte range", rng.integers(0, 256, (6, 9), dtype=np.uint8)),
            ("IDRISI of one value", np.full((3, 4), 77, dtype=np.uint8)),
            ("IDRISI without georeference", (np.arange(12).reshape(3, 4) * 9 + 3).astype(np.uint8)),
        ]
        for i, (name, pixels) in enumerate(idrisi):
            base = os.path.join(d, "idrisi%d" % i)
            write("RST", base + ".rst", [pixels], geographic="without" not in name)
            values = read(base + ".rst")[0]
            low, high = documented_range(base + ".rdc")
            levels = np.vectorize(lambda v: grey(v, low, high))(values)
            ok &= drawn_case(tool, name, ["idrisi", base], [levels, levels, levels])

        base = os.path.join(d, "idrisi16")
        write("RST", base + ".rst", [np.arange(12, dtype=np.int16).reshape(3, 4) * 300], gdal.GDT_Int16)
        ok &= refused_case(tool, "IDRISI of 16-bit integers", ["idrisi", base], ["byte"])

        # ERDAS LAN: three bands in every order asked for; one band as grey.
        bands = [rng.integers(0, 256, (4, 6), dtype=np.uint8) for _ in range(3)]
        lan = os.path.join(d, "three.lan")
        write("LAN", lan, bands)
        values = read(lan)
        for order in ((1, 2, 3), (3, 1, 2), (2, 2, 2)):
            expected = [values[b - 1] for b in order]
            ok &= drawn_case(tool, "LAN bands %d, %d, %d" % order, ["erdas", lan] + [str(b) for b in order],
                             expected)
        ok &= refused_case(tool, "LAN band 4 of 3", ["erdas", lan, "1", "2", "4"], ["band 4"])

        one = os.path.join(d, "one.lan")
        write("LAN", one, [(np.arange(15).reshape(3, 5) * 17).astype(np.uint8)], geographic=False)
        grey_band = read(one)[0]
        ok &= drawn_case(tool, "LAN of one band", ["erdas", one, "1", "1", "1"], [grey_band] * 3)

        wide = os.path.join(d, "wide.lan")
        write("LAN", wide, [np.arange(12, dtype=np.int16).reshape(3, 4) * 1000] * 3, gdal.GDT_Int16)
        ok &= refused_case(tool, "LAN of 16-bit bands", ["erdas", wide, "1", "2", "3"], ["16-bit"])
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
