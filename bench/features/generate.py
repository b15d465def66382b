#!/usr/bin/python3
"""Writes the data of the feature statistics benchmark.

- 36 NDVI-like 8-bit images of 2000 x 2000 (the season of the series
  benchmark, bench/series/generate.py) on a geographic grid of 1/128 degree
  pixels whose top-left pixel lies at 30 E, 5 N, and their list file;
- zones.shp: about 2,000 rectangular zones tiling the image (bands of
  columns of random widths, each cut into rows of random heights), each
  zone's edges a fraction of a pixel outside its pixels, so that GDAL's
  pixel-centre rule and the engine's vertex rounding give the same masks;
  fields pos (the record position) and burn (the position, at most 255);
- points.shp: 5,000 points on a jittered lattice, each placed so that both
  rules find the same pixel, their 3 x 3 windows apart;
- burn.img and burn.tif: a 4000 x 4000 image of class 7 on a grid of half
  the pixel size over the same ground, as a native image and as a GeoTIFF.

usage: generate.py OUTPUT_DIR [--count 36] [--size 2000] [--seed 11]
"""
import argparse
import os
import sys

import numpy as np
from osgeo import gdal, ogr, osr

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "series"))
import generate as season  # noqa: E402
import orb  # noqa: E402

gdal.UseExceptions()
ogr.UseExceptions()

LON0, LAT0 = 30.0, 5.0  # the top-left pixel's reference point
PIXEL = 1 / 128          # degrees; exact in the header's 6-byte reals
BURN_SIZE = 4000
BACKGROUND = 7


class Grid:
    """A geographic grid: the real column and row of a point are
    (lon - LON0) / dx + xc and yc - (lat - LAT0) / dy."""

    def __init__(self, height, width, dx, xc=0.0, yc=0.0):
        self.height, self.width, self.dx, self.xc, self.yc = height, width, dx, xc, yc

    def lonlat(self, row, col):
        return LON0 + (col - self.xc) * self.dx, LAT0 + (self.yc - row) * self.dx

    def geotransform(self):
        """GDAL's grid of the same pixels: pixel (r, c) has its centre at
        the real row r - 0.5 and the real column c."""
        x0, y0 = self.lonlat(-1.0, -0.5)
        return (x0, self.dx, 0, y0, 0, -self.dx)

    def patch_header(self, path):
        """Sets the geographic projection and the grid in a native header."""
        with open(path, "r+b") as f:
            head = bytearray(f.read(orb.HEADER_SIZE))
            head[23] = 3
            for offset, v in zip(range(120, 156, 6), (LAT0, LON0, self.xc, self.yc, self.dx, self.dx)):
                head[offset:offset + 6] = orb.real6(v)
            f.seek(0)
            f.write(head)


# The statistics grid, and the burning grid of half its pixel size placed
# so that the zones' edges keep clear of the rounding ties of both rules.
STATS_GRID = Grid(2000, 2000, PIXEL)
BURN_GRID = Grid(BURN_SIZE, BURN_SIZE, PIXEL / 2, xc=0.5, yc=1.0)


def wgs84():
    s = osr.SpatialReference()
    s.ImportFromEPSG(4326)
    s.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    return s


def zone(r0, r1, c0, c1):
    """The polygon around the pixels of rows r0..r1 and columns c0..c1."""
    ring = ogr.Geometry(ogr.wkbLinearRing)
    for r, c in ((r0 - 0.8, c0 - 0.3), (r0 - 0.8, c1 + 0.3), (r1 - 0.2, c1 + 0.3), (r1 - 0.2, c0 - 0.3),
                 (r0 - 0.8, c0 - 0.3)):
        ring.AddPoint_2D(*STATS_GRID.lonlat(r, c))
    g = ogr.Geometry(ogr.wkbPolygon)
    g.AddGeometry(ring)
    return g


def point(r, c):
    g = ogr.Geometry(ogr.wkbPoint)
    g.AddPoint_2D(*STATS_GRID.lonlat(r - 0.3, c + 0.1))
    return g


def cuts(rng, size, parts):
    """parts - 1 random cut positions splitting 0..size-1 into bands."""
    inner = np.sort(rng.choice(np.arange(8, size - 8), parts - 1, replace=False))
    return [0] + list(inner) + [size]


def zones(rng, size):
    out = []
    columns = cuts(rng, size, 45)
    for c0, c1 in zip(columns[:-1], columns[1:]):
        rows = cuts(rng, size, int(rng.integers(38, 52)))
        for r0, r1 in zip(rows[:-1], rows[1:]):
            out.append(zone(r0, r1 - 1, c0, c1 - 1))
    return out


def points(rng, size, count):
    side = int(np.ceil(np.sqrt(count)))
    step = size / side
    out = []
    for i in range(side):
        for j in range(side):
            if len(out) == count:
                return out
            r = int(step * (i + 0.5) + rng.integers(-5, 6))
            c = int(step * (j + 0.5) + rng.integers(-5, 6))
            out.append(point(r, c))
    return out


def write_layer(path, geometry_type, geometries):
    driver = ogr.GetDriverByName("ESRI Shapefile")
    if os.path.exists(path):
        driver.DeleteDataSource(path)
    ds = driver.CreateDataSource(path)
    layer = ds.CreateLayer(os.path.splitext(os.path.basename(path))[0], wgs84(), geometry_type)
    layer.CreateField(ogr.FieldDefn("pos", ogr.OFTInteger))
    layer.CreateField(ogr.FieldDefn("burn", ogr.OFTInteger))
    for i, g in enumerate(geometries):
        f = ogr.Feature(layer.GetLayerDefn())
        f.SetField("pos", i + 1)
        f.SetField("burn", min(i + 1, 255))
        f.SetGeometry(g)
        layer.CreateFeature(f)


def write_burn_images(out_dir):
    head = bytearray(orb.header(0, BURN_SIZE, BURN_SIZE, 0, 255, 0, 1, 0, 0, "burn"))
    path = os.path.join(out_dir, "burn.img")
    orb.write_image(path, bytes(head), np.full((BURN_SIZE, BURN_SIZE), BACKGROUND, np.uint8))
    BURN_GRID.patch_header(path)
    tif = gdal.GetDriverByName("GTiff").Create(os.path.join(out_dir, "burn.tif"), BURN_SIZE, BURN_SIZE, 1,
                                               gdal.GDT_Byte)
    tif.SetGeoTransform(BURN_GRID.geotransform())
    tif.SetProjection(wgs84().ExportToWkt())
    tif.GetRasterBand(1).Fill(BACKGROUND)
    tif = None


def generate(out_dir, count, size, seed):
    names = season.generate(out_dir, count, size, seed)
    for name in names:
        STATS_GRID.patch_header(os.path.join(out_dir, name))
    rng = np.random.default_rng(seed)
    write_layer(os.path.join(out_dir, "zones.shp"), ogr.wkbPolygon, zones(rng, size))
    write_layer(os.path.join(out_dir, "points.shp"), ogr.wkbPoint, points(rng, size, 5000))
    write_burn_images(out_dir)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out_dir")
    parser.add_argument("--count", type=int, default=36)
    parser.add_argument("--size", type=int, default=2000)
    parser.add_argument("--seed", type=int, default=11)
    args = parser.parse_args()
    generate(args.out_dir, args.count, args.size, args.seed)


if __name__ == "__main__":
    main()
