"""The series statistics written independently with numpy, from the rules of
the statistics: a class is valid inside the valid range; a pixel without a
valid value gets the missing class; rounding is half to even (np.rint).
Each function takes the stack of images (images x pixels, uint8) and
returns the output classes."""
import numpy as np

BLOCK = 1 << 18  # pixels per step, to keep the int64 temporaries small


def _blocks(stack):
    for start in range(0, stack.shape[1], BLOCK):
        yield start, stack[:, start:start + BLOCK]


def _valid(x, lo, hi):
    return (x >= lo) & (x <= hi)


def series_max(stack, lo, hi, missing):
    out = np.empty(stack.shape[1], np.uint8)
    for s, x in _blocks(stack):
        ok = _valid(x, lo, hi)
        top = np.where(ok, x, 0).max(axis=0)
        out[s:s + x.shape[1]] = np.where(ok.any(axis=0), top, missing)
    return out


def series_avg(stack, lo, hi, missing):
    out = np.empty(stack.shape[1], np.uint8)
    for s, x in _blocks(stack):
        ok = _valid(x, lo, hi)
        n = ok.sum(axis=0)
        total = np.where(ok, x, 0).sum(axis=0, dtype=np.int64)
        with np.errstate(invalid="ignore", divide="ignore"):
            mean = np.rint(total / n)
        out[s:s + x.shape[1]] = np.where(n > 0, mean, missing).astype(np.uint8)
    return out


def series_median(stack, lo, hi, missing):
    # Invalid values sort last (256); the median is the ceil(n / 2)-th value.
    out = np.empty(stack.shape[1], np.uint8)
    for s, x in _blocks(stack):
        ok = _valid(x, lo, hi)
        n = ok.sum(axis=0)
        ordered = np.sort(np.where(ok, x.astype(np.uint16), 256), axis=0)
        k = np.maximum((n + 1) // 2 - 1, 0)
        median = np.take_along_axis(ordered, k[None, :], axis=0)[0]
        out[s:s + x.shape[1]] = np.where(n > 0, median, missing).astype(np.uint8)
    return out


def series_stddev(stack, lo, hi, missing):
    out = np.empty(stack.shape[1], np.uint8)
    for s, x in _blocks(stack):
        ok = _valid(x, lo, hi)
        v = np.where(ok, x, 0).astype(np.int64)
        n = ok.sum(axis=0, dtype=np.int64)
        total = v.sum(axis=0)
        squares = (v * v).sum(axis=0)
        with np.errstate(invalid="ignore", divide="ignore"):
            deviation = np.rint(np.sqrt((n * squares - total * total) / (n * (n - 1))))
        out[s:s + x.shape[1]] = np.where(n > 1, deviation, missing).astype(np.uint8)
    return out


def series_slope(stack, lo, hi, missing, factor=1.0):
    # Least squares of the valid values against the positions 1, 2, ... of
    # their images: n*Sxy - Sx*Sy over n*Sxx - Sx*Sx.
    out = np.empty(stack.shape[1], np.uint8)
    positions = np.arange(1, stack.shape[0] + 1, dtype=np.int64)[:, None]
    for s, x in _blocks(stack):
        ok = _valid(x, lo, hi)
        y = np.where(ok, x, 0).astype(np.int64)
        p = np.where(ok, positions, 0)
        n = ok.sum(axis=0, dtype=np.int64)
        sx, sy = p.sum(axis=0), y.sum(axis=0)
        sxx, sxy = (p * p).sum(axis=0), (p * y).sum(axis=0)
        with np.errstate(invalid="ignore", divide="ignore"):
            slope = np.rint(factor * (n * sxy - sx * sy) / (n * sxx - sx * sx)) + 100
        slope = np.clip(np.nan_to_num(slope), lo, hi)
        out[s:s + x.shape[1]] = np.where(n > 1, slope, missing).astype(np.uint8)
    return out


def series_maxdate(stack, lo, hi, missing):
    # The position (1, 2, ...) of the first image holding the largest valid
    # value; argmax gives the first of equal ones.
    out = np.empty(stack.shape[1], np.uint8)
    for s, x in _blocks(stack):
        ok = _valid(x, lo, hi)
        keyed = np.where(ok, x.astype(np.int16), -1)
        position = keyed.argmax(axis=0) + 1
        out[s:s + x.shape[1]] = np.where(ok.any(axis=0), position, missing).astype(np.uint8)
    return out
