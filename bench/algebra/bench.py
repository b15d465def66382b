#!/usr/bin/python3
"""Image algebra and moving-window filter against numpy, side by side.

Runs, on two 2000 x 2000 images of random classes (once with every class
valid, once as type-1 images where about 5 % of the pixels hold the classes
0 and 1 below the valid range):
  - "P I A" with an NDVI-style formula and with an @IF formula,
  - "P I F" with median and mean filters of width 3 and 5,
each through mvp5dos (process start, file reading and writing included) and
the same computation in numpy (file reading and writing included), checks
that the two outputs hold identical pixels and prints the best times and the
ratio mvp5dos / numpy (below 1: mvp5dos is faster). Exit code 1 when an
output differs.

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
REPEATS = 3
HEADER = 512


def orb_header(height, width, title=b"", image_type=0):
    h = bytearray(HEADER)
    h[22] = image_type
    h[24] = 8                                   # bits per pixel
    h[30:32] = height.to_bytes(2, "little")
    h[32:34] = width.to_bytes(2, "little")
    h[38:118] = title.ljust(80, b" ")[:80]
    h[169] = 255                                # UPPER
    h[171] = 0x81                               # M = 1.0 (6-byte real)
    return bytes(h)


def write_image(path, pixels, image_type):
    with open(path, "wb") as f:
        f.write(orb_header(*pixels.shape, image_type=image_type))
        f.write(pixels.tobytes())


def read_pixels(path):
    return np.fromfile(path, dtype=np.uint8, offset=HEADER).reshape(SIZE, SIZE)


# The valid classes of the two data sets: type 0 keeps 0..255, type 1 2..255
# (its MISSING is 0 either way).
LOWER = {0: 0, 1: 2}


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


def finish(v, inputs, lower, out_path, title):
    """Any input outside lower..255, or a value outside it, gives MISSING 0."""
    ok = (v >= lower) & (v <= 255)
    for image in inputs:
        ok &= image >= lower
    out = np.where(ok, np.rint(np.where(ok, v, 0)), 0).astype(np.uint8)
    with open(out_path, "wb") as f:
        f.write(orb_header(SIZE, SIZE, title))
        f.write(out.tobytes())


def numpy_ndvi(a_path, b_path, out_path, lower):
    a8, b8 = read_pixels(a_path), read_pixels(b_path)
    a, b = a8.astype(np.float64), b8.astype(np.float64)
    v = r6(r6(divide(r6(a - b), r6(a + b)) * 100) + 100)
    finish(v, (a8, b8), lower, out_path, b"(A-B)/(A+B)*100+100")


def numpy_if(a_path, b_path, out_path, lower):
    a8, b8 = read_pixels(a_path), read_pixels(b_path)
    a, b = a8.astype(np.float64), b8.astype(np.float64)
    v = np.where(a > b, r6(r6(a - b) * 2), r6(b / 3))
    finish(v, (a8, b8), lower, out_path, b"@IF(A>B,(A-B)*2,B/3)")


def box_sum(values, w):
    s = np.zeros((SIZE + 1, SIZE + 1), dtype=np.int64)
    s[1:, 1:] = values.cumsum(0, dtype=np.int64).cumsum(1)
    return s[w:, w:] - s[:-w, w:] - s[w:, :-w] + s[:-w, :-w]


def numpy_filter(kind, w, lower):
    def run(in_path, out_path):
        img = read_pixels(in_path)
        h = w // 2
        inner = slice(h, SIZE - h)
        valid = img >= lower
        out = np.zeros_like(img)
        if kind == "median":
            win = sliding_window_view(img, (w, w)).reshape(SIZE - w + 1, SIZE - w + 1, w * w)
            if lower == 0:
                k = (w * w - 1) // 2
                result = np.partition(win, k, axis=2)[:, :, k]
            else:
                # Values below the range sort last; the median is the lower
                # middle one of the n valid values.
                keyed = np.where(win >= lower, win.astype(np.uint16), np.uint16(256))
                keyed.sort(axis=2)
                n = box_sum(valid.astype(np.int64), w)
                index = np.maximum((n + 1) // 2 - 1, 0)
                result = np.take_along_axis(keyed, index[:, :, None], axis=2)[:, :, 0].astype(np.uint8)
        elif lower == 0:
            result = np.rint(box_sum(img, w) / (w * w)).astype(np.uint8)
        else:
            n = box_sum(valid.astype(np.int64), w)
            total = box_sum(np.where(valid, img, 0).astype(np.int64), w)
            with np.errstate(divide="ignore", invalid="ignore"):
                result = np.rint(np.where(n > 0, total / np.maximum(n, 1), 0)).astype(np.uint8)
        centre = img[inner, inner]
        out[inner, inner] = np.where(valid[inner, inner], result, centre)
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
    all_same = True
    print("%-44s %10s %10s %8s %s" % ("case", "mvp5dos s", "numpy s", "ratio", "identical"))
    with tempfile.TemporaryDirectory() as d:
        a, b = os.path.join(d, "a.img"), os.path.join(d, "b.img")
        ours, theirs = os.path.join(d, "ours.img"), os.path.join(d, "numpy.img")
        for image_type, label in ((0, "all valid"), (1, "5 % below range")):
            lower = LOWER[image_type]
            for path in (a, b):
                pixels = rng.integers(0, 256, (SIZE, SIZE), dtype=np.uint8)
                if image_type == 1:
                    pixels = np.where(rng.random((SIZE, SIZE)) < 0.05, rng.integers(0, 2, (SIZE, SIZE)),
                                      np.maximum(pixels, 2)).astype(np.uint8)
                write_image(path, pixels, image_type)

            def engine(*words):
                def run():
                    r = subprocess.run([mvp5dos] + list(words), capture_output=True, text=True)
                    if r.returncode != 0:
                        sys.exit("mvp5dos failed: " + r.stdout)
                return run

            cases = [
                ("algebra (A-B)/(A+B)*100+100",
                 engine("P", "I", "A,", "(A-B)/(A+B)*100+100,", ours + ",", "A,", a + ",", "B,", b),
                 lambda: numpy_ndvi(a, b, theirs, lower)),
                ("algebra @IF(A>B,(A-B)*2,B/3)",
                 engine("P", "I", "A,", "@IF(A>B,(A-B)*2,B/3),", ours + ",", "A,", a + ",", "B,", b),
                 lambda: numpy_if(a, b, theirs, lower)),
            ]
            for kind, code in (("median", 4), ("mean", 3)):
                for w in (3, 5):
                    run_numpy = numpy_filter(kind, w, lower)
                    cases.append(("filter %s width %d" % (kind, w),
                                  engine("P", "I", "F,", a + ",", ours + ",", "%d," % w, str(code)),
                                  (lambda f: lambda: f(a, theirs))(run_numpy)))

            for name, ours_fn, numpy_fn in cases:
                t_ours = best_of(ours_fn)
                t_numpy = best_of(numpy_fn)
                same = open(ours, "rb").read()[HEADER:] == open(theirs, "rb").read()[HEADER:]
                all_same &= same
                print("%-44s %10.4f %10.4f %8.2f %s" % (name + ", " + label, t_ours, t_numpy, t_ours / t_numpy,
                                                        "yes" if same else "NO"))
    sys.exit(0 if all_same else 1)


if __name__ == "__main__":
    main()
