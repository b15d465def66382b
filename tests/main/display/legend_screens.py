#!/usr/bin/env python3
"""Legends and colour bars on the screen: plays batch files in the main
program under a virtual X display, takes a screenshot of each and checks it
by exact colours and, where tesseract is installed, reads the labels.

Run by hand: legend_screens.py BUILD_DIR. Prints one line per check and
exits non-zero when one fails."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "engine"))
from orb_image import header  # noqa: E402

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
PROGRAM = os.path.join(BUILD, "bin", "veldra51")
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def squares(path):
    with open(path, "w", newline="") as f:
        for k in range(5):
            x0, x1 = 2 * k, 2 * k + 1
            f.write(f'"{"ABCDE"[k]}","",5\r\n{x0},0\r\n{x1},0\r\n{x1},1\r\n{x0},1\r\n{x0},0\r\n')


def line(name, parameters):
    """A batch line: the command name and its parameters as one quoted text."""
    return f'{name}, "{parameters}"'


def screenshot(work, batch_lines, name):
    """Plays the lines as a batch file and returns the screenshot."""
    bat = os.path.join(work, name + ".bat")
    with open(bat, "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in batch_lines))
    shot = os.path.join(work, name + ".png")
    script = os.path.join(work, name + ".sh")
    with open(script, "w") as f:
        f.write(f"""#!/bin/sh
