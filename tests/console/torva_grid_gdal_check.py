#!/usr/bin/env python3
"""Checks the grid of "PROCESS TORVA GRID" with GDAL's Surfer 6 binary driver.

mvp5dos makes a geographic background and a ratio file from generated
stations, then the grid. GDAL must open the grid as GSBG over the
background's extent, its values must lie between the least and the greatest
ratio, and the nodes out of reach of every station must read as nodata.

Usage: torva_grid_gdal_check.py <mvp5dos>
"""
import os
import random
import subprocess
import sys
import tempfile

import numpy as np
from osgeo import gdal

gdal.UseExceptions()
# No .aux.xml files beside the grid.
gdal.SetConfigOption("GDAL_PAM_ENABLED", "NO")

BACKGROUND = (
    'PROCESS IMAGES NEW, "bg.img, 120, 90, 100"\r\n'
    # Geographic, 0.1 degree pixels: longitude 15 to 26.9, latitude 5.1 to 14.
    'PROCESS HEADER EDIT, "bg.img, background, 200, 3, 90, 120, 10, 20, 50, 40, 0.1, 0.1, 0, 0, 0, 254, 255, '
    '0.02, 0, 2"\r\n'
)


def run(mvp5dos, directory, commands):
    with open(os.path.join(directory, "run.cmd"), "w", newline="") as f:
        f.write(commands)
    result = subprocess.run([mvp5dos, "run.cmd"], cwd=directory, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("mvp5dos failed: " + result.stdout)


def main():
    mvp5dos = os.path.abspath(sys.argv[1])
    rng = random.Random(5)
    # Stations in the western half only, so that the east is out of reach.
    stations = ["lon,lat,rain"]
    for _ in range(40):
        stations.append("%.3f,%.3f,%.1f" % (rng.uniform(15, 20), rng.uniform(5, 14), rng.uniform(0, 80)))
    stations.append("17,9,-9999")
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "st.dat"), "w", newline="") as f:
            f.write("\r\n".join(stations) + "\r\n")
        run(mvp5dos, d, BACKGROUND +
            'PROCESS TORVA RATIO FILE, "st.dat, ratio.dat, bg.img, P, 5, COMMA, -9999, Y"\r\n'
            'PROCESS TORVA GRID, "ratio.dat, grid.grd, bg.img, 25, 150, 6, -9999"\r\n')

        ratios = []
        with open(os.path.join(d, "ratio.dat")) as f:
            for line in f:
                ratio = float(line.split(",")[2])
                if ratio != -9999:
                    ratios.append(ratio)
        if len(ratios) != 40:
            sys.exit("expected 40 ratios, got %d" % len(ratios))

        grid = gdal.Open(os.path.join(d, "grid.grd"))
        if grid.GetDriver().ShortName != "GSBG":
            sys.exit("GDAL opened the grid as " + grid.GetDriver().ShortName)
        band = grid.GetRasterBand(1)
        nodata = band.GetNoDataValue()
        if nodata is None or abs(nodata - 1.70141e38) > 1e33:
            sys.exit("nodata is %r, not the Surfer blank" % nodata)
        values = band.ReadAsArray().astype(np.float64)
        blank = values >= 1.7e38
        if not blank.any() or blank.all():
            sys.exit("expected blank nodes in the east and values in the west")
        inside = values[~blank]
        low, high = min(ratios), max(ratios)
        if inside.min() < low * (1 - 1e-6) or inside.max() > high * (1 + 1e-6):
            sys.exit("values %g..%g outside the ratios %g..%g" % (inside.min(), inside.max(), low, high))
        # The extent: GDAL's geotransform gives the cell edges around the
        # nodes; the first and last nodes lie on the background's extent.
        x0, dx, _, y0, _, dy = grid.GetGeoTransform()
        first_lon, last_lat = x0 + dx / 2, y0 + dy / 2
        if abs(first_lon - 15) > 1e-6 or abs(last_lat + (grid.RasterYSize - 1) * dy - 5.1) > 1e-6:
            sys.exit("grid starts at %g, %g" % (first_lon, last_lat + (grid.RasterYSize - 1) * dy))
        if x0 + dx * (grid.RasterXSize - 0.5) < 26.9 or last_lat < 14:
            sys.exit("grid does not cover the background")
        # GDAL's statistics skip the blanks.
        stats = band.ComputeStatistics(False)
        if abs(stats[0] - inside.min()) > 1e-4 or abs(stats[1] - inside.max()) > 1e-4:
            sys.exit("GDAL statistics %r do not skip the blanks" % (stats,))
    print("grid agrees with GDAL")


if __name__ == "__main__":
    main()
