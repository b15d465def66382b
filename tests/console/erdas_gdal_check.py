#!/usr/bin/env python3
"""ERDAS 7.4 LAN images of mvp5dos against GDAL's LAN driver.

- An exported image reads in GDAL with the image's size, pixels and outer
  edges.
- LAN images that GDAL writes (one band; three bands, with and without a
  statistics file) import to the right classes and pixel positions; so do a
  GIS image, a 4-bit image and the same image in the older 144-byte header.

Usage: erdas_gdal_check.py <mvp5dos>
"""
import os
import struct
import sys
import tempfile

import numpy as np
from osgeo import gdal

from foreign_raster_check import centre, check, gdal_centre, read_native, run, write_native

gdal.UseExceptions()


def gdal_lan(path, bands, geotransform):
    rows, cols = bands[0].shape
    ds = gdal.GetDriverByName("LAN").Create(path, cols, rows, len(bands), gdal.GDT_Byte)
    ds.SetGeoTransform(geotransform)
    for i, band in enumerate(bands):
        ds.GetRasterBand(i + 1).WriteArray(band)
    ds = None


def check_positions(h, gt, what):
    for row, col in ((0, 0), (h["HEIGHT"] - 1, h["WIDTH"] - 1), (3, 5)):
        ours, theirs = centre(h, row, col), gdal_centre(gt, row, col)
        check(all(abs(a - b) < 1e-5 for a, b in zip(ours, theirs)),
              "%s: pixel (%d, %d) lies at %s, GDAL says %s" % (what, row, col, ours, theirs))


def cube(bands, ranges):
    """Colour-cube classes of the red, green and blue pixels."""
    out = np.zeros(bands[0].shape, dtype=np.uint8)
    for index, value in np.ndenumerate(bands[0]):
        levels = []
        for band, (lower, upper) in zip(bands, ranges):
            v = int(band[index])
            levels.append(0 if v <= lower else 5 if v > upper else round((v - lower) * 5 / (upper - lower)))
        out[index] = levels[0] + 6 * levels[1] + 36 * levels[2]
    return out


