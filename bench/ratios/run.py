#!/usr/bin/python3
"""The engine's speed as ratios against peers measured in the same run.

On a season of 36 NDVI-like images per size (4000 x 4000 and 8000 x 8000
by default; generated once into the data folder), prints:
  - series AVG, MEDIAN, MAXDATE and SLOPE through mvp5dos against numpy
    (both read the images and write the output image);
  - series AVG against `cat` of its 36 input files;
  - the NDVI-style algebra (A-B)/(A+B)*100+100 over the first two images
    against numpy (rounding every step to the 6-byte real as the engine
    does) and against `cat` of its two inputs;
  - the reprojection of a 4000 x 4000 geographic image into a Lambert
    azimuthal grid of 4000 x 4000 against default `gdalwarp -r near` and
    against `gdalwarp -r near -multi -wo NUM_THREADS=ALL_CPUS`, with the
    share of pixels identical to exact `gdalwarp -et 0`;
  - for each engine measure, one thread (VELDRA_THREADS=1) against all
    cores.
Every time is the best of --repeat runs, each a process of its own on
files in the page cache; every output is checked against its peer's.
Prints the core count and the load of the machine before and after: the
machines are shared, so only the ratios of one run count.

usage: run.py [--build build] [--data bench/out/ratios] [--sizes 4000,8000]
              [--count 36] [--repeat 3] [--reproject-size 4000]
Not a test: it is not registered with ctest. Exit code 1 when an output
differs from its peer's.
"""
import argparse
import os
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
# statistic, console command, numpy peer, factor parameter
STATISTICS = [
    ("AVG", "P S A", peers.series_avg, None),
    ("MEDIAN", "P S I", peers.series_median, None),
    ("MAXDATE", "P S T", peers.series_maxdate, None),
    ("SLOPE", "P S L", lambda s, lo, hi, m: peers.series_slope(s, lo, hi, m, 1.0), "1"),
]


class Bench:
    def __init__(self, program, repeat):
        self.program = program
        self.repeat = repeat
        self.all_same = True
        self.rows = []

    def best(self, job, repeat=None):
        times = []
        for _ in range(repeat or self.repeat):
            start = time.perf_counter()
            job()
            times.append(time.perf_counter() - start)
        return min(times)

    def engine(self, words, threads=None, cwd=None):
        """A job running mvp5dos (on `threads` threads, else all cores)."""
        env = dict(os.environ)
        env.pop("VELDRA_THREADS", None)
        if threads:
            env["VELDRA_THREADS"] = str(threads)

        def run():
            r = subprocess.run([self.program] + words, capture_output=True, text=True, env=env, cwd=cwd)
            if r.returncode != 0 or "ERROR" in r.stdout:
                sys.exit("mvp5dos failed: " + r.stdout)
        return run

    @staticmethod
    def cat(files):
        def run():
            subprocess.run(["cat"] + files, stdout=subprocess.DEVNULL, check=True)
        return run

    def row(self, measure, ours, theirs, goal, same=None):
        ratio = ours / theirs
        met = "" if goal is None else ("met" if ratio <= goal else "NOT MET")
        if same is not None:
            self.all_same &= same
        self.rows.append((measure, ours, theirs, ratio, goal, met, same))
        print("%-58s %9.3f %9.3f %7.3f %6s %-8s %s" % (
            measure, ours, theirs, ratio, "" if goal is None else "<= %g" % goal, met,
            "" if same is None else ("identical" if same else "DIFFERENT")), flush=True)


