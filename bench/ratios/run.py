#!/usr/bin/python3
"""The engine's speed as ratios against the peers a user would pick instead.

Every measure is a pair of whole processes (ours and the peer), both pinned
with taskset to the same cores, run in turn A B A B ... after one warm-up
each, on inputs in the page cache; the ratio of a measure is the median of
the pairs' ratios (ours / peer, below 1 is faster), so a drift of the
machine's speed touches both sides of a pair alike. Printed per measure:
the median times, the ratio, its goal, and whether the outputs agree.

Measures:
  - series AVG, MEDIAN and SLOPE over 36 images of 2000 x 2000 through
    mvp5dos against numpy computing the same per-pixel rule (both read the
    images and write the output image; the outputs must be identical);
  - series AVG against `cat` of its inputs to /dev/null: 36 and 100 images
    of 2000 x 2000, 36 of 4000 x 4000;
  - the NDVI algebra (A-B)/(A+B)*100+100 over two images of 4000 x 4000
    against `cat` of its inputs (its output identical to the numpy rule);
  - the reprojection of a 4000 x 4000 geographic image into a Lambert
    azimuthal grid against `gdalwarp -r near`, with and without
    `-multi -wo NUM_THREADS=<cores>`; its output 100 % identical to exact
    `gdalwarp -et 0`; beside the wall times, the CPU times (all threads)
    against the single-threaded `gdalwarp -r near`, and the share of pixels
    the engine projected exactly (the lattice it interpolates from, and the
    pixels its error bound left to the exact projection), from
    `reproject_bench --share`;
  - the TORVA grid of 2,000 stations onto 1000 x 1000 nodes against
    `gdal_grid -a invdistnn` with its default threads; the grid identical on
    one thread and on all;
  - the speed-up from one thread (VELDRA_THREADS=1) to all the cores given,
    for series AVG, NDVI and the reprojection.
Prints the cores and the load of the machine before and after: the
machines are shared, so only the ratios of one run count. A time is the
process's wall time; a CPU time its user and system time (all threads).

usage: run.py [--build build] [--data bench/out/ratios] [--cores 0,1,2,3]
              [--pairs 5]
Also: run.py --numpy-series STAT LIST OUTPUT and run.py --numpy-ndvi A B
OUTPUT, the numpy peers as processes of their own.
Not a test: it is not registered with ctest. Exit code 1 when an output
differs from its peer's or a goal is not met.
"""
import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "bench", "series"))
sys.path.insert(0, os.path.join(ROOT, "bench", "algebra"))
import bench as algebra_peers  # noqa: E402
import generate  # noqa: E402
import orb  # noqa: E402
import peers  # noqa: E402

NDVI = "(A-B)/(A+B)*100+100"
# statistic: console command, numpy peer, factor parameter, goal against numpy
STATISTICS = {
    "AVG": ("P S A", peers.series_avg, None, 0.08),
    "MEDIAN": ("P S I", peers.series_median, None, 0.019),
    "SLOPE": ("P S L", lambda s, lo, hi, m: peers.series_slope(s, lo, hi, m, 1.0), "1", 0.040),
}
KM_PER_DEGREE = 6371.0 * np.pi / 180.0


# ---- the numpy peers, each run as a process of its own ----

def list_images(list_file):
    folder = os.path.dirname(list_file)
    with open(list_file) as f:
        return [os.path.join(folder, line.split(",", 1)[1].strip()) for line in f.read().splitlines()[1:]]


def numpy_series(statistic, list_file, output):
    images = list_images(list_file)
    first = orb.read_header(images[0])
    lo, hi, missing = first[168], first[169], first[170]
    stack = np.stack([orb.read_pixels(p) for p in images])
    orb.write_image(output, first, STATISTICS[statistic][1](stack, lo, hi, missing))


def numpy_ndvi(a_path, b_path, output):
    head = orb.read_header(a_path)
    lo, hi, missing = head[168], head[169], head[170]
    a8, b8 = orb.read_pixels(a_path), orb.read_pixels(b_path)
    a, b = a8.astype(np.float64), b8.astype(np.float64)
    r6 = algebra_peers.r6
    v = r6(r6(algebra_peers.divide(r6(a - b), r6(a + b)) * 100) + 100)
    ok = (v >= lo) & (v <= hi) & (a8 >= lo) & (a8 <= hi) & (b8 >= lo) & (b8 <= hi)
    out = np.where(ok, np.rint(np.where(ok, v, 0)), missing).astype(np.uint8)
    orb.write_image(output, head, out)


