#!/usr/bin/env python3
"""Compares the engine's projections with PROJ, an independent implementation.

For every projection code a grid (header values) and the PROJ definition of
the same projection are given. Forward: latitude/longitude to row/column by
the engine and by PROJ, difference in pixels. Inverse: row/column to
latitude/longitude by the engine; that point is taken forward again by PROJ
and compared with the pixel asked for, so the difference is in pixels too.
Points that PROJ cannot place must have no position in the engine either,
and the other way round.

Usage: projections_vs_proj.py PATH_TO_projection_tool
Prints the largest difference per grid; exits 1 when any exceeds the bound.
"""
import math
import subprocess
import sys

from pyproj import Transformer
from pyproj.enums import TransformDirection

TOLERANCE = 0.01  # pixels
H_GEOS = 42164000.0 - 6378155.0  # satellite height above the equator, m


def frange(a, b, step):
    out, v = [], a
    while v <= b + 1e-9:
        out.append(v)
        v += step
    return out


class Case:
    def __init__(self, name, code, grid, proj, scale, forward, inverse, offset=(0.0, 0.0)):
        self.name, self.code, self.grid, self.proj = name, code, grid, proj
        self.scale = scale    # PROJ units to the engine's projected units
        self.offset = offset  # added to PROJ's x, y after scaling
        self.forward, self.inverse = forward, inverse


def geos_visible(lat, lon, lon0):
    c = math.cos(math.radians(lat)) * math.cos(math.radians(lon - lon0))
    return c > 0.35  # well inside the rim (about 69 degrees from the nadir)


def lonlat_grid(lats, lons, keep=lambda la, lo: True):
    return [(la, lo) for la in lats for lo in lons if keep(la, lo)]


def pixel_grid(rows, cols):
    return [(r, c) for r in rows for c in cols]


