#!/usr/bin/python3
"""Series statistics benchmark: mvp5dos against numpy on the same files.

Generates a season of NDVI-like images when they are not there yet, then
for MAX, AVG, MEDIAN, STDDEV and SLOPE times the console program (a process
per run, reading the images and writing the output image) and an
independent numpy implementation (reading the same images and writing the
same output), checks that both outputs are identical byte for byte, and
prints the times and their ratio (mvp5dos / numpy; below 1 is faster).

usage: run.py [--build build] [--data bench/out/series] [--repeat 3]
              [--count 36] [--size 2000]
"""
import argparse
import os
import subprocess
import sys
import time

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate  # noqa: E402
import orb  # noqa: E402
import peers  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# statistic, console command, numpy peer, factor parameter
STATISTICS = [
    ("MAX", "P S X", peers.series_max, None),
    ("AVG", "P S A", peers.series_avg, None),
    ("MEDIAN", "P S I", peers.series_median, None),
    ("STDDEV", "P S V", peers.series_stddev, None),
    ("SLOPE", "P S L", lambda s, lo, hi, m: peers.series_slope(s, lo, hi, m, 1.0), "1"),
]


def read_list(data):
    with open(os.path.join(data, "season.lst")) as f:
        lines = f.read().splitlines()
    # names are relative to the data folder, where mvp5dos runs
    return [os.path.join(data, line.split(",", 1)[1].strip()) for line in lines[1:]]


def numpy_run(images, peer, output):
    """The whole numpy job: read the images, compute, write the image."""
    first = orb.read_header(images[0])
    lo, hi, missing = first[168], first[169], first[170]  # type 1 keeps these in the file
    stack = np.stack([orb.read_pixels(p) for p in images])
    result = peer(stack, lo, hi, missing)
    head = bytearray(first)
    head[38:118] = b" " * 80  # a series image has a blank title
    orb.write_image(output, bytes(head), result)


def best_time(job, repeat):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        job()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--data", default=os.path.join(ROOT, "bench", "out", "series"))
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--count", type=int, default=36)
    parser.add_argument("--size", type=int, default=2000)
    args = parser.parse_args()

    program = os.path.join(args.build, "bin", "mvp5dos")
    if not os.access(program, os.X_OK):
        sys.exit("no %s: build first (cmake --build %s)" % (program, args.build))
    if not os.path.exists(os.path.join(args.data, "season.lst")):
        print("generating %d images of %d x %d in %s" % (args.count, args.size, args.size, args.data))
        generate.generate(args.data, args.count, args.size, 7)
    images = read_list(args.data)
    list_file = os.path.join(args.data, "season.lst")

    print("%d images of %d pixels; best of %d runs" % (len(images), orb.read_pixels(images[0]).size, args.repeat))
    print("%-8s %12s %12s %8s  %s" % ("", "mvp5dos [s]", "numpy [s]", "ratio", "outputs"), flush=True)
    failures = 0
    for name, command, peer, factor in STATISTICS:
        ours = os.path.join(args.data, "mvp5dos_%s.img" % name.lower())
        theirs = os.path.join(args.data, "numpy_%s.img" % name.lower())
        parameters = "%s, %s" % (list_file, ours) + (", " + factor if factor else "")

        def console():
            r = subprocess.run([program, command + ",", parameters], capture_output=True, text=True, cwd=args.data)
            if r.returncode != 0 or "ERROR" in r.stdout:
                sys.exit("mvp5dos failed:\n" + r.stdout)

        t_ours = best_time(console, args.repeat)
        t_numpy = best_time(lambda: numpy_run(images, peer, theirs), args.repeat)
        with open(ours, "rb") as a, open(theirs, "rb") as b:
            same = a.read() == b.read()
        failures += not same
        print("%-8s %12.3f %12.3f %8.3f  %s" % (name, t_ours, t_numpy, t_ours / t_numpy,
                                                "identical" if same else "DIFFERENT"), flush=True)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
