"""Native ORB images for the checks against other implementations: the
512-byte header (little-endian integers, 6-byte reals) and 8-bit pixels."""
import math
import struct


def real6(v):
    """The 6-byte real of the native header (halves to even)."""
    if v == 0:
        return bytes(6)
    m, e = math.frexp(abs(v))
    scaled = round(m * 2 ** 40)
    if scaled >= 2 ** 40:
        scaled, e = 2 ** 39, e + 1
    mant = scaled - 2 ** 39
    b = [e - 1 + 129] + [(mant >> (8 * i)) & 0xFF for i in range(5)]
    if v < 0:
        b[5] |= 0x80
    return bytes(b)


def header(projection, height, width, latc, lonc, xc, yc, dx, dy, p1=0.0, p2=0.0,
           lower=1, upper=255, missing=0, m=1.0, b=0.0, decimals=0):
    """A header of the user type 200, which keeps its calibration."""
    h = bytearray(512)
    h[22] = 200
    h[23] = projection
    h[24] = 8
    struct.pack_into("<hh", h, 30, height, width)
    h[38:118] = b" " * 80
    for off, v in zip(range(120, 168, 6), (latc, lonc, xc, yc, dx, dy, p1, p2)):
        h[off:off + 6] = real6(v)
    h[168], h[169], h[170] = lower, upper, missing
    h[171:177] = real6(m)
    h[177:183] = real6(b)
    h[183] = decimals
    return h
