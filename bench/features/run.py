#!/usr/bin/python3
"""Feature statistics and map burning benchmark: mvp5dos against GDAL's
rasterizing plus numpy on the same files.

Statistics: "P T A" and "P T I" of the 36-image season over the 2,000 zones
(window 1) and the 5,000 points (window 3), each a new text table, against
gdal.Rasterize of the map into a label raster (the points' labels grown to
their 3 x 3 windows) and numpy per image: bincount sums for the average,
sorted classes for the median, the valid share and the table written in
the same layout. The tables must be identical byte for byte.

Burning: "P I M" of the zones into a 4000 x 4000 image against
gdal_rasterize -a burn into a GeoTIFF of the same grid, each on a fresh copy
(the copies are not timed); the pixels must be identical.

Prints the best time of each and the ratio mvp5dos / peer (below 1: the
console program is faster). Exit code 1 when an output differs.

usage: run.py [--build build] [--data bench/out/features] [--repeat 3]
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

import numpy as np
from osgeo import gdal

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import generate  # noqa: E402

gdal.UseExceptions()

# The season's images are of type 1: classes 2 to 255 carry M * class + B.
LOWER, UPPER, M, B, DECIMALS, SHARE = 2, 255, 1 / 256, -0.3203125, 2, 50
HEADER = 512


def best_time(job, repeat, setup=None):
    times = []
    for _ in range(repeat):
        if setup:
            setup()
        start = time.perf_counter()
        job()
        times.append(time.perf_counter() - start)
    return min(times)


def read_list(data):
    with open(os.path.join(data, "season.lst")) as f:
        lines = f.read().splitlines()
    return [(line.split(",")[0].strip(), os.path.join(data, line.split(",", 1)[1].strip())) for line in lines[1:]]


def labels_of(map_path, window):
    """The record position of the feature over each pixel (0: none), points
    grown to their windows."""
    g = generate.STATS_GRID
    x0, dx, _, y0, _, dy = g.geotransform()
    raster = gdal.Rasterize("", map_path, format="MEM", outputType=gdal.GDT_Int32, attribute="pos",
                            width=g.width, height=g.height,
                            outputBounds=[x0, y0 + dy * g.height, x0 + dx * g.width, y0])
    labels = raster.GetRasterBand(1).ReadAsArray()
    half = window // 2
    if half:
        grown = np.zeros_like(labels)
        h, w = labels.shape
        for dr in range(-half, half + 1):
            for dc in range(-half, half + 1):
                src = labels[max(0, -dr):h - max(0, dr), max(0, -dc):w - max(0, dc)]
                dst = grown[max(0, dr):h - max(0, -dr), max(0, dc):w - max(0, -dc)]
                np.maximum(dst, src, out=dst)
        labels = grown
    return labels.ravel()


def feature_count(map_path):
    from osgeo import ogr
    ds = ogr.Open(map_path)
    return ds.GetLayer(0).GetFeatureCount()


def peer_table(images, map_path, window, statistic, out_path):
    """The whole peer job: rasterize, read the images, compute, write."""
    n = feature_count(map_path)
    labels = labels_of(map_path, window)
    total = np.bincount(labels, minlength=n + 1)
    columns = []
    for _, path in images:
        pixels = np.fromfile(path, np.uint8, offset=HEADER)
        ok = (pixels >= LOWER) & (pixels <= UPPER) & (labels > 0)
        lab, cls = labels[ok], pixels[ok]
        count = np.bincount(lab, minlength=n + 1)
        if statistic == "A":
            sums = np.bincount(lab, weights=cls, minlength=n + 1)
            with np.errstate(invalid="ignore", divide="ignore"):
                k = np.rint(sums / count)
        else:
            key = np.sort(lab.astype(np.int64) * 256 + cls)
            starts = np.cumsum(count) - count
            at = np.clip(starts + (count + 1) // 2 - 1, 0, max(key.size - 1, 0))
            k = (key[at] & 255) if key.size else np.zeros(n + 1)
        with np.errstate(invalid="ignore", divide="ignore"):
            missing = (total == 0) | (count == 0) | (count * 100.0 / total < SHARE)
        columns.append(np.where(missing, -9999, M * k + B)[1:])
    with open(out_path, "w", newline="") as f:
        f.write(", ".join('"%s"' % t for t in ["stats", "code"] + [label for label, _ in images]) + "\r\n")
        for i in range(n):
            values = ", ".join("-9999" if c[i] == -9999 else "%5.2f" % c[i] for c in columns)
            f.write('"%d", "", %s\r\n' % (i + 1, values))


def console(program, data, command, parameters):
    r = subprocess.run([program, command + ",", parameters], capture_output=True, text=True, cwd=data)
    if r.returncode != 0 or "ERROR" in r.stdout:
        sys.exit("mvp5dos failed:\n" + r.stdout)


def remove(path):
    if os.path.exists(path):
        os.remove(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--data", default=os.path.join(ROOT, "bench", "out", "features"))
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()

    program = os.path.join(args.build, "bin", "mvp5dos")
    if not os.access(program, os.X_OK):
        sys.exit("no %s: build first (cmake --build %s)" % (program, args.build))
    data = args.data
    if not os.path.exists(os.path.join(data, "burn.tif")):
        print("generating the images, zones and points in %s" % data, flush=True)
        generate.generate(data, 36, 2000, 11)
    images = read_list(data)
    print("%d images of 2000 x 2000, %d zones, %d points; best of %d runs"
          % (len(images), feature_count(os.path.join(data, "zones.shp")),
             feature_count(os.path.join(data, "points.shp")), args.repeat))
    print("%-22s %12s %12s %8s  %s" % ("", "mvp5dos [s]", "peer [s]", "ratio", "outputs"), flush=True)
    failures = 0

    for command, statistic in (("P T A", "A"), ("P T I", "I")):
        for map_name, window in (("zones.shp", 1), ("points.shp", 3)):
            ours = os.path.join(data, "mvp5dos_%s_%s.txt" % (statistic, map_name[:-4]))
            theirs = os.path.join(data, "peer_%s_%s.txt" % (statistic, map_name[:-4]))
            parameters = "season.lst, %s, %s, %d" % (map_name, os.path.basename(ours), window)
            t_ours = best_time(lambda: console(program, data, command, parameters), args.repeat,
                               setup=lambda: remove(ours))
            t_peer = best_time(lambda: peer_table(images, os.path.join(data, map_name), window, statistic, theirs),
                               args.repeat)
            with open(ours, "rb") as a, open(theirs, "rb") as b:
                same = a.read() == b.read()
            failures += not same
            print("%-22s %12.3f %12.3f %8.3f  %s" % ("%s %s" % (command, map_name[:-4]), t_ours, t_peer,
                                                     t_ours / t_peer, "identical" if same else "DIFFERENT"),
                  flush=True)

    ours, theirs = os.path.join(data, "burnt.img"), os.path.join(data, "burnt.tif")
    zones = os.path.join(data, "zones.shp")
    t_ours = best_time(lambda: console(program, data, "P I M", "zones.shp, burnt.img"), args.repeat,
                       setup=lambda: shutil.copyfile(os.path.join(data, "burn.img"), ours))
    t_peer = best_time(lambda: subprocess.run(["gdal_rasterize", "-q", "-a", "burn", zones, theirs], check=True),
                       args.repeat, setup=lambda: shutil.copyfile(os.path.join(data, "burn.tif"), theirs))
    ds = gdal.Open(theirs)  # held while its band is read
    same = np.array_equal(np.fromfile(ours, np.uint8, offset=HEADER).reshape(generate.BURN_SIZE, -1),
                          ds.GetRasterBand(1).ReadAsArray())
    failures += not same
    print("%-22s %12.3f %12.3f %8.3f  %s" % ("P I M zones 4000", t_ours, t_peer, t_ours / t_peer,
                                             "identical" if same else "DIFFERENT"), flush=True)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
