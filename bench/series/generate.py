#!/usr/bin/python3
"""Writes a season of NDVI-like native images for the series benchmark.

36 ten-day images (type 1: classes 2 to 255 carry a value, 0 is missing,
1 is below the range) of a smooth landscape with a seasonal green-up, noise,
a lake of missing class 0, drifting cloud patches of class 0, scattered
class-1 pixels and a few saturated 255s; and the list file that names them.

usage: generate.py OUTPUT_DIR [--count 36] [--size 2000] [--seed 7]
"""
import argparse
import os

import numpy as np

import orb

TYPE_NDVI = 1


def smooth_field(rng, size, cells):
    """A smooth random field in [0, 1): a coarse grid interpolated bilinearly."""
    grid = rng.random((cells + 1, cells + 1))
    axis = np.linspace(0, cells, size, endpoint=False)
    i = axis.astype(int)
    f = axis - i
    rows = grid[i] * (1 - f)[:, None] + grid[i + 1] * f[:, None]
    return rows[:, i] * (1 - f)[None, :] + rows[:, i + 1] * f[None, :]


def generate(out_dir, count, size, seed):
    rng = np.random.default_rng(seed)
    os.makedirs(out_dir, exist_ok=True)
    base = 40 + 120 * smooth_field(rng, size, 12)
    amplitude = 20 + 60 * smooth_field(rng, size, 8)
    phase = smooth_field(rng, size, 5)
    lake = smooth_field(rng, size, 6) > 0.88
    head = orb.header(TYPE_NDVI, size, size, 2, 255, 0, 1 / 256, -0.3203125, 2, "NDVI dekad")
    names = []
    for t in range(count):
        season = np.sin(2 * np.pi * (t / count + phase))
        value = base + amplitude * season + rng.normal(0, 6, (size, size))
        pixels = np.clip(np.rint(value), 2, 255).astype(np.uint8)
        clouds = smooth_field(rng, size, 16) > 0.8  # about 5 % under cloud
        pixels[clouds] = 0
        pixels[lake] = 0
        pixels[rng.random((size, size)) < 0.01] = 1
        pixels[rng.random((size, size)) < 0.002] = 255
        name = "ndvi_%02d.img" % (t + 1)
        orb.write_image(os.path.join(out_dir, name), head, pixels)
        names.append(name)
    with open(os.path.join(out_dir, "season.lst"), "w", newline="") as f:
        f.write("Files, A\r\n")
        for n, name in enumerate(names, 1):
            f.write("%d, %s\r\n" % (n, name))
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out_dir")
    parser.add_argument("--count", type=int, default=36)
    parser.add_argument("--size", type=int, default=2000)
    parser.add_argument("--seed", type=int, default=7)
    args = parser.parse_args()
    generate(args.out_dir, args.count, args.size, args.seed)


if __name__ == "__main__":
    main()
