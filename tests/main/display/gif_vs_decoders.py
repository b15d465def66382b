#!/usr/bin/env python3
"""The program's GIF writer against an encoder written here from the file
layout it promises (a clear code at every row and after 253 table entries,
9-bit codes, string keys of three digits per pixel), and its files read back
by Pillow, ImageMagick and GDAL: the same pixel indices and palette.

    gif_vs_decoders.py GIF_TOOL
"""
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

LEVELS = (0, 64, 128, 192, 255)


def fixed_palette():
    pal = []
    for i in range(256):
        if i < 125:
            pal.append((LEVELS[i % 5], LEVELS[(i // 5) % 5], LEVELS[i // 25]))
        else:
            pal.append((0, 0, 0))
    return pal


def nearest(rgb):
    best = None
    for i, c in enumerate(fixed_palette()[:125]):
        d = sum((a - b) ** 2 for a, b in zip(rgb, c))
        if best is None or d < best[0]:
            best = (d, i)
    return best[1]


def encode(width, height, rows, palette):
    """The file as the layout describes it, with text keys."""
    out = bytearray(b"GIF87a")
    out += width.to_bytes(2, "little") + height.to_bytes(2, "little") + bytes([0xF7, 0, 0])
    for r, g, b in palette:
        out += bytes([r, g, b])
    out += b"," + bytes(4) + width.to_bytes(2, "little") + height.to_bytes(2, "little") + bytes([7, 8])
    data = bytearray()
    bits = []

    def put(code):
        for i in range(9):
            bits.append((code >> i) & 1)

    for r, row in enumerate(rows, start=1):
        put(256)
        table = {}
        key = "%03d" % row[0]
        code = row[0]
        for p in row[1:]:
            k = key + "%03d" % p
            if k in table:
                key, code = k, table[k]
                continue
            put(code)
            if len(table) == 253:
                put(256)
                table = {}
            else:
                table[k] = 258 + len(table)
            key, code = "%03d" % p, p
        put(code)
    put(257)
    while len(bits) % 8:
        bits.append(0)
    for i in range(0, len(bits), 8):
        data.append(sum(bit << j for j, bit in enumerate(bits[i:i + 8])))
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out += bytes([len(chunk)]) + chunk
    return bytes(out + b"\x00;")


def check_decoders(path, width, height, rows, palette, failures, name):
    im = Image.open(path)
    if im.mode != "P" or im.size != (width, height):
        failures.append(f"{name}: Pillow reads mode {im.mode} size {im.size}")
    else:
        got = list(im.getdata())
        want = [p for row in rows for p in row]
        if got != want:
            failures.append(f"{name}: Pillow reads other indices")
        pal = im.getpalette()[:768]
        if [tuple(pal[i:i + 3]) for i in range(0, 768, 3)] != palette:
            failures.append(f"{name}: Pillow reads another palette")
    # ImageMagick: the colour of every pixel.
    convert = shutil.which("convert")
    if convert:
        ppm = subprocess.run([convert, path, "ppm:-"], capture_output=True, check=True).stdout
        pixels = ppm.split(b"\n", 3)[3]
        want = b"".join(bytes(palette[p]) for row in rows for p in row)
        if pixels != want:
            failures.append(f"{name}: ImageMagick reads other colours")
    else:
        failures.append("ImageMagick's convert is missing")
    try:
        from osgeo import gdal
    except ImportError:
        failures.append("GDAL's Python module is missing")
        return
    ds = gdal.Open(path)
    band = ds.GetRasterBand(1)
    got = band.ReadRaster(0, 0, width, height)
    if got != bytes(p for row in rows for p in row):
        failures.append(f"{name}: GDAL reads other indices")
    ct = band.GetColorTable()
    gpal = [ct.GetColorEntry(i)[:3] for i in range(ct.GetCount())]
    if gpal != palette[:len(gpal)] or len(gpal) != 256:
        failures.append(f"{name}: GDAL reads another palette ({len(gpal)} entries)")


def check_saved_window(tool, tmp, failures):
    """A bitmap window saved as GIF: the same bytes as the encoder gives for
    what the window shows, read back by the decoders, and on the screen the
    fixed palette's colours where the picture holds them."""
    w, h = 83, 41
    levels = LEVELS + (30, 200)  # two levels off the palette go to the nearest
    rgb = [[(levels[(x // 3) % 7], levels[(y // 2) % 7], levels[(x + y) % 5]) for x in range(w)]
           for y in range(h)]
    im = Image.new("RGB", (w, h))
    im.putdata([c for row in rgb for c in row])
    bitmap = os.path.join(tmp, "window.bmp")
    im.save(bitmap)
    out = os.path.join(tmp, "window.GIF")
    screen = os.path.join(tmp, "screen.png")
    result = subprocess.run([tool, "--window", bitmap, out, screen], capture_output=True, text=True)
    if result.returncode != 0:
        failures.append("saved window: the window was not saved: " + result.stderr.strip())
        return
    shown = Image.open(screen).convert("RGB")
    sw, sh = shown.size
    pixels = list(shown.getdata())
    shown_rows = [pixels[y * sw:(y + 1) * sw] for y in range(sh)]
    cache = {}
    rows = [[cache.setdefault(c, nearest(c)) for c in row] for row in shown_rows]
    pal = fixed_palette()
    if open(out, "rb").read() != encode(sw, sh, rows, pal):
        failures.append("saved window: bytes differ from the layout's encoder for the screen")
    check_decoders(out, sw, sh, rows, pal, failures, "saved window")
    # The bitmap lies whole on the screen at the margins, its own colours
    # where they are on the palette.
    left = top = None
    for y in range(sh):
        for x in range(sw):
            if shown_rows[y][x] != (255, 255, 255):
                left, top = x, y
                break
        if left is not None:
            break
    if left is None or left + w > sw or top + h > sh:
        failures.append(f"saved window: the bitmap is not whole on the screen ({sw} x {sh})")
        return
    for y in range(h):
        for x in range(w):
            if shown_rows[top + y][left + x] != rgb[y][x]:
                failures.append(f"saved window: screen pixel {x}, {y} is not the bitmap's")
                return
            if rgb[y][x] in pal and pal[rows[top + y][left + x]] != rgb[y][x]:
                failures.append(f"saved window: pixel {x}, {y} is not its own palette colour")
                return


def main():
    tool = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        cases = []
        # 8-bit pictures with their own palettes.
        own = [((i * 5) % 256, 255 - i, (i * 11) % 256) for i in range(256)]
        cases.append(("varied 8-bit", 300, 23, lambda x, y: (x * 31 + y * 17 + (x * x) % 13) % 256, own))
        cases.append(("runs 8-bit", 700, 4, lambda x, y: (x // 50 + y) % 3, own))
        cases.append(("one pixel", 1, 1, lambda x, y: 200, own))
        small = [(i * 16, i * 8, 255 - i * 16) for i in range(16)]
        cases.append(("16 colours", 61, 12, lambda x, y: (x ^ y) % 16, small + [(0, 0, 0)] * 240))
        for name, w, h, f, pal in cases:
            rows = [[f(x, y) for x in range(w)] for y in range(h)]
            im = Image.new("P", (w, h))
            im.putdata([p for row in rows for p in row])
            used = pal if name != "16 colours" else pal[:16]
            im.putpalette([c for rgb in used for c in rgb])
            src = os.path.join(tmp, "in.png")
            im.save(src)
            out = os.path.join(tmp, "out.gif")
            subprocess.run([tool, src, out], check=True)
            data = open(out, "rb").read()
            if data != encode(w, h, rows, pal):
                failures.append(f"{name}: bytes differ from the layout's encoder")
            check_decoders(out, w, h, rows, pal, failures, name)
        # A true-colour picture goes to the fixed palette.
        w, h = 97, 31
        rgb = [[((x * 7) % 256, (y * 9) % 256, ((x + y) * 5) % 256) for x in range(w)] for y in range(h)]
        im = Image.new("RGB", (w, h))
        im.putdata([c for row in rgb for c in row])
        src = os.path.join(tmp, "rgb.png")
        im.save(src)
        out = os.path.join(tmp, "rgb.gif")
        subprocess.run([tool, src, out], check=True)
        cache = {}
        rows = [[cache.setdefault(c, nearest(c)) for c in row] for row in rgb]
        pal = fixed_palette()
        if open(out, "rb").read() != encode(w, h, rows, pal):
            failures.append("true colour: bytes differ from the layout's encoder")
        check_decoders(out, w, h, rows, pal, failures, "true colour")
        check_saved_window(tool, tmp, failures)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