def main():
    mvp5dos = os.path.abspath(sys.argv[1])
    rng = np.random.default_rng(7)
    rows, cols = 23, 37
    data = rng.integers(0, 256, size=(rows, cols), dtype=np.uint8)
    with tempfile.TemporaryDirectory() as d:
        p = lambda name: os.path.join(d, name)  # noqa: E731

        # Export: GDAL sees the size, the pixels and the outer edges.
        write_native(mvp5dos, d, "g.img", data, PROJECTION=3, LAT_CENTER=12.5, LONG_CENTER=-3.25,
                     X_CENTER=18, Y_CENTER=11, DX=0.125, DY=0.0625)
        run(mvp5dos, d, ['PROCESS EXPORT ERDAS IMAGE, "g.img, g.lan"'])
        ds = gdal.Open(p("g.lan"))
        check((ds.RasterXSize, ds.RasterYSize, ds.RasterCount) == (cols, rows, 1), "exported size differs")
        check(np.array_equal(ds.GetRasterBand(1).ReadAsArray(), data), "exported pixels differ")
        gt = ds.GetGeoTransform()
        ds = None
        left, top = -3.25 - 18.5 * 0.125, 12.5 + 11.5 * 0.0625
        expected = (left, 0.125, 0, top, 0, -0.0625)
        check(all(abs(a - b) < 1e-5 for a, b in zip(gt, expected)), "exported edges %s, not %s" % (gt, expected))

        # One band written by GDAL.
        gt = (25.0, 0.25, 0, -10.0, 0, -0.125)
        gdal_lan(p("one.lan"), [data], gt)
        run(mvp5dos, d, ['P M E, "one.lan, one.img, 1, 1, 1"'])
        h, px = read_native(p("one.img"))
        check(np.array_equal(px, data), "one-band import differs")
        check(h["PROJECTION"] == 3, "one-band import is not geographic")
        check_positions(h, gt, "one-band import")

        # The same as a GIS image, and in the older 144-byte header layout
        # (its x and y the corner of the upper-left pixel).
        with open(p("one.lan"), "rb") as f:
            published = f.read()
        with open(p("one.gis"), "wb") as f:
            f.write(published)
        run(mvp5dos, d, ['P M E I, "one.gis, gis.img, 2, 2, 2"'])
        check(np.array_equal(read_native(p("gis.img"))[1], data), "GIS import differs")
        older = bytearray(144)
        older[0:6] = b"HEAD74"
        pack, nbands = struct.unpack_from("<hh", published, 6)
        struct.pack_into("<ii", older, 8, pack, nbands)
        struct.pack_into("<ii", older, 24, *struct.unpack_from("<ii", published, 16))
        struct.pack_into("<f", older, 128, gt[0])
        struct.pack_into("<f", older, 132, gt[3])
        struct.pack_into("<ff", older, 136, gt[1], -gt[5])
        with open(p("old.lan"), "wb") as f:
            f.write(bytes(older) + published[128:])
        run(mvp5dos, d, ['P M E, "old.lan, old.img, 1, 1, 1"'])
        h_old, px_old = read_native(p("old.img"))
        check(np.array_equal(px_old, data), "144-byte header import differs")
        check_positions(h_old, gt, "144-byte header import")

        # Three bands: red 3, green 1, blue 2.
        bands = [rng.integers(0, 256, size=(rows, cols), dtype=np.uint8) for _ in range(3)]
        gdal_lan(p("rgb.lan"), bands, gt)
        run(mvp5dos, d, ['P M E, "rgb.lan, rgb.img, 3, 1, 2"'])
        h, px = read_native(p("rgb.img"))
        rgb = [bands[2], bands[0], bands[1]]
        check(np.array_equal(px, cube(rgb, [(0, 255)] * 3)), "colour cube without statistics differs")
        check_positions(h, gt, "three-band import")
        stats = [(100.0, 30.0), (128.0, 64.0), (60.0, 0.0)]
        with open(p("rgb.sta"), "wb") as f:
            for mean, sd in stats:
                record = bytearray(1152)
                record[0:7] = b"TRAIL74"
                struct.pack_into("<f", record, 12, mean)
                struct.pack_into("<f", record, 24, sd)
                f.write(record)
        run(mvp5dos, d, ['P M E, "rgb.lan, rgbs.img, 3, 1, 2"'])
        ranges = [(max(0, round(m - 2 * s)), min(255, round(m + 2 * s))) for m, s in stats]
        expected = cube(rgb, [ranges[2], ranges[0], ranges[1]])
        check(np.array_equal(read_native(p("rgbs.img"))[1], expected), "colour cube with statistics differs")

        # Four bits (an even width: GDAL reads odd 4-bit widths otherwise).
        nibbles = rng.integers(0, 16, size=(2, rows, 36), dtype=np.uint8)
        header = bytearray(128)
        header[0:6] = b"HEAD74"
        struct.pack_into("<hhxxxxxxii", header, 6, 1, 2, 36, rows)
        body = b"".join(bytes((nibbles[b, r, 0::2] << 4) | nibbles[b, r, 1::2]) for r in range(rows) for b in range(2))
        with open(p("four.lan"), "wb") as f:
            f.write(bytes(header) + body)
        ds = gdal.Open(p("four.lan"))
        theirs = ds.GetRasterBand(2).ReadAsArray()
        ds = None
        check(np.array_equal(theirs, nibbles[1]), "GDAL reads the 4-bit test image differently")
        run(mvp5dos, d, ['P M E, "four.lan, four.img, 2, 2, 2"'])
        check(np.array_equal(read_native(p("four.img"))[1], nibbles[1]), "4-bit import differs from GDAL")

        # Errors.
        run(mvp5dos, d, ['P M E, "rgb.lan, bad.img, 4, 1, 2"'], expect_error="Band 4 is not among the bands 1 to 3")
        with open(p("not.lan"), "wb") as f:
            f.write(b"HEADER" + bytes(200))
        run(mvp5dos, d, ['P M E, "not.lan, bad.img, 1, 1, 1"'],
            expect_error="READ_ERDAS_HDR: Apparently not an ERDAS 7.4 image")
        check(not os.path.exists(p("bad.img")), "a failed import left an image")
    print("ERDAS LAN images agree with GDAL")


if __name__ == "__main__":
    main()
