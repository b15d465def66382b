#!/usr/bin/python3
"""The cost of a long XML token in a workbook: a statistics workbook whose
sheet holds one XML comment of 4 MiB and the same with one of 64 MiB
(a few kilobytes of zip archive each), each extended by "P T A" through
mvp5dos. Prints the best time of each and the ratio 64 MiB / 4 MiB: a
parse that scans each byte a bounded number of times keeps it near 16
(the tokens' ratio), one that scans an unfinished token again for every
piece it is fed grows with the square (256). Goal: at most 16.

usage: run.py [--build build] [--repeat 3]
Not a test: it is not registered with ctest. Exit code 1 when the goal is
not met or an extension fails.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "engine"))
from orb_image import header  # noqa: E402

GOAL = 16


def run(mvp5dos, work, command):
    with open(os.path.join(work, "run.cmd"), "w", newline="") as f:
        f.write(command + "\r\n")
    start = time.perf_counter()
    r = subprocess.run([mvp5dos, "run.cmd"], cwd=work, capture_output=True, text=True)
    seconds = time.perf_counter() - start
    if r.returncode != 0 or "ERROR" in r.stdout:
        sys.exit("failed: %s\n%s" % (command, r.stdout[-400:]))
    return seconds


def long_comment(base, path, mib):
    """The base workbook with a comment of `mib` MiB before the sheet's margins."""
    with zipfile.ZipFile(base) as z:
        parts = {n: z.read(n) for n in z.namelist()}
    head, tail = parts["xl/worksheets/sheet1.xml"].decode().split("<pageMargins")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for name, content in parts.items():
            if name != "xl/worksheets/sheet1.xml":
                z.writestr(name, content)
                continue
            with z.open(name, "w", force_zip64=True) as f:
                f.write(head.encode() + b"<!--")
                for _ in range(mib):
                    f.write(b"a" * (1 << 20))
                f.write(b"-->" + ("<pageMargins" + tail).encode())


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    mvp5dos = os.path.join(os.path.abspath(args.build), "bin", "mvp5dos")
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "i1.img"), "wb") as f:
            f.write(header(3, 10, 12, 0, 0, 0, 0, 1, 1, lower=0, upper=255))
            f.write(bytes(10 + r + c for r in range(10) for c in range(12)))
        with open(os.path.join(work, "m.bna"), "w", newline="") as f:
            f.write('"A","x",5\r\n1.2,-0.7\r\n3.2,-0.7\r\n3.2,-2.7\r\n1.2,-2.7\r\n1.2,-0.7\r\n"B","y",1,8,-5\r\n')
        with open(os.path.join(work, "one.lst"), "w", newline="") as f:
            f.write("i1.img\r\n")
        run(mvp5dos, work, 'P T A, "one.lst, m.bna, base.xlsx, 1"')
        best = {}
        for mib in (4, 64):
            source = os.path.join(work, "long%d.xlsx" % mib)
            long_comment(os.path.join(work, "base.xlsx"), source, mib)
            times = []
            for _ in range(args.repeat):
                shutil.copyfile(source, os.path.join(work, "t.xlsx"))
                times.append(run(mvp5dos, work, 'P T A, "one.lst, m.bna, t.xlsx, 1"'))
            best[mib] = min(times)
            print("comment of %2d MiB (%6d bytes of archive): %7.3f s" % (mib, os.path.getsize(source), best[mib]))
        ratio = best[64] / best[4]
        met = ratio <= GOAL
        print("ratio 64 MiB / 4 MiB: %.2f (goal <= %g: %s)" % (ratio, GOAL, "met" if met else "NOT MET"))
    sys.exit(0 if met else 1)


if __name__ == "__main__":
    main()
