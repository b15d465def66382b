#!/usr/bin/env python3
"""IDRISI images of mvp5dos against GDAL's RST driver.

- An exported image, its documentation file renamed .rdc with a "file
  format" line added, reads in GDAL with the same pixels and geotransform.
- An RST image that GDAL writes, with GDAL's .rdc documentation beside it,
  imports with the same pixels and pixel positions; one of 16-bit integers
  is refused, its error said once.

Usage: idrisi_gdal_check.py <mvp5dos>
"""
import os
import sys
import tempfile

import numpy as np
from osgeo import gdal

from foreign_raster_check import centre, check, gdal_centre, read_native, run, write_native

gdal.UseExceptions()


def main():
    mvp5dos = os.path.abspath(sys.argv[1])
    rng = np.random.default_rng(11)
    rows, cols = 19, 31
    data = rng.integers(0, 256, size=(rows, cols), dtype=np.uint8)
    with tempfile.TemporaryDirectory() as d:
        p = lambda name: os.path.join(d, name)  # noqa: E731

        # Export, read by GDAL.
        write_native(mvp5dos, d, "g.img", data, PROJECTION=3, LAT_CENTER=-4.5, LONG_CENTER=36.75,
                     X_CENTER=15, Y_CENTER=9, DX=0.25, DY=0.125)
        run(mvp5dos, d, ['PROCESS EXPORT IDRISI IMAGE, "g.img, e.rst"'])
        with open(p("e.doc"), "rb") as f:
            doc = f.read()
        with open(p("e.rdc"), "wb") as f:
            f.write(b"file format : IDRISI Raster A.1\r\n" + doc)
        ds = gdal.Open(p("e.rst"))
        check((ds.RasterXSize, ds.RasterYSize, ds.RasterCount) == (cols, rows, 1), "exported size differs")
        check(np.array_equal(ds.GetRasterBand(1).ReadAsArray(), data), "exported pixels differ in GDAL")
        gt = ds.GetGeoTransform()
        ds = None
        left, top = 36.75 - 15.5 * 0.25, -4.5 + 9.5 * 0.125
        expected = (left, 0.25, 0, top, 0, -0.125)
        check(all(abs(a - b) < 1e-6 for a, b in zip(gt, expected)), "exported geotransform %s, not %s" % (gt, expected))

        # GDAL writes, mvp5dos imports.
        gt = (-17.5, 0.0625, 0, 27.25, 0, -0.03125)
        ds = gdal.GetDriverByName("RST").Create(p("w.rst"), cols, rows, 1, gdal.GDT_Byte)
        ds.SetGeoTransform(gt)
        ds.GetRasterBand(1).WriteArray(data)
        ds = None
        run(mvp5dos, d, ['PROCESS IMPORT IDRISI, "w.rst, w.img"'])  # its documentation is GDAL's w.rdc
        h, px = read_native(p("w.img"))
        check(np.array_equal(px, data), "imported pixels differ from GDAL's")
        check(h["PROJECTION"] == 3, "the import is not geographic")
        for row, col in ((0, 0), (rows - 1, cols - 1), (4, 7)):
            ours, theirs = centre(h, row, col), gdal_centre(gt, row, col)
            check(all(abs(a - b) < 1e-9 for a, b in zip(ours, theirs)),
                  "pixel (%d, %d) lies at %s, GDAL says %s" % (row, col, ours, theirs))

        # An integer image that GDAL writes is refused rather than misread.
        ds = gdal.GetDriverByName("RST").Create(p("i.rst"), cols, rows, 1, gdal.GDT_Int16)
        ds.SetGeoTransform(gt)
        ds.GetRasterBand(1).WriteArray(data.astype(np.int16) * 100)
        ds = None
        run(mvp5dos, d, ['PROCESS IMPORT IDRISI, "i.rst, i.img"'],
            expect_error="Only byte IDRISI images are supported, not integer")
        check(not os.path.exists(p("i.img")), "a refused import left an image")
    print("IDRISI images agree with GDAL")


if __name__ == "__main__":
    main()
