#!/usr/bin/env python3
"""Surfer 6 binary grids of mvp5dos against GDAL's GSBG driver.

- An exported grid reads in GDAL with each pixel's calibrated value, Surfer's
  blank where a class has no value, and its nodes at the pixel centres.
- A grid that GDAL writes imports to the classes of the values: rounded
  halves to even, 0 outside 0 to 255 and for blanks.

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
    print("Surfer grids agree with GDAL")


if __name__ == "__main__":
    main()
