#!/usr/bin/env python3
"""Surfer 6 binary grids of mvp5dos against GDAL's GSBG driver.

- An exported grid reads in GDAL with each pixel's calibrated value, Surfer's
  blank where a class has no value, and its nodes at the pixel centres.
- A grid that GDAL writes imports to the classes of the values: rounded
  halves to even, 0 outside 0 to 255 and for blanks; its Surfer 7 and
  ASCII grids are refused.
- The vertices of a blanking file lie where GDAL places the nodes of the
  same pixels in the grid exported from the same image, for a geographic
  image and a projected one.

Usage: surfer_gdal_check.py <mvp5dos>
"""
import os
import sys
import tempfile

import numpy as np
from osgeo import gdal

from foreign_raster_check import centre, check, gdal_centre, read_native, run, write_native

gdal.UseExceptions()
BLANK = np.float32(1.70141e38)


def check_blanking(path, gt, pixels, what):
    """The blanking file holds one block of the pixels' nodes."""
    with open(path, "rb") as f:
        lines = f.read().decode().split("\r\n")
    check(lines[0] == "%5d  0" % len(pixels), "%s: count line %r" % (what, lines[0]))
    for line, (row, col) in zip(lines[1:], pixels):
        x, y = (float(v) for v in line.split())
        node = gdal_centre(gt, row, col)
        check(abs(x - node[0]) < 1e-5 and abs(y - node[1]) < 1e-5,
              "%s: vertex (%s, %s) of pixel (%d, %d), GDAL's node at %s" % (what, x, y, row, col, node))


def main():
    mvp5dos = os.path.abspath(sys.argv[1])
    rng = np.random.default_rng(5)
    rows, cols = 17, 29
    data = rng.integers(0, 256, size=(rows, cols), dtype=np.uint8)
    with tempfile.TemporaryDirectory() as d:
        p = lambda name: os.path.join(d, name)  # noqa: E731

        # Export, read by GDAL: classes 20 to 230 have values.
        write_native(mvp5dos, d, "g.img", data, IMAGE_TYPE=200, PROJECTION=3, LAT_CENTER=8.5, LONG_CENTER=-12.25,
                     X_CENTER=14, Y_CENTER=8, DX=0.5, DY=0.25, LOWER=20, UPPER=230, M=0.5, B=-4)
        run(mvp5dos, d, ['PROCESS EXPORT SURFER GRID, "g.img, g.grd"'])
        ds = gdal.Open(p("g.grd"))
        check(ds.GetDriver().ShortName == "GSBG", "GDAL does not take the export for a Surfer 6 grid")
        band = ds.GetRasterBand(1)
        values = band.ReadAsArray()
        nodata = band.GetNoDataValue()
        gt = ds.GetGeoTransform()
        ds = None
        missing = (data < 20) | (data > 230)
        check(missing.any() and not missing.all(), "the test image needs both kinds of pixel")
        check(np.float32(nodata) == BLANK, "GDAL's no-data value is %r" % nodata)
        check(np.all(values[missing] == BLANK), "a missing class is not blank in GDAL")
        expected = data.astype(np.float64) * 0.5 - 4
        check(np.array_equal(values[~missing], expected[~missing].astype(np.float32)), "exported values differ")
        h, _ = read_native(p("g.img"))
        for row, col in ((0, 0), (rows - 1, cols - 1), (5, 9)):
            ours, theirs = centre(h, row, col), gdal_centre(gt, row, col)
            check(all(abs(a - b) < 1e-9 for a, b in zip(ours, theirs)),
                  "node (%d, %d) lies at %s in GDAL, the pixel centre at %s" % (row, col, theirs, ours))

        # Blanking vertices at pixel centres: where GDAL puts those nodes.
        pixels = [(0, 0), (3, 7), (rows - 1, cols - 1), (10, 2)]
        with open(p("m.bna"), "w") as f:
            f.write('"Area","",%d\r\n' % len(pixels))
            for row, col in pixels:
                f.write("%.10f,%.10f\r\n" % centre(h, row, col))
        run(mvp5dos, d, ['PROCESS EXPORT SURFER BLANK, "m.bna, m.bln, g.img"'])
        check_blanking(p("m.bln"), gt, pixels, "geographic image")
        # A Lambert azimuthal image: 0 N 0 E is the centre of pixel (3, 4).
        write_native(mvp5dos, d, "l.img", data, PROJECTION=6, X_CENTER=4, Y_CENTER=3, DX=50000, DY=50000)
        with open(p("c.bna"), "w", newline="") as f:
            f.write('"Centre","",-1\r\n0,0\r\n')
        run(mvp5dos, d, ['P E S, "l.img, l.grd"', 'P E L, "c.bna, l.bln, l.img"'])
        ds = gdal.Open(p("l.grd"))
        check_blanking(p("l.bln"), ds.GetGeoTransform(), [(3, 4)], "projected image")
        ds = None

        # GDAL writes, mvp5dos imports.
        grid = rng.uniform(-20, 280, size=(rows, cols)).astype(np.float32)
        grid[0, :4] = [12.5, 13.5, 300, -1]
        grid[1, :2] = [255, 0.5]
        grid[2, 3] = BLANK
        ds = gdal.GetDriverByName("GSBG").Create(p("w.grd"), cols, rows, 1, gdal.GDT_Float32)
        ds.SetGeoTransform((100, 2, 0, 50, 0, -1))
        ds.GetRasterBand(1).SetNoDataValue(float(BLANK))
        ds.GetRasterBand(1).WriteArray(grid)
        ds = None
        run(mvp5dos, d, ['PROCESS IMPORT SURFER, "w.grd, w.img"'])
        _, px = read_native(p("w.img"))
        inside = (grid >= 0) & (grid <= 255)
        expected = np.where(inside, np.round(np.where(inside, grid, 0)), 0).astype(np.uint8)
        check(np.array_equal(px, expected), "imported classes differ")
        check(list(px[0, :4]) == [12, 14, 0, 0] and list(px[1, :2]) == [255, 0] and px[2, 3] == 0,
              "the rounding cases differ")

        # Surfer 7 and ASCII grids that GDAL writes are refused, the error
        # said once, and leave no image.
        for driver, name in (("GS7BG", "s7.grd"), ("GSAG", "a.grd")):
            gdal.GetDriverByName(driver).CreateCopy(p(name), gdal.Open(p("w.grd")))
            run(mvp5dos, d, ['PROCESS IMPORT SURFER, "%s, s.img"' % name],
                expect_error="is not a Surfer 6 binary grid")
            check(not os.path.exists(p("s.img")), "a refused %s grid left an image" % driver)
    print("Surfer grids agree with GDAL")


if __name__ == "__main__":
    main()
