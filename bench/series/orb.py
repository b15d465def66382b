"""Native image files for the series benchmark, written and read with numpy:
a 512-byte header (little-endian integers, 6-byte reals) and 8-bit pixels."""
import math

import numpy as np

HEADER_SIZE = 512


def real6(value):
    """The 6-byte real of a float: exponent byte (bias 129), 39 fraction bits
    and the sign in the top bit of the last byte; nearest, halves away from
    zero."""
    out = bytearray(6)
    if value == 0:
        return bytes(out)
    fraction, exponent = math.frexp(abs(value))  # [0.5, 1)
    scaled = math.floor(math.ldexp(fraction, 40) + 0.5)  # halves away from zero
    if scaled >= 1 << 40:
        scaled >>= 1
        exponent += 1
    mantissa = scaled - (1 << 39)
    out[0] = exponent - 1 + 129
    out[1:6] = mantissa.to_bytes(5, "little")
    if value < 0:
        out[5] |= 0x80
    return bytes(out)


def header(image_type, height, width, lower, upper, missing, m, b, decimals, title=""):
    h = bytearray(HEADER_SIZE)
    h[22] = image_type
    h[24] = 8
    h[30:32] = int(height).to_bytes(2, "little", signed=True)
    h[32:34] = int(width).to_bytes(2, "little", signed=True)
    h[38:118] = title.encode("ascii")[:80].ljust(80, b" ")
    h[168], h[169], h[170] = lower, upper, missing
    h[171:177] = real6(m)
    h[177:183] = real6(b)
    h[183] = decimals
    return bytes(h)


def write_image(path, head, pixels):
    with open(path, "wb") as f:
        f.write(head)
        f.write(np.ascontiguousarray(pixels, dtype=np.uint8).tobytes())


def read_header(path):
    with open(path, "rb") as f:
        return f.read(HEADER_SIZE)


def read_pixels(path):
    return np.fromfile(path, dtype=np.uint8, offset=HEADER_SIZE)


def with_grid(head, projection, lat_center, long_center, x_center, y_center, dx, dy):
    """The header with its georeferencing: projection code, centre, the
    row and column of the centre, and the pixel size."""
    h = bytearray(head)
    h[23] = projection
    for offset, value in ((120, lat_center), (126, long_center), (132, x_center), (138, y_center), (144, dx),
                          (150, dy)):
        h[offset:offset + 6] = real6(value)
    return bytes(h)