def same_pixels(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        return fa.read()[orb.HEADER_SIZE:] == fb.read()[orb.HEADER_SIZE:]


def series_numpy(images, peer, output):
    first = orb.read_header(images[0])
    lo, hi, missing = first[168], first[169], first[170]
    stack = np.stack([orb.read_pixels(p) for p in images])
    result = peer(stack, lo, hi, missing)
    orb.write_image(output, first, result)


def ndvi_numpy(a_path, b_path, output):
    head = orb.read_header(a_path)
    lo, hi, missing = head[168], head[169], head[170]
    a8, b8 = orb.read_pixels(a_path), orb.read_pixels(b_path)
    a, b = a8.astype(np.float64), b8.astype(np.float64)
    r6 = algebra_peers.r6
    v = r6(r6(algebra_peers.divide(r6(a - b), r6(a + b)) * 100) + 100)
    ok = (v >= lo) & (v <= hi) & (a8 >= lo) & (a8 <= hi) & (b8 >= lo) & (b8 <= hi)
    out = np.where(ok, np.rint(np.where(ok, v, 0)), missing).astype(np.uint8)
    orb.write_image(output, head, out)


def series_and_algebra(bench, data, size, count):
    folder = os.path.join(data, "season_%d" % size)
    if not os.path.exists(os.path.join(folder, "season.lst")):
        print("generating %d images of %d x %d in %s" % (count, size, size, folder), flush=True)
        generate.generate(folder, count, size, 7)
    with open(os.path.join(folder, "season.lst")) as f:
        images = [os.path.join(folder, line.split(",", 1)[1].strip()) for line in f.read().splitlines()[1:]]
    list_file = os.path.join(folder, "season.lst")
    ours, theirs = os.path.join(folder, "engine.img"), os.path.join(folder, "numpy.img")
    label = "%d x %d" % (size, size)

    avg = None
    for name, command, peer, factor in STATISTICS:
        words = [command + ",", list_file + ", " + ours + (", " + factor if factor else "")]
        t_ours = bench.best(bench.engine(words, cwd=folder))
        t_numpy = bench.best(lambda: series_numpy(images, peer, theirs))
        bench.row("series %s %s, %d images, against numpy" % (name, label, count), t_ours, t_numpy, 0.1,
                  same_pixels(ours, theirs))
        if name == "AVG":
            avg = (words, t_ours)
    words, t_avg = avg
    bench.row("series AVG %s against cat of its %d inputs" % (label, count), t_avg, bench.best(bench.cat(images)),
              1.5)
    bench.row("series AVG %s, one thread against all cores" % label, bench.best(bench.engine(words, threads=1,
                                                                                            cwd=folder)), t_avg,
              None)

    a, b = images[0], images[1]
    words = ["P I A,", "%s, %s, A, %s, B, %s" % (NDVI, ours, a, b)]
    t_ours = bench.best(bench.engine(words))
    bench.row("algebra %s %s against numpy" % (NDVI, label), t_ours, bench.best(lambda: ndvi_numpy(a, b, theirs)),
              0.1, same_pixels(ours, theirs))
    bench.row("algebra %s against cat of its 2 inputs" % label, t_ours, bench.best(bench.cat([a, b])), 2)
    bench.row("algebra %s, one thread against all cores" % label, bench.best(bench.engine(words, threads=1)), t_ours,
              None)


def reprojection(bench, data, size):
    """A geographic image, centre 50 N 10 E, of 0.005 degree pixels into a
    Lambert azimuthal equal-area grid of 500 m pixels around the same
    centre; GDAL reads the same file through a VRT (the raw band after the
    header) with the matching PROJ definitions."""
    folder = os.path.join(data, "reproject_%d" % size)
    os.makedirs(folder, exist_ok=True)
    source, reference = os.path.join(folder, "input.img"), os.path.join(folder, "reference.img")
    centre = (size - 1) / 2.0
    step, metres = 0.01 * 2000 / size, 1000.0 * 2000 / size
    if not os.path.exists(source):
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
    t_ours = bench.best(bench.engine(words))

    with tempfile.TemporaryDirectory() as work:
        theirs = os.path.join(work, "gdal.bin")

        def warp(*extra):
            args = ["gdalwarp", "-q", "-overwrite", "-r", "near", "-of", "ENVI",
                    "-t_srs", "+proj=laea +lat_0=50 +lon_0=10 +R=6370997 +no_defs",
                    "-te", str(-half), str(-half), str(half), str(half), "-ts", str(size), str(size),
                    "-wo", "INIT_DEST=0"] + list(extra) + [vrt, theirs]
            return lambda: subprocess.run(args, check=True)

        label = "reprojection %d x %d" % (size, size)
        t_default = bench.best(warp())
        bench.row(label + " against gdalwarp -r near", t_ours, t_default, 0.5)
        t_multi = bench.best(warp("-multi", "-wo", "NUM_THREADS=ALL_CPUS"))
        bench.row(label + " against gdalwarp -r near -multi (all cores)", t_ours, t_multi, 1.0)
        bench.row(label + ", one thread against all cores", bench.best(bench.engine(words, threads=1)), t_ours,
                  None)
        warp("-et", "0")()
        mine = np.fromfile(ours, np.uint8, offset=orb.HEADER_SIZE)
        exact = np.fromfile(theirs, np.uint8)
        agree = np.count_nonzero(mine == exact) / mine.size if mine.size == exact.size else 0.0
        print("  pixels of the reprojection identical to exact gdalwarp -et 0: %.4f %%" % (100 * agree))
        bench.all_same &= agree == 1.0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--data", default=os.path.join(ROOT, "bench", "out", "ratios"))
    parser.add_argument("--sizes", default="4000,8000")
    parser.add_argument("--count", type=int, default=36)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--reproject-size", type=int, default=4000)
    args = parser.parse_args()
    program = os.path.join(args.build, "bin", "mvp5dos")
    if not os.access(program, os.X_OK):
        sys.exit("no %s: build first (cmake --build %s)" % (program, args.build))

    cores = len(os.sched_getaffinity(0))
    print("%d cores; load average %.2f %.2f %.2f; best of %d runs" % ((cores,) + os.getloadavg() + (args.repeat,)))
    print("%-58s %9s %9s %7s %6s" % ("measure", "engine s", "peer s", "ratio", "goal"), flush=True)
    bench = Bench(program, args.repeat)
    for size in (int(s) for s in args.sizes.split(",") if s):
        series_and_algebra(bench, args.data, size, args.count)
    reprojection(bench, args.data, args.reproject_size)
    print("%d cores; load average %.2f %.2f %.2f at the end" % ((cores,) + os.getloadavg()))
    sys.exit(0 if bench.all_same else 1)


if __name__ == "__main__":
    main()
