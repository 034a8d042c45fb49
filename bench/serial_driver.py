#!/usr/bin/python3
"""The serial driver's cost per byte on a pty line, below the terminal layer:
build/serial_send (bench/serial_send.cpp) sends through the driver's
operations as the door's sending does, one byte per ComWrite and 80-byte
texts, beside the same bytes written to a pty in 64 KiB writes in the same run.
Figures are nanoseconds per byte, wall and the sending thread's CPU."""

import argparse
import os
import subprocess
from pathlib import Path

import benchlib

PROGRAM = Path(os.environ.get("SERIAL_SEND", benchlib.REPO / "build" / "serial_send"))


def figures(megabytes=2.0):
    if not PROGRAM.exists():
        raise SystemExit("%s is not built (cmake --build build)" % PROGRAM)
    out = subprocess.run([str(PROGRAM), str(megabytes), "--rows"], check=True,
                         capture_output=True, text=True).stdout
    rows = []
    for line in out.splitlines():
        figure, unit, door, base, base_name = line.split("\t")
        rows.append((figure, unit, float(door), float(base), base_name))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--megabytes", type=float, default=2.0)
    args = parser.parse_args()
    benchlib.print_table(figures(args.megabytes))


if __name__ == "__main__":
    main()
