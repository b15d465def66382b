#!/usr/bin/env python3
"""The mouse tools on the screen: plays a batch file that leaves a drawing
tool waiting in the main program under a virtual X display, clicks with
xdotool, takes screenshots and checks them by exact colours.

Run by hand: mouse_screens.py BUILD_DIR. Prints one line per check and
exits non-zero when one fails."""
import os
import subprocess
import sys
import tempfile
import time

from PIL import Image

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
PROGRAM = os.path.join(BUILD, "bin", "veldra51")
DARK_RED = (128, 0, 0)
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def find(image, colour):
    w, h = image.size
    px = image.load()
    return [(x, y) for y in range(h) for x in range(w) if px[x, y] == colour]


def white_area(image):
    """The picture: the largest run of white rows and columns, found from
    the centre of the screen's white pixels."""
    w, h = image.size
    px = image.load()
    whites = [(x, y) for y in range(0, h, 4) for x in range(0, w, 4) if px[x, y] == (255, 255, 255)]
    xs = sorted(x for x, _ in whites)
    ys = sorted(y for _, y in whites)
    cx, cy = xs[len(xs) // 2], ys[len(ys) // 2]
    x0 = cx
    while x0 > 0 and px[x0 - 1, cy] == (255, 255, 255):
        x0 -= 1
    y0 = cy
    while y0 > 0 and px[cx, y0 - 1] == (255, 255, 255):
        y0 -= 1
    return x0, y0


def main():
    work = tempfile.mkdtemp(prefix="mouse-screens-")
    bat = os.path.join(work, "line.bat")
    with open(bat, "w", newline="") as f:
        f.write('File New Bitmap, ""\r\nDraw Line, "4, 0, "\r\n')
    script = os.path.join(work, "run.sh")
    shots = {k: os.path.join(work, k + ".png") for k in ("before", "drawn", "redrawn")}
    with open(script, "w") as f:
        f.write(f"""#!/bin/sh
"{PROGRAM}" "Batch Play, {bat}" &
pid=$!
sleep 6
import -window root "{shots['before']}"
"{sys.executable}" "{os.path.abspath(__file__)}" --clicks "{shots['before']}" "{shots['drawn']}" "{shots['redrawn']}"
kill $pid
wait $pid 2>/dev/null
exit 0
""")
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"), QT_QPA_PLATFORM="xcb")
    subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "sh", script], env=env, check=True,
                   timeout=180)
    with open(os.path.join(work, "origin.txt")) as f:
        ox, oy = map(int, f.read().split())
    drawn = Image.open(shots["drawn"]).convert("RGB")
    red = set(find(drawn, DARK_RED))
    pts = [(ox + 20, oy + 20), (ox + 120, oy + 20), (ox + 120, oy + 100)]
    check(all((x, pts[0][1]) in red for x in range(pts[0][0] + 2, pts[1][0] - 1)), "first segment drawn")
    check(all((pts[1][0], y) in red for y in range(pts[1][1] + 2, pts[2][1] - 1)), "second segment drawn")
    check(len(red) <= 2 * 101 + 10, f"nothing else in the line colour ({len(red)} pixels)")
    # No rubber band left: inverted white is black; the picture holds no black.
    black = [p for p in find(drawn, (0, 0, 0)) if ox <= p[0] < ox + 200 and oy <= p[1] < oy + 150]
    check(not black, f"no rubber band left ({len(black)} black pixels)")
    redrawn = Image.open(shots["redrawn"]).convert("RGB")
    check(set(find(redrawn, DARK_RED)) == red, "View Redraw draws the line again")
    print("screenshots in", work)
    return 1 if failures else 0


def clicks(before, drawn, redrawn):
    """Inside Xvfb: clicks the line's points, double clicks the last one,
    then redraws the window through View Redraw's shortcut."""
    ox, oy = white_area(Image.open(before).convert("RGB"))
    with open(os.path.join(os.path.dirname(before), "origin.txt"), "w") as f:
        f.write(f"{ox} {oy}\n")

    def xdo(*args):
        subprocess.run(["xdotool", *map(str, args)], check=True)
        time.sleep(0.3)

    xdo("mousemove", ox + 20, oy + 20)
    xdo("click", 1)
    xdo("mousemove", ox + 90, oy + 60)  # the rubber band follows
    xdo("mousemove", ox + 120, oy + 20)
    xdo("click", 1)
    xdo("mousemove", ox + 120, oy + 100)
    xdo("click", "--repeat", 2, "--delay", 80, 1)
    time.sleep(1)
    subprocess.run(["import", "-window", "root", drawn], check=True)
    xdo("key", "alt+v")
    xdo("key", "r")
    time.sleep(2)
    subprocess.run(["import", "-window", "root", redrawn], check=True)


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--clicks":
        clicks(*sys.argv[2:5])
        sys.exit(0)
    sys.exit(main())
