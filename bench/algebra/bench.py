#!/usr/bin/python3
"""Image algebra and moving-window filter against numpy, side by side.

Runs, on two 2000 x 2000 images of random classes:
  - "P I A" with an NDVI-style formula and with an @IF formula,
  - "P I F" with median and mean filters of width 3 and 5,
each through mvp5dos (process start, file reading and writing included) and
the same computation in numpy (file reading and writing included), checks
that the two outputs are identical pixel for pixel and prints the times and
the ratio numpy / mvp5dos (above 1: mvp5dos is faster).

Usage: bench/algebra/bench.py [build/bin/mvp5dos]
Not a test: it is not registered with ctest.
"""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
from numpy.lib.stride_tricks import sliding_window_view

SIZE = 2000
REPEATS = 5
HEADER = 512


def orb_header(height, width, title=b""):
    h = bytearray(HEADER)
    h[24] = 8                                   # bits per pixel
    h[30:32] = height.to_bytes(2, "little")
    h[32:34] = width.to_bytes(2, "little")
    h[38:118] = title.ljust(80, b" ")[:80]
    h[169] = 255                                # UPPER
    h[171] = 0x81                               # M = 1.0 (6-byte real)
    return bytes(h)


def write_image(path, pixels):
    with open(path, "wb") as f:
        f.write(orb_header(*pixels.shape))
        f.write(pixels.tobytes())


def read_pixels(path):
    return np.fromfile(path, dtype=np.uint8, offset=HEADER).reshape(SIZE, SIZE)


# --- the numpy peers -------------------------------------------------------

def r6(x):
    """Rounds float64 values to the 40 significant bits of the 6-byte real."""
    u = x.view(np.uint64)
    u = (u + np.uint64(0x1000)) & ~np.uint64(0x1FFF)  # halves away from zero
    return u.view(np.float64)


def divide(a, b):
    with np.errstate(divide="ignore", invalid="ignore"):
        q = r6(a / b)
    return np.where(b == 0, -2147483647.0, q)


def finish(v, out_path, title):
    """Valid range 0..255 (type 0 images): outside gives MISSING 0."""
    ok = (v >= 0) & (v <= 255)
    out = np.where(ok, np.rint(np.where(ok, v, 0)), 0).astype(np.uint8)
    with open(out_path, "wb") as f:
        f.write(orb_header(SIZE, SIZE, title))
        f.write(out.tobytes())


def numpy_ndvi(a_path, b_path, out_path):
    a = read_pixels(a_path).astype(np.float64)
    b = read_pixels(b_path).astype(np.float64)
    v = r6(r6(divide(r6(a - b), r6(a + b)) * 100) + 100)
    finish(v, out_path, b"(A-B)/(A+B)*100+100")


def numpy_if(a_path, b_path, out_path):
    a = read_pixels(a_path).astype(np.float64)
    b = read_pixels(b_path).astype(np.float64)
    v = np.where(a > b, r6(r6(a - b) * 2), r6(b / 3))
    finish(v, out_path, b"@IF(A>B,(A-B)*2,B/3)")


def numpy_filter(kind, w):
    def run(in_path, out_path):
        img = read_pixels(in_path)
        h = w // 2
        out = np.zeros_like(img)
        if kind == "median":
            win = sliding_window_view(img, (w, w)).reshape(SIZE - w + 1, SIZE - w + 1, w * w)
            k = (w * w - 1) // 2
            out[h:SIZE - h, h:SIZE - h] = np.partition(win, k, axis=2)[:, :, k]
        else:
            s = np.zeros((SIZE + 1, SIZE + 1), dtype=np.int64)
            s[1:, 1:] = img.cumsum(0, dtype=np.int64).cumsum(1)
            box = s[w:, w:] - s[:-w, w:] - s[w:, :-w] + s[:-w, :-w]
            out[h:SIZE - h, h:SIZE - h] = np.rint(box / (w * w)).astype(np.uint8)
        with open(out_path, "wb") as f:
            f.write(open(in_path, "rb").read(HEADER))
            f.write(out.tobytes())
    return run


# --- timing ----------------------------------------------------------------

def best_of(fn):
    best = None
    for _ in range(REPEATS):
        start = time.perf_counter()
        fn()
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    mvp5dos = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/bin/mvp5dos")
    rng = np.random.default_rng(11)
    with tempfile.TemporaryDirectory() as d:
        a, b = os.path.join(d, "a.img"), os.path.join(d, "b.img")
        write_image(a, rng.integers(0, 256, (SIZE, SIZE), dtype=np.uint8))
        write_image(b, rng.integers(0, 256, (SIZE, SIZE), dtype=np.uint8))
        ours, theirs = os.path.join(d, "ours.img"), os.path.join(d, "numpy.img")

        def engine(*words):
            def run():
                r = subprocess.run([mvp5dos] + list(words), capture_output=True, text=True)
                if r.returncode != 0:
                    sys.exit("mvp5dos failed: " + r.stdout)
            return run

        cases = [
            ("algebra (A-B)/(A+B)*100+100",
             engine("P", "I", "A,", "(A-B)/(A+B)*100+100,", ours + ",", "A,", a + ",", "B,", b),
             lambda: numpy_ndvi(a, b, theirs)),
            ("algebra @IF(A>B,(A-B)*2,B/3)",
             engine("P", "I", "A,", "@IF(A>B,(A-B)*2,B/3),", ours + ",", "A,", a + ",", "B,", b),
             lambda: numpy_if(a, b, theirs)),
        ]
        for kind, code in (("median", 4), ("mean", 3)):
            for w in (3, 5):
                run_numpy = numpy_filter(kind, w)
                cases.append(("filter %s width %d" % (kind, w),
                              engine("P", "I", "F,", a + ",", ours + ",", "%d," % w, str(code)),
                              (lambda f: lambda: f(a, theirs))(run_numpy)))

        print("%-32s %10s %10s %8s %s" % ("case", "mvp5dos s", "numpy s", "ratio", "identical"))
        for name, ours_fn, numpy_fn in cases:
            t_ours = best_of(ours_fn)
            t_numpy = best_of(numpy_fn)
            same = open(ours, "rb").read() == open(theirs, "rb").read()
            print("%-32s %10.4f %10.4f %8.2f %s" % (name, t_ours, t_numpy, t_numpy / t_ours, "yes" if same else "NO"))


if __name__ == "__main__":
    main()
