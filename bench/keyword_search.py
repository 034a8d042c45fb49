#!/usr/bin/python3
"""Keyword search over a product file of one million lines.

The shipped catalogue has a fixed length, so the script builds a product file of
the shipped records repeated to a million lines (CR LF, as shipped) and drives
the store's own scan code over it (bench/keyword_search_scan.cpp: the reader,
the keyword window and the entries, without the screens). Beside it, in the
same run, `grep -c` finds the same lines (the word at the fifth character, any
letter case). Best of several runs each; the peak resident size of the scan is
shown for the million lines and for a tenth of them (flat memory: the same)."""

import argparse
import os
import subprocess
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
SCAN = Path(os.environ.get("KEYWORD_SCAN", REPO / "build" / "keyword_search_scan"))
SHIPPED = REPO / "data" / "QUINTARO.DAT"


def build_product_file(path, lines):
    records = SHIPPED.read_bytes().split(b"\r\n")
    records = [line for line in records if line != b"El_Fin" and line != b""]
    with open(path, "wb") as out:
        written = 0
        while written < lines - 1:
            chunk = records[: lines - 1 - written]
            out.write(b"".join(line + b"\r\n" for line in chunk))
            written += len(chunk)
        out.write(b"El_Fin\r\n")


def timed(command):
    """Wall milliseconds and standard output of one run."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.PIPE)
    output = child.stdout.read()
    _, status = os.waitpid(child.pid, 0)
    elapsed = (time.perf_counter() - start) * 1000
    child.stdout.close()
    if os.waitstatus_to_exitcode(status) not in (0, 1):
        raise SystemExit("%s failed" % command[0])
    return elapsed, output.decode().split()


def best(command, runs):
    """The fastest of the runs, and the output of the first."""
    results = [timed(command) for _ in range(runs)]
    return min(r[0] for r in results), results[0][1]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--lines", type=int, default=1_000_000)
    parser.add_argument("--word", default="MODEM")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    if not SCAN.exists():
        raise SystemExit("%s is not built (cmake --build build)" % SCAN)
    with tempfile.TemporaryDirectory(prefix="keyword-bench-") as work:
        big = Path(work) / "QUINTARO.DAT"
        small = Path(work) / "SMALL.DAT"
        build_product_file(big, args.lines)
        build_product_file(small, max(args.lines // 10, 1))
        # Same lines as the scan: the word from the fifth character on, any case.
        grep = ["grep", "-c", "-i", "-e", "^....%s" % args.word, str(big)]
        timed(grep)  # the file into the page cache for both
        scan_ms, (scan_found, scan_kib) = best([str(SCAN), str(big), args.word], args.runs)
        grep_ms, (grep_found,) = best(grep, args.runs)
        _, (_, small_kib) = best([str(SCAN), str(small), args.word], 1)
        size = big.stat().st_size
    print("keyword search %.0f ms, grep -c %.0f ms" % (scan_ms, grep_ms))
    if args.verbose:
        print("file %d lines, %d bytes; matching lines: scan %s (each entry read with its"
              " match), grep %s; scan peak RSS %s KiB (%s KiB for a tenth of the lines)" % (
                  args.lines, size, scan_found, grep_found, scan_kib, small_kib))


if __name__ == "__main__":
    main()