# ---- measuring ----

class Bench:
    def __init__(self, program, cores, pairs):
        self.program = program
        self.cores = cores
        self.pairs = pairs
        self.all_good = True

    def pinned(self, words):
        return ["taskset", "-c", ",".join(str(c) for c in self.cores)] + words

    def engine(self, words, threads=None, cwd=None):
        """mvp5dos with its parameters, on `threads` threads (else on every core it is given)."""
        env = dict(os.environ)
        env.pop("VELDRA_THREADS", None)
        if threads:
            env["VELDRA_THREADS"] = str(threads)
        return dict(args=self.pinned([self.program] + words), env=env, cwd=cwd, engine=True)

    def process(self, words, env=None):
        return dict(args=self.pinned(words), env=env, cwd=None, engine=False)

    def numpy(self, *words):
        return self.process([sys.executable, os.path.abspath(__file__)] + list(words))

    @staticmethod
    def once(job):
        """Runs a job; its wall time and its CPU time (user and system, all threads), in seconds."""
        start = time.perf_counter()
        # A peer's output (cat's) goes to /dev/null; the engine's few lines are read for its errors.
        process = subprocess.Popen(job["args"], env=job["env"], cwd=job["cwd"],
                                   stdout=subprocess.PIPE if job["engine"] else subprocess.DEVNULL,
                                   stderr=subprocess.STDOUT if job["engine"] else None)
        said = process.stdout.read().decode("latin-1") if job["engine"] else ""
        # taskset runs the program in its own process, so the usage is the program's.
        _, status, usage = os.wait4(process.pid, 0)
        seconds = time.perf_counter() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        if process.stdout:
            process.stdout.close()
        if process.returncode != 0 or "ERROR" in said:
            sys.exit("failed: %s\n%s" % (" ".join(job["args"]), said))
        return seconds, usage.ru_utime + usage.ru_stime

    def pair(self, ours, theirs):
        """Median wall times of both and the median of the pairs' ratios; the same of the CPU times."""
        self.once(ours)
        self.once(theirs)
        a, b = [], []
        for _ in range(self.pairs):
            a.append(self.once(ours))
            b.append(self.once(theirs))

        def medians(k):
            return (statistics.median(x[k] for x in a), statistics.median(y[k] for y in b),
                    statistics.median(x[k] / y[k] for x, y in zip(a, b)))
        return medians(0), medians(1)

    def row(self, measure, ours, theirs, goal, same=None, speedup=False, cpu_goal=None):
        """Prints one measure; with speedup the ratio is the peer's time over ours (one thread over all).
        With cpu_goal, a second line gives the CPU times of the same runs and their ratio."""
        (t_ours, t_theirs, ratio), (c_ours, c_theirs, c_ratio) = self.pair(ours, theirs)
        if cpu_goal is not None:
            self.report(measure, t_ours, t_theirs, ratio, "<= %g" % goal, ratio <= goal, same)
            self.report("  CPU time, all threads, of the same runs", c_ours, c_theirs, c_ratio, "<= %g" % cpu_goal,
                        c_ratio <= cpu_goal, None)
            return
        if speedup:
            ratio = 1 / ratio
            met = goal is None or ratio >= goal
            goal_text = "" if goal is None else ">= %gx" % goal
        else:
            met = goal is None or ratio <= goal
            goal_text = "" if goal is None else "<= %g" % goal
        self.report(measure, t_ours, t_theirs, ratio, goal_text, goal is None or met, same)

    def report(self, measure, t_ours, t_theirs, ratio, goal_text, met, same):
        self.all_good &= met and same is not False
        print("%-62s %8.3f %8.3f %7.3f %8s %-7s %s" % (
            measure, t_ours, t_theirs, ratio, goal_text, "" if not goal_text else ("met" if met else "NOT MET"),
            "" if same is None else same if isinstance(same, str) else ("identical" if same else "DIFFERENT")),
            flush=True)


