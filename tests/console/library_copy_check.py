#!/usr/bin/env python3
"""A copy of the programs runs with the libraries beside it, or refuses to
start with one line that names the library and its folder.

Copies each program with the libraries it loads into a fresh folder, each
time with one library left out, of another build (its build stamp changed in
the copy) or without a stamp (the stamp's symbol renamed in the copy), and
runs a command there that creates an image: the whole copy runs it; any other
refuses before a command runs, with exit status 127 and no crash, never
loading the build folder's library instead. The main program runs with the
request mode switched on, where a refusal must not wait in a box for a
person: it says its one line on the standard error and ends.

Usage: library_copy_check.py <build>/bin/mvp5dos [<build>/bin/veldra51]
(exit status 0 when every case holds)
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

PROGRAMS = [os.path.abspath(path) for path in sys.argv[1:]]
ENGINE = "libengine_shared.so"
# The libraries each program loads from beside itself.
LIBRARIES = {
    "mvp5dos": [ENGINE, "libucal32.so"],
    "veldra51": [ENGINE, "libucal32.so", "libmvp5.so", "libmvd5.so"],
}
STAMP = re.compile(rb"\d+\.\d+-[0-9a-f]{16}\x00")
HEX = b"0123456789abcdef"


def another_build(data, library):
    """The library's bytes with its build stamp changed."""
    stamps = STAMP.findall(data)
    assert stamps, f"no build stamp in {library}"
    for stamp in set(stamps):
        version, digest = stamp[:-1].split(b"-")
        other = bytes(HEX[(HEX.index(c) + 1) % 16] for c in digest)
        data = data.replace(stamp, version + b"-" + other + b"\x00")
    return data


def without_stamp(data, library):
    """The library's bytes with its stamp's symbol renamed: a library that
    carries no stamp, as one built before stamps were."""
    symbol = b"veldra_build_stamp_" + library[len("lib"):-len(".so")].encode()
    assert symbol + b"\x00" in data, f"no symbol {symbol.decode()} in {library}"
    return data.replace(symbol + b"\x00", symbol[:-1] + b"X\x00")


def make_copy(folder, program, leave_out=None, changed=None, change=None):
    """A copy of `program` and its libraries in `folder`."""
    os.makedirs(folder)
    bin_folder = os.path.dirname(program)
    for name in [os.path.basename(program)] + LIBRARIES[os.path.basename(program)]:
        if name == leave_out:
            continue
        if name == changed:
            with open(os.path.join(bin_folder, name), "rb") as f:
                data = change(f.read(), name)
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
            os.chmod(os.path.join(folder, name), 0o755)
        else:
            shutil.copy2(os.path.join(bin_folder, name), folder)


def run_mvp5dos(folder):
    env = {k: v for k, v in os.environ.items() if k != "LD_LIBRARY_PATH"}
    return subprocess.run([os.path.join(folder, "mvp5dos"), "P I N,", "n.img, 3, 3, 1"], cwd=folder, env=env,
                          capture_output=True, text=True, errors="replace", timeout=60)


def run_veldra51(folder):
    """The main program with the request mode on, playing a batch that
    creates an image and ends the program."""
    home = os.path.join(folder, "home")
    requests = os.path.join(home, "requests")
    os.makedirs(os.path.join(home, "config", "veldra51"))
    os.makedirs(requests)
    os.makedirs(os.path.join(home, "runtime"), mode=0o700)
    with open(os.path.join(home, "config", "veldra51", "veldra51.ini"), "w") as f:
        f.write(f"[Parameters]\nComPolling=Y\nComInput={requests}\nComOutput={requests}\n")
    batch = os.path.join(home, "run.bat")
    with open(batch, "w") as f:
        f.write(f'Process Images New, "{os.path.join(folder, "n.img")}, 3, 3, 1"\nFile Exit, ""\n')
    env = {k: v for k, v in os.environ.items() if k != "LD_LIBRARY_PATH"}
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_RUNTIME_DIR=os.path.join(home, "runtime"),
               QT_QPA_PLATFORM="offscreen")
    return subprocess.run([os.path.join(folder, "veldra51"), f'Batch Play, "{batch}"'], cwd=folder, env=env,
                          capture_output=True, text=True, errors="replace", timeout=60)


RUN = {"mvp5dos": run_mvp5dos, "veldra51": run_veldra51}

failures = []
with tempfile.TemporaryDirectory() as top:
    for program in PROGRAMS:
        name = os.path.basename(program)
        run = RUN[name]
        folder = os.path.join(top, name, "whole")
        make_copy(folder, program)
        try:
            whole = run(folder)
        except subprocess.TimeoutExpired:
            failures.append(f"{name}: the whole copy did not end")
            continue
        if whole.returncode != 0 or not os.path.exists(os.path.join(folder, "n.img")):
            failures.append(f"{name}: the whole copy did not run: exit {whole.returncode}, {whole.stdout}{whole.stderr}")
        cases = [("without the engine library", dict(leave_out=ENGINE), ENGINE, False)] if name == "mvp5dos" else [
            ("without the processing library", dict(leave_out="libmvp5.so"), "libmvp5.so", True)]
        for library in LIBRARIES[name]:
            cases.append((f"with {library} of another build", dict(changed=library, change=another_build), library,
                          True))
            cases.append((f"with {library} without a stamp", dict(changed=library, change=without_stamp), library,
                          True))
        for index, (what, how, library, names_folder) in enumerate(cases):
            folder = os.path.join(top, name, f"case{index}")
            make_copy(folder, program, **how)
            what = f"{name} {what}"
            try:
                result = run(folder)
            except subprocess.TimeoutExpired:
                failures.append(f"{what}: still running after 60 s, not a refusal at start (a box?)")
                continue
            lines = [line for line in result.stderr.splitlines() if library in line]
            if result.returncode != 127:
                failures.append(f"{what}: exit {result.returncode}, not a refusal at start ({result.stdout}"
                                f"{result.stderr})")
            elif os.path.exists(os.path.join(folder, "n.img")) or (name == "mvp5dos" and result.stdout.strip()):
                failures.append(f"{what}: a command ran before the refusal: {result.stdout}")
            elif len(lines) != 1 or (names_folder and f"{library} in {folder}" not in lines[0]
                                     and f"{folder}/{library}" not in lines[0]):
                failures.append(f"{what}: the refusal is not one line naming {library} in {folder}: {result.stderr}")

for failure in failures:
    print(failure)
print("library copies:", "faults" if failures else "all cases hold")
sys.exit(1 if failures else 0)