def cases():
    out = []
    # Geographic: degrees from the centre. PROJ's plate carree with a sphere of
    # 180/pi metres gives degrees as metres.
    g = dict(latc=10, lonc=20, xc=100, yc=50, dx=0.1, dy=0.1, p1=0, p2=0)
    out.append(Case("3 Geographic", 3, g,
                    "+proj=eqc +R=%.17g +lat_0=0 +lon_0=20 +x_0=0 +y_0=-10" % (180 / math.pi), 1.0,
                    lonlat_grid(frange(-80, 80, 10), frange(-150, 170, 20)),
                    pixel_grid(frange(-600, 900, 75), frange(-1500, 1700, 160))))
    # Hammer: the engine's x and y are PROJ's on the unit sphere divided by
    # 2 sqrt 2 and sqrt 2, y from the centre latitude.
    for latc, lonc in ((0, 0), (30, 20)):
        p0 = math.radians(latc)
        y_off = -math.sin(p0) / math.sqrt(math.cos(p0) + 1)
        g = dict(latc=latc, lonc=lonc, xc=1000, yc=1000, dx=0.001, dy=0.001, p1=0, p2=0)
        proj = ("+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad "
                "+step +proj=hammer +R=1 +lon_0=%g "
                "+step +proj=affine +s11=%.17g +s22=%.17g +yoff=%.17g"
                % (lonc, 1 / (2 * math.sqrt(2)), 1 / math.sqrt(2), y_off))
        out.append(Case("2 Hammer centre %g %g" % (latc, lonc), 2, g, proj, 1.0,
                        lonlat_grid(frange(-85, 85, 5), frange(lonc - 175, lonc + 175, 10)),
                        pixel_grid(frange(-100, 2100, 73), frange(-100, 2100, 73))))
    # Lambert conformal conic on Clarke 1866, kilometres; a northern and a
    # southern cone.
    for latc, lonc, p1, p2, lats in ((23, -96, 29.5, 45.5, frange(10, 80, 5)),
                                      (-30, 135, -20, -40, frange(-80, -5, 5))):
        g = dict(latc=latc, lonc=lonc, xc=2500, yc=2000, dx=1, dy=1, p1=p1, p2=p2)
        out.append(Case("4 Lambert conic %g %g %g %g" % (latc, lonc, p1, p2), 4, g,
                        "+proj=lcc +lat_0=%g +lon_0=%g +lat_1=%g +lat_2=%g +ellps=clrk66 +units=km"
                        % (latc, lonc, p1, p2), 1.0,
                        lonlat_grid(lats, frange(lonc - 60, lonc + 60, 10)),
                        pixel_grid(frange(0, 4000, 250), frange(0, 5000, 250))))
    # Geostationary view: scan angles in degrees; PROJ gives them as metres
    # at the satellite height.
    for lonc in (0.0, 57.0):
        g = dict(latc=0, lonc=lonc, xc=1250, yc=1250, dx=0.008, dy=0.008, p1=0, p2=0)
        out.append(Case("5 Meteosat %g" % lonc, 5, g,
                        "+proj=geos +h=%.1f +a=6378155 +b=6356751.8 +lon_0=%g" % (H_GEOS, lonc),
                        180 / math.pi / H_GEOS,
                        lonlat_grid(frange(-80, 80, 5), frange(lonc - 80, lonc + 80, 5),
                                    lambda la, lo, l0=lonc: geos_visible(la, lo, l0)),
                        pixel_grid(frange(0, 2500, 100), frange(0, 2500, 100))))
    # Lambert azimuthal equal-area on the sphere: oblique and both polar
    # aspects.
    for latc, lonc in ((45, 10), (90, 0), (-90, 30), (0, -60)):
        g = dict(latc=latc, lonc=lonc, xc=13000, yc=13000, dx=1000, dy=1000, p1=0, p2=0)
        out.append(Case("6 Lambert azimuthal %g %g" % (latc, lonc), 6, g,
                        "+proj=laea +lat_0=%g +lon_0=%g +R=6370997" % (latc, lonc), 1.0,
                        lonlat_grid(frange(-85, 85, 5), frange(-175, 175, 10),
                                    lambda la, lo, a=latc, b=lonc: angular(la, lo, a, b) < 150),
                        pixel_grid(frange(0, 26000, 700), frange(0, 26000, 700))))
    # Albers equal-area conic on Clarke 1866, metres.
    for latc, lonc, p1, p2, lats in ((23, -96, 29.5, 45.5, frange(10, 85, 5)),
                                      (-25, 20, -15, -35, frange(-85, -5, 5))):
        g = dict(latc=latc, lonc=lonc, xc=2500, yc=2000, dx=1000, dy=1000, p1=p1, p2=p2)
        out.append(Case("8 Albers %g %g %g %g" % (latc, lonc, p1, p2), 8, g,
                        "+proj=aea +lat_0=%g +lon_0=%g +lat_1=%g +lat_2=%g +ellps=clrk66"
                        % (latc, lonc, p1, p2), 1.0,
                        lonlat_grid(lats, frange(lonc - 60, lonc + 60, 10)),
                        pixel_grid(frange(0, 4000, 250), frange(0, 5000, 250))))
    # Goode homolosine on the sphere, metres; the inverse grid crosses the
    # gaps between the lobes.
    g = dict(latc=0, lonc=0, xc=20000, yc=9000, dx=1000, dy=1000, p1=0, p2=0)
    out.append(Case("9 Goode homolosine", 9, g, "+proj=igh +R=6370997", 1.0,
                    lonlat_grid(frange(-85, 85, 5), frange(-177.5, 177.5, 5)),
                    pixel_grid(frange(0, 18000, 300), frange(0, 40000, 300))))
    return out


def angular(lat, lon, lat0, lon0):
    a, b, c, d = map(math.radians, (lat, lon, lat0, lon0))
    v = math.sin(a) * math.sin(c) + math.cos(a) * math.cos(c) * math.cos(b - d)
    return math.degrees(math.acos(max(-1.0, min(1.0, v))))


