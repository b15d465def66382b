#!/usr/bin/env python3
"""Checks the ASCII grids of mvp5dos against GDAL's ASCII grid driver.

A grid written by GDAL (its header lines removed) is imported by mvp5dos and
must give the same pixels; a grid exported by mvp5dos (a header added) must
read back in GDAL as the same pixels.

Usage: ascii_grid_gdal_check.py <mvp5dos>
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
from osgeo import gdal

gdal.UseExceptions()


def run(mvp5dos, directory, command):
    # More than one argument: mvp5dos joins them into one command line.
    result = subprocess.run([mvp5dos] + command.split(" "), cwd=directory, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("mvp5dos failed: " + result.stdout)


def main():
    mvp5dos = os.path.abspath(sys.argv[1])
    rows, cols = 23, 37
    data = (np.arange(rows * cols, dtype=np.int32).reshape(rows, cols) * 89 % 256).astype(np.uint8)
    with tempfile.TemporaryDirectory() as d:
        # GDAL writes, mvp5dos imports.
        mem = gdal.GetDriverByName("MEM").Create("", cols, rows, 1, gdal.GDT_Byte)
        mem.SetGeoTransform((0, 1, 0, rows, 0, -1))
        mem.GetRasterBand(1).WriteArray(data)
        gdal.GetDriverByName("AAIGrid").CreateCopy(os.path.join(d, "g.asc"), mem)
        with open(os.path.join(d, "g.asc")) as f:
            lines = f.read().splitlines()
        body = [line for line in lines if not line.split()[0].isalpha()]
        with open(os.path.join(d, "g.txt"), "w") as f:
            f.write("\n".join(body) + "\n")
        run(mvp5dos, d, "P M A, g.txt, g.img, %d, %d" % (cols, rows))
        with open(os.path.join(d, "g.img"), "rb") as f:
            imported = np.frombuffer(f.read()[512:], dtype=np.uint8).reshape(rows, cols)
        if not np.array_equal(imported, data):
            sys.exit("import differs from the grid GDAL wrote")

        # mvp5dos exports, GDAL reads.
        run(mvp5dos, d, "P E A, g.img, e.txt")
        with open(os.path.join(d, "e.txt"), "rb") as f:
            text = f.read()
        header = "ncols %d\nnrows %d\nxllcorner 0\nyllcorner 0\ncellsize 1\n" % (cols, rows)
        with open(os.path.join(d, "e.asc"), "wb") as f:
            f.write(header.encode() + text)
        dataset = gdal.Open(os.path.join(d, "e.asc"))  # kept: the band needs it
        read = dataset.GetRasterBand(1).ReadAsArray()
        dataset = None
        if not np.array_equal(read, data):
            sys.exit("GDAL reads the exported grid differently")
    print("ASCII grids agree with GDAL")


if __name__ == "__main__":
    main()
