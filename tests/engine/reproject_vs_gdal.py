#!/usr/bin/env python3
"""Reprojection by the console program against gdalwarp -r near.

Each case writes a native image (one projection) and a reference header
(another projection), runs "PROCESS REPROJECT" through mvp5dos, lets gdalwarp
resample the very same pixels (a VRT over the raw band after the 512-byte
header) into the same grid with the matching PROJ definitions, and compares
the two outputs pixel by pixel. Nearest-neighbour choices may differ only
where a pixel centre falls within rounding of a tie.

Usage: reproject_vs_gdal.py PATH_TO_mvp5dos
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orb_image import header  # noqa: E402

REQUIRED = 99.9  # per cent of identical output pixels
# The geostationary view works with its own rounded degree constants
# (0.0174532, 57.296083): a few hundredths of a pixel apart from PROJ, which
# moves a few more nearest-neighbour choices across a tie.
REQUIRED_METEOSAT = 99.5
H_GEOS = 42164000.0 - 6378155.0
METEOSAT_DEG = 57.296083  # the engine's scan-angle degrees per radian


def corners(g):
    """Outer edges of a grid in its projected units: xmin, ymin, xmax, ymax."""
    return ((-0.5 - g["xc"]) * g["dx"], (g["yc"] - g["h"] + 0.5) * g["dy"],
            (g["w"] - 0.5 - g["xc"]) * g["dx"], (g["yc"] + 0.5) * g["dy"])


def geo_edges(g):
    x0, y0, x1, y1 = corners(g)
    return x0 + g["lonc"], y0 + g["latc"], x1 + g["lonc"], y1 + g["latc"]


def write_vrt(path, image, g, srs, edges, scale=1.0):
    x0, y0, x1, y1 = (v * scale for v in edges)
    with open(path, "w") as f:
        f.write('<VRTDataset rasterXSize="%d" rasterYSize="%d">\n' % (g["w"], g["h"]))
        f.write("  <SRS>%s</SRS>\n" % srs)
        f.write("  <GeoTransform>%.17g, %.17g, 0, %.17g, 0, %.17g</GeoTransform>\n"
                % (x0, (x1 - x0) / g["w"], y1, -(y1 - y0) / g["h"]))
        f.write('  <VRTRasterBand dataType="Byte" band="1" subClass="VRTRawRasterBand">\n')
        f.write('    <SourceFilename relativeToVRT="1">%s</SourceFilename>\n' % os.path.basename(image))
        f.write("    <ImageOffset>512</ImageOffset><PixelOffset>1</PixelOffset>"
                "<LineOffset>%d</LineOffset>\n" % g["w"])
        f.write("  </VRTRasterBand>\n</VRTDataset>\n")


def grid(code, h, w, latc, lonc, dx, p1=0.0, p2=0.0):
    return dict(code=code, h=h, w=w, latc=latc, lonc=lonc, xc=(w - 1) / 2.0, yc=(h - 1) / 2.0,
                dx=dx, dy=dx, p1=p1, p2=p2)


SPHERE = "+R=6370997"
CLARKE = "+ellps=clrk66"
GEOS_ELLIPSOID = "+a=6378155 +b=6356751.8"


def cases():
    # (name, input grid, input SRS, output grid, output SRS, how to get the
    # output's edges in the SRS units, scale of the engine's units to them)
    geo = grid(3, 300, 300, 50, 10, 0.05)
    yield ("geographic to Lambert azimuthal", geo, "+proj=longlat " + SPHERE, geo_edges,
           grid(6, 300, 300, 50, 10, 4000), "+proj=laea +lat_0=50 +lon_0=10 " + SPHERE, corners, 1.0)
    geo_us = grid(3, 300, 300, 38, -96, 0.1)
    yield ("geographic to Lambert conic", geo_us, "+proj=longlat " + CLARKE, geo_edges,
           grid(4, 300, 300, 23, -96, 8, 29.5, 45.5),
           "+proj=lcc +lat_0=23 +lon_0=-96 +lat_1=29.5 +lat_2=45.5 +units=km " + CLARKE,
           corners, 1.0)
    yield ("geographic to Albers", geo_us, "+proj=longlat " + CLARKE, geo_edges,
           grid(8, 300, 300, 23, -96, 8000, 29.5, 45.5),
           "+proj=aea +lat_0=23 +lon_0=-96 +lat_1=29.5 +lat_2=45.5 " + CLARKE, corners, 1.0)
    laea = grid(6, 300, 300, 50, 10, 4000)
    yield ("Lambert azimuthal to geographic", laea, "+proj=laea +lat_0=50 +lon_0=10 " + SPHERE, corners,
           grid(3, 300, 300, 50, 10, 0.05), "+proj=longlat " + SPHERE, geo_edges, 1.0)
    geo_wide = grid(3, 300, 300, 0, 0, 0.5)
    yield ("geographic to Meteosat", geo_wide, "+proj=longlat " + GEOS_ELLIPSOID, geo_edges,
           grid(5, 300, 300, 0, 0, 0.06), "+proj=geos +h=%.1f +lon_0=0 %s" % (H_GEOS, GEOS_ELLIPSOID),
           corners, H_GEOS / METEOSAT_DEG)


def run_case(mvp5dos, work, case):
    name, gin, srs_in, edges_in, gout, srs_out, edges_out, scale = case
    src = os.path.join(work, "in.img")
    ref = os.path.join(work, "ref.img")
    out = os.path.join(work, "out.img")
    pixels = bytes(1 + (r * 7 + c * 13) % 250 for r in range(gin["h"]) for c in range(gin["w"]))
    with open(src, "wb") as f:
        f.write(header(gin["code"], gin["h"], gin["w"], gin["latc"], gin["lonc"], gin["xc"], gin["yc"],
                       gin["dx"], gin["dy"], gin["p1"], gin["p2"]) + pixels)
    with open(ref, "wb") as f:
        f.write(header(gout["code"], gout["h"], gout["w"], gout["latc"], gout["lonc"], gout["xc"], gout["yc"],
                       gout["dx"], gout["dy"], gout["p1"], gout["p2"]))
    r = subprocess.run([mvp5dos, "P R,", "in.img, ref.img, out.img"], cwd=work, capture_output=True, text=True)
    if r.returncode != 0:
        return name, None, r.stdout
    vrt = os.path.join(work, "in.vrt")
    write_vrt(vrt, src, gin, srs_in, edges_in(gin))
    x0, y0, x1, y1 = (v * scale for v in edges_out(gout))
    gdal_out = os.path.join(work, "gdal.bin")
    subprocess.run(["gdalwarp", "-q", "-overwrite", "-r", "near", "-et", "0", "-of", "ENVI",
                    "-t_srs", srs_out, "-te", repr(x0), repr(y0), repr(x1), repr(y1),
                    "-ts", str(gout["w"]), str(gout["h"]), "-wo", "INIT_DEST=0", vrt, gdal_out],
                   check=True, capture_output=True)
    with open(out, "rb") as f:
        ours = f.read()[512:]
    with open(gdal_out, "rb") as f:
        theirs = f.read()
    same = sum(a == b for a, b in zip(ours, theirs))
    inside = sum(1 for a in ours if a != 0)
    return name, 100.0 * same / max(len(theirs), 1), "%d of %d pixels inside the input" % (inside, len(ours))


def main():
    mvp5dos = os.path.abspath(sys.argv[1])
    failed = False
    with tempfile.TemporaryDirectory() as work:
        for case in cases():
            name, percent, note = run_case(mvp5dos, work, case)
            if percent is None:
                print("%-36s engine failed: %s" % (name, note))
                failed = True
                continue
            ok = percent >= (REQUIRED_METEOSAT if "Meteosat" in name else REQUIRED)
            print("%-36s identical %.3f%%  (%s)  %s" % (name, percent, note, "ok" if ok else "FAIL"))
            failed = failed or not ok
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
