#!/usr/bin/python3
"""Two costs of extending a statistics workbook by "P T A" through mvp5dos,
each against a peer of its own measured in the same run.

token: a statistics workbook whose sheet holds one XML comment of 4 MiB
and the same with one of 64 MiB (a few kilobytes of zip archive each).
The ratio 64 MiB / 4 MiB stays near 16 (the tokens' ratio) for a parse
that scans each byte a bounded number of times, and grows with the square
(256) for one that scans an unfinished token again for every piece it is
fed. Goal: at most 16.

chain: a workbook of 64,000 formulas in one chain that reads the table
and goes back and forth between two sheets (P!A1 = the table's D2,
Q!Ak = P!Ak+1, P!Ak+1 = Q!Ak+1), against the same chain within one sheet
(in columns A and B of P). Every formula loses its stored value. A search
that passes over every formula once per link between the sheets takes
minutes for the first and a fraction of a second for the second; one
that follows each link once takes about the same for both. Goal: the
ratio two sheets / one sheet at most 2.

usage: run.py [--build build] [--repeat 3] [--case token|chain|all]
Not a test: it is not registered with ctest. Exit code 1 when a goal is
not met or an extension fails.
"""
import argparse
import os
import re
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

TOKEN_GOAL = 16
CHAIN_GOAL = 2
CHAIN_FORMULAS = 64000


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


def chained(base, path, sheets):
    """The base workbook with a chain of CHAIN_FORMULAS formulas that
    starts at the table's D2: over the two sheets P and Q, or within P."""
    with zipfile.ZipFile(base) as z:
        parts = {n: z.read(n) for n in z.namelist()}
    table = re.search(rb'<sheet [^>]*name="([^"]+)"', parts["xl/workbook.xml"]).group(1).decode()
    links = CHAIN_FORMULAS // 2
    cells = {"P": [], "Q": []}  # per sheet, (row, column, formula)
    for k in range(1, links + 1):
        back = "'%s'!D2" % table if k == 1 else ("Q!A%d+1" % (k - 1) if sheets == 2 else "B%d+1" % (k - 1))
        cells["P"].append((k, "A", back))
        if sheets == 2:
            cells["Q"].append((k, "A", "P!A%d+1" % k))
        else:
            cells["P"].append((k, "B", "A%d+1" % k))

    def sheet(rows):
        by_row = {}
        for row, column, formula in rows:
            by_row.setdefault(row, []).append('<c r="%s%d"><f>%s</f><v>0</v></c>' % (column, row, formula))
        data = "".join('<row r="%d">%s</row>' % (r, "".join(c)) for r, c in sorted(by_row.items()))
        return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet xmlns='
                '"http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>%s</sheetData>'
                '</worksheet>' % data).encode()

    names = ["P", "Q"] if sheets == 2 else ["P"]
    book, rels, types = (parts[n].decode() for n in ("xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                                                       "[Content_Types].xml"))
    for number, name in enumerate(names, start=2):
        parts["xl/worksheets/sheet%d.xml" % number] = sheet(cells[name])
        book = book.replace("</sheets>", '<sheet name="%s" sheetId="%d" r:id="rIdChain%d"/></sheets>'
                            % (name, number, number))
        rels = rels.replace("</Relationships>", '<Relationship Id="rIdChain%d" Type="http://schemas.openxmlformats'
                            '.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet%d.xml"/>'
                            '</Relationships>' % (number, number))
        types = types.replace("</Types>", '<Override PartName="/xl/worksheets/sheet%d.xml" ContentType="application/'
                              'vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>' % number)
    parts["xl/workbook.xml"], parts["xl/_rels/workbook.xml.rels"], parts["[Content_Types].xml"] = (
        book.encode(), rels.encode(), types.encode())
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, content in parts.items():
            z.writestr(name, content)


def stored_values(path):
    """How many formulas of the sheets P and Q still hold a stored value."""
    with zipfile.ZipFile(path) as z:
        return sum(len(re.findall(rb"</f><v>", z.read(n))) for n in z.namelist()
                   if n.startswith("xl/worksheets/sheet") and n != "xl/worksheets/sheet1.xml")


def best_time(mvp5dos, work, source, repeat):
    times = []
    for _ in range(repeat):
        shutil.copyfile(source, os.path.join(work, "t.xlsx"))
        times.append(run(mvp5dos, work, 'P T A, "one.lst, m.bna, t.xlsx, 1"'))
    return min(times)


def token_case(mvp5dos, work, repeat):
    best = {}
    for mib in (4, 64):
        source = os.path.join(work, "long%d.xlsx" % mib)
        long_comment(os.path.join(work, "base.xlsx"), source, mib)
        best[mib] = best_time(mvp5dos, work, source, repeat)
        print("comment of %2d MiB (%6d bytes of archive): %7.3f s" % (mib, os.path.getsize(source), best[mib]))
    ratio = best[64] / best[4]
    met = ratio <= TOKEN_GOAL
    print("ratio 64 MiB / 4 MiB: %.2f (goal <= %g: %s)" % (ratio, TOKEN_GOAL, "met" if met else "NOT MET"))
    return met


def chain_case(mvp5dos, work, repeat):
    best = {}
    for sheets in (1, 2):
        source = os.path.join(work, "chain%d.xlsx" % sheets)
        chained(os.path.join(work, "base.xlsx"), source, sheets)
        best[sheets] = best_time(mvp5dos, work, source, repeat)
        left = stored_values(os.path.join(work, "t.xlsx"))
        if left:
            sys.exit("chain over %d sheet(s): %d formulas kept their stored values" % (sheets, left))
        print("chain of %d formulas over %d sheet(s): %7.3f s" % (CHAIN_FORMULAS, sheets, best[sheets]))
    ratio = best[2] / best[1]
    met = ratio <= CHAIN_GOAL
    print("ratio two sheets / one sheet: %.2f (goal <= %g: %s)" % (ratio, CHAIN_GOAL, "met" if met else "NOT MET"))
    return met


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--case", choices=("token", "chain", "all"), default="all")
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
        met = True
        if args.case in ("token", "all"):
            met = token_case(mvp5dos, work, args.repeat) and met
        if args.case in ("chain", "all"):
            met = chain_case(mvp5dos, work, args.repeat) and met
    sys.exit(0 if met else 1)


if __name__ == "__main__":
    main()
