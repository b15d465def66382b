#!/usr/bin/env python3
"""A copy of the console program runs with the libraries beside it, or
refuses to start with one line that names the library and its folder.

Copies mvp5dos with its libraries into a fresh folder, each time with one
library left out or of another build (its build stamp changed in the copy),
and runs a command there: the whole copy runs it; any other refuses before
a command runs, never loading the build folder's library instead.

Usage: library_copy_check.py <build>/bin/mvp5dos   (exit status 0 when every case holds)
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

PROGRAM = os.path.abspath(sys.argv[1])
BIN = os.path.dirname(PROGRAM)
ENGINE = "libengine_shared.so"
STAMP = re.compile(rb"\d+\.\d+-[0-9a-f]{16}\x00")


def another_build(path):
    """The library's bytes with each build stamp in it changed."""
    data = open(path, "rb").read()
    stamps = STAMP.findall(data)
    assert stamps, f"no build stamp in {path}"
    for stamp in set(stamps):
        version, digest = stamp[:-1].split(b"-")
        other = bytes(b"0123456789abcdef"[(b"0123456789abcdef".index(c) + 1) % 16] for c in digest)
        data = data.replace(stamp, version + b"-" + other + b"\x00")
    return data


def run_copy(folder, leave_out=None, changed=None):
    """Runs `mvp5dos P I N` from a copy of the programs in `folder`."""
    os.makedirs(folder)
    for name in ("mvp5dos", ENGINE, "libucal32.so"):
        if name == leave_out:
            continue
        if name == changed:
            with open(os.path.join(folder, name), "wb") as f:
                f.write(another_build(os.path.join(BIN, name)))
            os.chmod(os.path.join(folder, name), 0o755)
        else:
            shutil.copy2(os.path.join(BIN, name), folder)
    env = {k: v for k, v in os.environ.items() if k != "LD_LIBRARY_PATH"}
    return subprocess.run([os.path.join(folder, "mvp5dos"), "P I N,", "n.img, 3, 3, 1"], cwd=folder, env=env,
                          capture_output=True, text=True, errors="replace", timeout=60)


failures = []
with tempfile.TemporaryDirectory() as top:
    whole = run_copy(os.path.join(top, "whole"))
    if whole.returncode != 0 or not os.path.exists(os.path.join(top, "whole", "n.img")):
        failures.append(f"the whole copy did not run: exit {whole.returncode}, {whole.stdout}{whole.stderr}")
    cases = [
        ("without the engine library", dict(leave_out=ENGINE), ENGINE, False),
        ("with the engine library of another build", dict(changed=ENGINE), ENGINE, True),
        ("with the interpolation library of another build", dict(changed="libucal32.so"), "libucal32.so", True),
    ]
    for index, (what, how, library, names_folder) in enumerate(cases):
        folder = os.path.join(top, f"case{index}")
        result = run_copy(folder, **how)
        lines = [line for line in result.stderr.splitlines() if line.strip()]
        if result.returncode != 127:
            failures.append(f"{what}: exit {result.returncode}, not a refusal at start ({result.stdout}{result.stderr})")
        elif os.path.exists(os.path.join(folder, "n.img")) or result.stdout.strip():
            failures.append(f"{what}: a command ran before the refusal: {result.stdout}")
        elif len(lines) != 1 or library not in lines[0] or (names_folder and folder not in lines[0]):
            failures.append(f"{what}: the refusal is not one line naming {library} in {folder}: {result.stderr}")

for failure in failures:
    print(failure)
print("library copies:", "faults" if failures else "all cases hold")
sys.exit(1 if failures else 0)
