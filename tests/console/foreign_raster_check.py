"""What the foreign-raster checks share: running command files through
mvp5dos, native images written through "PROCESS HEADER EDIT", and their
headers read back.
"""
import os
import struct
import subprocess
import sys

import numpy as np

HEADER_FIELDS = ("IMAGE_TYPE PROJECTION HEIGHT WIDTH LAT_CENTER LONG_CENTER X_CENTER Y_CENTER DX DY "
                 "PARALLEL1 PARALLEL2 LOWER UPPER MISSING M B DECIMALS").split()


def run(mvp5dos, directory, lines, expect_error=None):
    """Runs the command lines as one command file; returns the output."""
    cmd = os.path.join(directory, "check.cmd")
    with open(cmd, "w") as f:
        f.write("".join(line + "\r\n" for line in lines))
    result = subprocess.run([mvp5dos, cmd], cwd=directory, capture_output=True, text=True)
    if expect_error is None and result.returncode != 0:
        sys.exit("mvp5dos failed on %s: %s" % (lines, result.stdout))
    # A refusal is reported once: as the pending error, not also in a box.
    if expect_error is not None and (result.returncode != 1 or result.stdout.count(expect_error) != 1):
        sys.exit("mvp5dos should fail with %r, said once, on %s: %s" % (expect_error, lines, result.stdout))
    return result.stdout


def write_native(mvp5dos, directory, name, pixels, **fields):
    """An 8-bit native image of the pixels (rows x columns, uint8) with the
    header fields given (the rest as a new header has them): a new image of
    that size, its header edited, then its pixels written in place (a header
    is written only into an image that holds the pixels it announces)."""
    height, width = pixels.shape
    run(mvp5dos, directory, ['PROCESS IMAGES NEW, "%s, %d, %d, 0"' % (name, width, height)])
    values = {"IMAGE_TYPE": 0, "PROJECTION": 0, "LOWER": 0, "UPPER": 255, "MISSING": 0, "M": 1, "B": 0,
              "DECIMALS": 0, "PARALLEL1": 0, "PARALLEL2": 0, "LAT_CENTER": 0, "LONG_CENTER": 0,
              "X_CENTER": 0, "Y_CENTER": 0, "DX": 0, "DY": 0}
    values.update(fields)
    values["HEIGHT"], values["WIDTH"] = pixels.shape
    params = ", ".join([name, "check image"] + [repr(values[k]) for k in HEADER_FIELDS])
    run(mvp5dos, directory, ['PROCESS HEADER EDIT, "%s"' % params])
    with open(os.path.join(directory, name), "r+b") as f:
        f.seek(512)
        f.write(pixels.astype(np.uint8).tobytes())


def real6(b):
    """The value of a 6-byte real of the native header."""
    if b[0] == 0:
        return 0.0
    mantissa = int.from_bytes(b[1:6], "little") & (2 ** 39 - 1)
    value = (1 + mantissa / 2 ** 39) * 2.0 ** (b[0] - 129)
    return -value if b[5] & 0x80 else value


def read_native(path):
    """(header fields, pixels) of an 8-bit native image."""
    with open(path, "rb") as f:
        data = f.read()
    h = {"PROJECTION": data[23], "LOWER": data[168], "UPPER": data[169], "TITLE": data[38:118].decode("latin-1")}
    h["HEIGHT"], h["WIDTH"] = struct.unpack_from("<hh", data, 30)
    for i, name in enumerate(("LAT_CENTER LONG_CENTER X_CENTER Y_CENTER DX DY").split()):
        h[name] = real6(data[120 + 6 * i:126 + 6 * i])
    pixels = np.frombuffer(data[512:], dtype=np.uint8)
    return h, pixels.reshape(h["HEIGHT"], h["WIDTH"])


def centre(h, row, column):
    """Longitude and latitude of a pixel centre of a geographic image."""
    return (h["LONG_CENTER"] + (column - h["X_CENTER"]) * h["DX"],
            h["LAT_CENTER"] + (h["Y_CENTER"] - row) * h["DY"])


def gdal_centre(gt, row, column):
    return gt[0] + (column + 0.5) * gt[1], gt[3] + (row + 0.5) * gt[5]


def check(condition, message):
    if not condition:
        sys.exit(message)