def same_pixels(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        return fa.read()[orb.HEADER_SIZE:] == fb.read()[orb.HEADER_SIZE:]


def same_bytes(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        return fa.read() == fb.read()


def season(data, count, size):
    folder = os.path.join(data, "season_%dx%d" % (count, size))
    list_file = os.path.join(folder, "season.lst")
    if not os.path.exists(list_file):
        print("generating %d images of %d x %d in %s" % (count, size, size, folder), flush=True)
        generate.generate(folder, count, size, 7)
    return folder, list_file


# ---- the measures ----

def series(bench, data):
    folder, list_file = season(data, 36, 2000)
    ours, theirs = os.path.join(folder, "engine.img"), os.path.join(folder, "numpy.img")
    for name in ("AVG", "MEDIAN", "SLOPE"):
        command, _, factor, goal = STATISTICS[name]
        words = [command + ",", list_file + ", " + ours + (", " + factor if factor else "")]
        engine = bench.engine(words, cwd=folder)
        peer = bench.numpy("--numpy-series", name, list_file, theirs)
        bench.once(engine)
        bench.once(peer)
        bench.row("series %s, 36 x 2000 x 2000, against numpy" % name, engine, peer, goal,
                  same_pixels(ours, theirs))

    for count, size in ((36, 2000), (100, 2000), (36, 4000)):
        folder, list_file = season(data, count, size)
        ours, theirs = os.path.join(folder, "engine.img"), os.path.join(folder, "numpy.img")
        engine = bench.engine(["P S A,", list_file + ", " + ours], cwd=folder)
        bench.once(engine)
        bench.once(bench.numpy("--numpy-series", "AVG", list_file, theirs))
        label = "%d x %d x %d" % (count, size, size)
        bench.row("series AVG, %s, against cat of its inputs" % label, engine,
                  bench.process(["cat"] + list_images(list_file)), 1.5, same_pixels(ours, theirs))
        if (count, size) == (36, 2000):
            bench.row("series AVG, %s, speed-up from 1 to %d threads" % (label, len(bench.cores)),
                      engine, bench.engine(["P S A,", list_file + ", " + ours], threads=1, cwd=folder), 3,
                      speedup=True)


def ndvi(bench, data):
    folder, list_file = season(data, 36, 4000)
    a, b = list_images(list_file)[:2]
    ours, theirs = os.path.join(folder, "ndvi_engine.img"), os.path.join(folder, "ndvi_numpy.img")
    words = ["P I A,", "%s, %s, A, %s, B, %s" % (NDVI, ours, a, b)]
    engine = bench.engine(words)
    bench.once(engine)
    bench.once(bench.numpy("--numpy-ndvi", a, b, theirs))
    bench.row("NDVI %s, 2 x 4000 x 4000, against cat of its inputs" % NDVI, engine,
              bench.process(["cat", a, b]), 3.0, same_pixels(ours, theirs))
    bench.row("NDVI, 2 x 4000 x 4000, speed-up from 1 to %d threads" % len(bench.cores), engine,
              bench.engine(words, threads=1), 3, speedup=True)


def reprojection(bench, data, size=4000):
    """A geographic image, centre 50 N 10 E, into a Lambert azimuthal
    equal-area grid around the same centre; GDAL reads the same file
    through a VRT (the raw band after the header) with the matching PROJ
    definitions."""
    folder = os.path.join(data, "reproject_%d" % size)
    os.makedirs(folder, exist_ok=True)
    source, reference = os.path.join(folder, "input.img"), os.path.join(folder, "reference.img")
    centre = (size - 1) / 2.0
    step, metres = 0.01 * 2000 / size, 1000.0 * 2000 / size
    if not os.path.exists(reference):
        rows, cols = np.indices((size, size))
        pixels = (1 + (rows * 7 + cols * 13) % 250).astype(np.uint8)
        head = orb.header(200, size, size, 0, 0, 0, 1, 0, 0, "reprojection input")
        orb.write_image(source, orb.with_grid(head, 3, 50, 10, centre, centre, step, step), pixels)
        ref = orb.header(0, size, size, 0, 0, 0, 1, 0, 0, "reprojection grid")
        orb.write_image(reference, orb.with_grid(ref, 6, 50, 10, centre, centre, metres, metres), np.empty(0))
    vrt = os.path.join(folder, "input.vrt")
    west, north = 10 + (-0.5 - centre) * step, 50 + (centre + 0.5) * step
    with open(vrt, "w") as f:
        f.write('<VRTDataset rasterXSize="%d" rasterYSize="%d">\n' % (size, size))
        f.write("  <SRS>+proj=longlat +R=6370997 +no_defs</SRS>\n")
        f.write("  <GeoTransform>%.17g, %.17g, 0, %.17g, 0, %.17g</GeoTransform>\n" % (west, step, north, -step))
        f.write('  <VRTRasterBand dataType="Byte" band="1" subClass="VRTRawRasterBand">\n')
        f.write('    <SourceFilename relativeToVRT="1">input.img</SourceFilename>\n')
        f.write("    <ImageOffset>512</ImageOffset><PixelOffset>1</PixelOffset><LineOffset>%d</LineOffset>\n"
                % size)
        f.write("  </VRTRasterBand>\n</VRTDataset>\n")
    half = size / 2.0 * metres
    ours = os.path.join(folder, "engine.img")
    words = ["P R,", "%s, %s, %s" % (source, reference, ours)]
    engine = bench.engine(words)
    with tempfile.TemporaryDirectory() as work:
        theirs = os.path.join(work, "gdal.bin")

        def warp(*extra):
            return bench.process(["gdalwarp", "-q", "-overwrite", "-r", "near", "-of", "ENVI",
                                  "-t_srs", "+proj=laea +lat_0=50 +lon_0=10 +R=6370997 +no_defs",
                                  "-te", str(-half), str(-half), str(half), str(half), "-ts", str(size), str(size),
                                  "-wo", "INIT_DEST=0"] + list(extra) + [vrt, theirs])

        bench.once(engine)
        bench.once(warp("-et", "0"))
        mine = np.fromfile(ours, np.uint8, offset=orb.HEADER_SIZE)
        exact = np.fromfile(theirs, np.uint8)
        agree = np.count_nonzero(mine == exact) / mine.size if mine.size == exact.size else 0.0
        same = "%.4f %% identical to -et 0" % (100 * agree)
        bench.all_good &= agree == 1.0
        label = "reprojection %d x %d to Lambert azimuthal" % (size, size)
        bench.row(label + ", against gdalwarp -r near", engine, warp(), 0.3, same, cpu_goal=1.0)
        bench.row(label + ", against gdalwarp -multi (%d threads)" % len(bench.cores), engine,
                  warp("-multi", "-wo", "NUM_THREADS=%d" % len(bench.cores)), 0.5, same)
        bench.row(label + ", speed-up from 1 to %d threads" % len(bench.cores), engine,
                  bench.engine(words, threads=1), None, speedup=True)
        tool = os.path.join(os.path.dirname(bench.program), "reproject_bench")
        if os.access(tool, os.X_OK):
            said = subprocess.run([tool, "--share", source, reference, os.path.join(work, "share.img")],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT).stdout.decode("latin-1")
            print("  " + said.strip(), flush=True)
        else:
            print("  no %s: the share of exactly projected pixels is not measured" % tool, flush=True)


def torva(bench, data, nodes=1000, stations=2000, nearest=12, distance_km=5.0, radius_km=300.0):
    """2,000 stations over a background on the equator whose pixel centres
    are the grid's nodes, each node the inverse-distance-squared mean of the
    12 nearest stations within 300 km; gdal_grid invdistnn with the same
    power, count and reach (in degrees: near the equator the same)."""
    folder = os.path.join(data, "torva_%d" % nodes)
    os.makedirs(folder, exist_ok=True)
    background, ratios = os.path.join(folder, "bg.img"), os.path.join(folder, "ratio.dat")
    vrt = os.path.join(folder, "stations.vrt")
    step = distance_km / KM_PER_DEGREE
    centre = (nodes - 1) / 2.0
    if not os.path.exists(vrt):
        head = orb.header(200, nodes, nodes, 0, 254, 255, 1, 0, 0, "TORVA background")
        orb.write_image(background, orb.with_grid(head, 3, 0, 0, centre, centre, step, step),
                        np.ones(nodes * nodes, np.uint8))
        rng = random.Random(11)
        half = centre * step
        with open(ratios, "w", newline="") as r, open(os.path.join(folder, "stations.csv"), "w") as c:
            c.write("lon,lat,ratio\n")
            for _ in range(stations):
                line = "%.6f,%.6f,%.6f" % (rng.uniform(-half, half), rng.uniform(-half, half), rng.uniform(0.2, 5))
                r.write(line + ",1,1\r\n")
                c.write(line + "\n")
        with open(vrt, "w") as v:
            v.write('<OGRVRTDataSource><OGRVRTLayer name="stations">'
                    '<SrcDataSource relativeToVRT="1">stations.csv</SrcDataSource>'
                    '<GeometryType>wkbPoint25D</GeometryType>'
                    '<GeometryField encoding="PointFromColumns" x="lon" y="lat" z="ratio"/>'
                    '</OGRVRTLayer></OGRVRTDataSource>\n')
    ours, one = os.path.join(folder, "engine.grd"), os.path.join(folder, "engine_one_thread.grd")

    def grid(output, threads=None):
        return bench.engine(["P D G,", "%s, %s, %s, %g, %g, %d, -9999" % (ratios, output, background, distance_km,
                                                                          radius_km, nearest)], threads=threads)

    engine = grid(ours)
    bench.once(engine)
    bench.once(grid(one, threads=1))
    with open(ours, "rb") as f:
        head = f.read(56)
    nx, ny = int.from_bytes(head[4:6], "little"), int.from_bytes(head[6:8], "little")
    xlo, xhi, ylo, yhi = np.frombuffer(head[8:40], "<f8")
    dx, dy = (xhi - xlo) / (nx - 1), (yhi - ylo) / (ny - 1)
    with tempfile.TemporaryDirectory() as work:
        theirs = os.path.join(work, "gdal.grd")
        peer = bench.process(["gdal_grid", "-q", "-a", "invdistnn:power=2:max_points=%d:radius=%.9f:nodata=%g" % (
            nearest, radius_km / KM_PER_DEGREE, 1.70141e38), "-txe", repr(xlo - dx / 2), repr(xhi + dx / 2),
            "-tye", repr(ylo - dy / 2), repr(yhi + dy / 2), "-outsize", str(nx), str(ny), "-ot", "Float32",
            "-of", "GSBG", vrt, theirs])
        bench.row("TORVA grid, %d stations onto %d x %d, against gdal_grid invdistnn" % (stations, nx, ny), engine,
                  peer, 0.6, "identical on 1 and %d threads" % len(bench.cores) if same_bytes(ours, one)
                  else "DIFFERENT on 1 and %d threads" % len(bench.cores))
        if not same_bytes(ours, one):
            bench.all_good = False


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "--numpy-series":
        numpy_series(*sys.argv[2:])
        return
    if len(sys.argv) == 5 and sys.argv[1] == "--numpy-ndvi":
        numpy_ndvi(*sys.argv[2:])
        return
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--data", default=os.path.join(ROOT, "bench", "out", "ratios"))
    parser.add_argument("--cores", default=",".join(str(c) for c in sorted(os.sched_getaffinity(0))[:4]))
    parser.add_argument("--pairs", type=int, default=5)
    parser.add_argument("--only", default="series,ndvi,reprojection,torva")
    args = parser.parse_args()
    program = os.path.abspath(os.path.join(args.build, "bin", "mvp5dos"))
    if not os.access(program, os.X_OK):
        sys.exit("no %s: build first (cmake --build %s)" % (program, args.build))
    cores = [int(c) for c in args.cores.split(",") if c]
    bench = Bench(program, cores, args.pairs)
    print("pinned to cores %s of %d; load average %.2f %.2f %.2f; median of %d interleaved pairs" % (
        args.cores, os.cpu_count(), *os.getloadavg(), args.pairs))
    print("%-62s %8s %8s %7s %8s" % ("measure", "ours s", "peer s", "ratio", "goal"), flush=True)
    only = set(args.only.split(","))
    if "series" in only:
        series(bench, args.data)
    if "ndvi" in only:
        ndvi(bench, args.data)
    if "reprojection" in only:
        reprojection(bench, args.data)
    if "torva" in only:
        torva(bench, args.data)
    print("load average %.2f %.2f %.2f at the end" % os.getloadavg())
    sys.exit(0 if bench.all_good else 1)


if __name__ == "__main__":
    main()