def pipeline(proj):
    if proj.startswith("+proj=pipeline"):
        return proj
    return "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad +step " + proj


def run_tool(tool, case, lines):
    g = case.grid
    args = [tool, str(case.code)] + ["%.17g" % g[k] for k in ("latc", "lonc", "xc", "yc", "dx", "dy", "p1", "p2")]
    out = subprocess.run(args, input="".join(lines), capture_output=True, text=True, check=True).stdout
    results = []
    for line in out.splitlines():
        results.append(None if line == "none" else tuple(map(float, line.split())))
    return results


def proj_pixel(tr, case, lat, lon):
    x, y = tr.transform(lon, lat)
    if not (math.isfinite(x) and math.isfinite(y)):
        return None
    g = case.grid
    x = x * case.scale + case.offset[0]
    y = y * case.scale + case.offset[1]
    return (g["yc"] - y / g["dy"], x / g["dx"] + g["xc"])


def proj_latlon(tr, case, row, col):
    g = case.grid
    x = ((col - g["xc"]) * g["dx"] - case.offset[0]) / case.scale
    y = ((g["yc"] - row) * g["dy"] - case.offset[1]) / case.scale
    lon, lat = tr.transform(x, y, direction=TransformDirection.INVERSE)
    if not (math.isfinite(lon) and math.isfinite(lat)):
        return None
    return (lat, lon)


def compare(tool, case):
    tr = Transformer.from_pipeline(pipeline(case.proj))
    problems = []
    worst_f = worst_i = 0.0
    ours = run_tool(tool, case, ["F %.12f %.12f\n" % p for p in case.forward])
    for (lat, lon), mine in zip(case.forward, ours):
        theirs = proj_pixel(tr, case, lat, lon)
        if mine is None or theirs is None:
            if (mine is None) != (theirs is None):
                problems.append("forward %g %g: engine %s, PROJ %s" % (lat, lon, mine, theirs))
            continue
        d = max(abs(mine[0] - theirs[0]), abs(mine[1] - theirs[1]))
        if d > TOLERANCE:
            problems.append("forward %g %g: engine %s, PROJ %s" % (lat, lon, mine, theirs))
        worst_f = max(worst_f, d)
    ours = run_tool(tool, case, ["I %.12f %.12f\n" % p for p in case.inverse])
    placed = 0
    for (row, col), mine in zip(case.inverse, ours):
        theirs = proj_latlon(tr, case, row, col)
        if theirs is not None and mine is None:
            # PROJ's inverse is not checked against its forward everywhere
            # (the gaps of an interrupted projection): its point counts only
            # when it maps back onto the pixel asked for.
            again = proj_pixel(tr, case, theirs[0], theirs[1])
            if again is None or max(abs(again[0] - row), abs(again[1] - col)) > TOLERANCE:
                theirs = None
        if mine is None or theirs is None:
            if (mine is None) != (theirs is None):
                problems.append("inverse %g %g: engine %s, PROJ %s" % (row, col, mine, theirs))
            continue
        placed += 1
        back = proj_pixel(tr, case, mine[0], mine[1])
        if back is None:
            problems.append("inverse %g %g: PROJ cannot place the engine's %s" % (row, col, mine))
            continue
        worst_i = max(worst_i, abs(back[0] - row), abs(back[1] - col))
    return worst_f, worst_i, placed, problems


def main():
    tool = sys.argv[1]
    failed = False
    for case in cases():
        worst_f, worst_i, placed, problems = compare(tool, case)
        bad = worst_f > TOLERANCE or worst_i > TOLERANCE or problems
        print("%-40s forward %.2e px, inverse %.2e px (%d of %d placed)  %s"
              % (case.name, worst_f, worst_i, placed, len(case.inverse), "FAIL" if bad else "ok"))
        print("    PROJ: %s" % case.proj)
        for p in problems[:10]:
            print("    " + p)
        if len(problems) > 10:
            print("    ... %d more" % (len(problems) - 10))
        failed = failed or bad
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