"{PROGRAM}" "Batch Play, {bat}" &
pid=$!
sleep 6
import -window root "{shot}"
kill $pid
wait $pid 2>/dev/null
exit 0
""")
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"), QT_QPA_PLATFORM="xcb")
    subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "sh", script], env=env, check=True,
                   timeout=120)
    return Image.open(shot).convert("RGB")


def find(image, colour):
    """The pixels of exactly `colour`, as (x, y) sorted by y then x."""
    w, h = image.size
    px = image.load()
    return [(x, y) for y in range(h) for x in range(w) if px[x, y] == colour]


def ocr(image, box, name, work):
    if shutil.which("tesseract") is None:
        return None
    crop = image.crop(box)
    crop = crop.convert("L").resize((crop.width * 6, crop.height * 6), Image.LANCZOS)
    path = os.path.join(work, name + "-ocr.png")
    crop.save(path)
    out = subprocess.run(["tesseract", path, "-", "--psm", "6"], capture_output=True, text=True)
    return out.stdout


def main():
    work = tempfile.mkdtemp(prefix="legend-screens-")
    # A main window large enough for a 400 x 300 picture.
    os.makedirs(os.path.join(work, "config", "veldra51"))
    with open(os.path.join(work, "config", "veldra51", "veldra51.ini"), "w") as f:
        f.write("[Parameters]\nMainWinLeft=0\nMainWinTop=0\nMainWinWidth=1000\nMainWinHeight=800\n")
    # An image 4 x 3 of the classes 0, 100, 200 and 250.
    with open(os.path.join(work, "four.img"), "wb") as f:
        f.write(bytes(header(3, 3, 4, 10.0, 20.0, 0.0, 0.0, 1.0, 1.0, lower=0, upper=250)))
        f.write(bytes([0, 100, 200, 250] * 3))
    with open(os.path.join(work, "ramp.clr"), "w", newline="") as f:
        f.write("FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND\r\n")
        for i in range(256):
            f.write(f"{i}\t{i}\t{i}\t{255 - i}\t7\tclass\r\n")
    squares(os.path.join(work, "squares.bna"))
    with open(os.path.join(work, "values.csv"), "w", newline="") as f:
        f.write("NAME,VAL\r\nA,0\r\nB,30\r\nC,70\r\nD,100\r\n")
    with open(os.path.join(work, "quarters.clr"), "w", newline="") as f:
        f.write("FROM\tTO\tRED\tGREEN\tBLUE\tLEGEND\r\n0\t63\t255\t0\t0\tlow\r\n64\t127\t0\t255\t0\tmid\r\n"
                "128\t191\t0\t0\t255\thigh\r\n192\t255\t255\t255\t0\ttop\r\n")

    # A data map and its Equal Intervals legend in the lower right corner.
    work_map = os.path.join(work, "squares.bna")
    image = screenshot(work, [
        line("Options Display", "N, Y, Y, N"),
        line("Options Define Window Size", "N, 400, 240, 0, 0, 0, 0"),
        line("File Open Map", f"{work_map}, 0, 0, 15, 0, {work}/values.csv, VAL,"),
        line("Draw Legend Equal Intervals", "4, , , 3, 1, , 0, 250, 60, 399, 239"),
    ], "legend")
    tops = []
    for colour in [(127, 0, 0), (212, 171, 0), (255, 255, 0), (84, 170, 0)]:
        pixels = find(image, colour)
        check(bool(pixels), f"swatch {colour} shown")
        # The legend's swatch is the lowest patch of the colour (the map's
        # squares are painted in the same colours above it).
        tops.append(max(y for _, y in pixels) if pixels else -1)
    check(tops == sorted(tops) and len(set(tops)) == 4, f"swatches top to bottom: {tops}")
    lowest = [p for p in find(image, (84, 170, 0)) if p[1] == tops[3]]
    if lowest:
        # The labels right of the swatches, the title above them.
        x0, y0 = lowest[0]
        x1 = max(x for x, _ in lowest) + 3
        text = ocr(image, (x0 - 8, y0 - 75, x1 + 110, y0 + 6), "legend", work)
        if text is not None:
            words = " ".join(text.split())
            print("     read: " + words)
            # OCR may take a zero for an O and drop a blank.
            plain = words.replace(" ", "").replace("O", "0")
            for label in ["VAL", "0 to 25", "25 to 50", "50 to 75", "75 to 100"]:
                check(label.replace(" ", "") in plain, f"label '{label}' read")

    # A colour bar in (10,40)-(266,60) of a new picture.
    image = screenshot(work, [
        line("Options Define Window Size", "N, 400, 240, 0, 0, 0, 0"),
        line("File New Bitmap", ""),
        line("Draw Colorbar", f"{work}/quarters.clr, , 4, 0, 255, 10, 40, 266, 60"),
    ], "colorbar")
    red = find(image, (255, 0, 0))
    yellow = find(image, (255, 255, 0))
    frame = find(image, (128, 0, 0))
    if red and yellow and frame:
        x_frame = min(x for x, _ in frame)
        left = min(x for x, _ in red) - x_frame
        ends = []
        for colour in [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)]:
            ends.append(max(x for x, _ in find(image, colour)) - x_frame - 1)
        check(left == 1, f"bar starts one pixel inside the frame ({left})")
        want = [62.75, 126.5, 190.25, 254]
        check(all(abs(e - w) <= 1 for e, w in zip(ends, want)), f"cells end at {ends} (want {want})")
        check(max(x for x, _ in frame) - x_frame == 256, "frame 256 pixels wide in colour 4")
        y_bar = min(y for _, y in red)
        text = ocr(image, (x_frame - 5, y_bar - 25, x_frame + 262, y_bar - 1), "colorbar", work)
        if text is not None:
            words = " ".join(text.split())
            print("     read: " + words)
            for label in ["low", "mid", "high", "top"]:
                check(label in words, f"bar label '{label}' read above the bar")
    else:
        check(False, "colour bar shown")

    # With legends shown an image lists its colour table in the legend
    # column; a table of 256 classes becomes a strip of one-pixel rows.
    image = screenshot(work, [
        line("Options Display", "Y, Y, Y, N"),
        line("Options Define Window Size", "N, 400, 300, 0, 0, 0, 0"),
        line("File Open Image", f"{work}/four.img, , {work}/quarters.clr"),
    ], "images")
    # The image shows the same colours but blue (its classes are 0, 100,
    # 200 and 250): the swatches are the patches in the blue swatch's column.
    found = {c: find(image, c) for c in [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)]}
    blue = [x for x, _ in found[(0, 0, 255)]]
    left, right = (min(blue), max(blue)) if blue else (0, -1)
    tops = []
    for colour, pixels in found.items():
        column = [y for x, y in pixels if left <= x <= right]
        tops.append(max(column) if column else -1)
    check(-1 not in tops and tops == sorted(tops) and len(set(tops)) == 4,
          f"image legend swatches top to bottom: {tops}")
    if -1 not in tops:
        lowest = [p for p in found[(255, 255, 0)] if p[1] == tops[3] and left <= p[0] <= right]
        x0, y0 = lowest[0]
        x1 = max(x for x, _ in lowest) + 3
        text = ocr(image, (x1, y0 - 60, x1 + 90, y0 + 6), "images", work)
        if text is not None:
            words = " ".join(text.split())
            print("     read: " + words)
            for label in ["low", "mid", "high", "top"]:
                check(label in words, f"image legend label '{label}' read")
    image = screenshot(work, [
        line("Options Display", "Y, Y, Y, N"),
        line("Options Define Window Size", "N, 400, 300, 0, 0, 0, 0"),
        line("File Open Image", f"{work}/four.img, , {work}/ramp.clr"),
    ], "strip")
    px = image.load()
    rows = {}
    for (x, y) in find(image, (0, 255, 7)):  # class 0 of the ramp
        rows.setdefault(x, y)
    strip_ok = False
    for x, y in rows.items():
        run = 0
        while y + run < image.size[1] and px[x, y + run] == (run, 255 - run, 7):
            run += 1
        if run >= 200:
            strip_ok = True
            bottom = y + run
            break
    check(strip_ok, "256 classes give a strip of one-pixel rows")
    if strip_ok:
        check(run == 256 or px[x, bottom] != (run, 255 - run, 7), f"the strip shows {run} classes in order")

    # A box taller than wide gives a vertical bar, labels to its right.
    image = screenshot(work, [
        line("Options Define Window Size", "N, 400, 300, 0, 0, 0, 0"),
        line("File New Bitmap", ""),
        line("Draw Colorbar", f"{work}/quarters.clr, , 0, 0, 255, 10, 10, 40, 266"),
    ], "vertical")
    spans = []
    for colour in [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)]:
        pixels = find(image, colour)
        spans.append((min(y for _, y in pixels), max(y for _, y in pixels)) if pixels else None)
    ok = None not in spans and all(a[1] + 1 == b[0] for a, b in zip(spans, spans[1:]))
    check(ok, f"vertical bar cells follow each other downwards: {spans}")
    if ok:
        width = {x for x, y in find(image, (255, 0, 0)) if y == spans[0][0]}
        check(len(width) == 29, f"cells fill the box's width inside the frame ({len(width)})")
        right = max(width)
        text = ocr(image, (right + 2, spans[0][0] - 4, right + 60, spans[3][1] + 4), "vertical", work)
        if text is not None:
            words = " ".join(text.split())
            print("     read: " + words)
            for label in ["low", "mid", "high", "top"]:
                check(label in words, f"vertical bar label '{label}' read")

    print(f"screenshots in {work}")
    print(f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
