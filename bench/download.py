#!/usr/bin/python3
"""The download's rate: the tagged entries sent by ZMODEM to a caller on a pty.

The door runs head-less with DOOR_DOWNLOAD=sz and the caller on a raw pty
(DOOR_COM1, DOOR.SYS naming COM1 at 115200 bit/s; a pty has no bit rate, so
the speed paces nothing). Once the run has started (and removed any tag file an
earlier run left), the node's tag file is made SIZE bytes long from the
shipped catalogue's entries repeated; the caller opens the printer menu,
chooses 4 and, once told to start his download, lrzsz's rz receives on the
pty's far end. The rate is the file's bytes over the time from rz's start to
its end; the file must arrive byte for byte. Beside it in the same run, sz
sends the same file to rz over a raw pty of their own, timed the same way.
Medians of RUNS."""

import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time
from pathlib import Path

import benchlib

CLOCK = "10:00:00*20"
MEGABYTE = 1000 * 1000
PRINTER_TITLE = b"Quintaro Printer Selection Menu"
SENDING = b"Start Your Download!"


def tag_file_bytes(size):
    """Entries of the shipped catalogue, in the tag file's CR LF lines."""
    lines = (benchlib.DATA / "QUINTARO.DAT").read_bytes().replace(b"\r\n", b"\n").split(b"\n")
    block = b"".join(line + b"\r\n" for line in lines)
    return (block * (size // len(block) + 1))[:size]


def receive(stdin, stdout, folder):
    """Seconds rz took to receive on the descriptors, and the file it made."""
    folder.mkdir()
    started = time.monotonic()
    rz = subprocess.run(["rz", "-b", "-q"], cwd=folder, stdin=stdin, stdout=stdout,
                        stderr=subprocess.PIPE, timeout=600)
    seconds = time.monotonic() - started
    if rz.returncode != 0:
        raise RuntimeError("rz ended with %d: %s" % (rz.returncode, rz.stderr.decode()))
    received = list(folder.iterdir())
    return seconds, received[0].read_bytes() if len(received) == 1 else None


def door_download(contents):
    work = benchlib.make_store(remote_speed=115200)
    door = benchlib.Door(work, console=False, caller=True, clock=CLOCK,
                         settings={"DOOR_DOWNLOAD": "sz"})
    try:
        door.wait_until(lambda: door.caller_got(benchlib.MENU_PROMPT), what="main menu")
        (work / "Quintar1.TXT").write_bytes(contents)
        mark = len(door.caller_bytes)
        door.type_caller(b"5")
        door.wait_until(lambda: door.caller_got(benchlib.MENU_PROMPT, door.caller_bytes.find(
            PRINTER_TITLE, mark)) and door.caller_got(PRINTER_TITLE, mark), what="printer menu")
        door.pump(0.05)
        mark = len(door.caller_bytes)
        door.type_caller(b"4")
        door.wait_until(lambda: door.caller_got(SENDING, mark), what="the sending screen")
        seconds, received = receive(door.caller_master, door.caller_master,
                                    work / "downloads")
        if received != contents:
            raise RuntimeError("the door's download arrived altered")
        mark = len(door.caller_bytes)
        door.wait_until(lambda: door.caller_got(PRINTER_TITLE, mark), what="printer menu again")
        door.finish(quit_keys=lambda: door.type_caller(b"3") or door.pump(0.2)
                    or door.type_caller(b"7"))
    except BaseException:
        door.finish()
        raise
    return seconds


def direct_download(contents):
    """sz on a raw pty's slave, rz on its master."""
    work = Path(tempfile.mkdtemp(prefix="quintarl-bench-"))
    try:
        (work / "Quintar1.TXT").write_bytes(contents)
        master, slave = benchlib.raw_pty()
        sz = subprocess.Popen(["sz", "-q", str(work / "Quintar1.TXT")], stdin=slave,
                              stdout=slave, stderr=subprocess.DEVNULL)
        os.close(slave)
        try:
            seconds, received = receive(master, master, work / "downloads")
        finally:
            sz.wait(timeout=60)
            os.close(master)
        if received != contents:
            raise RuntimeError("sz to rz arrived altered")
        return seconds
    finally:
        shutil.rmtree(work, ignore_errors=True)


def figures(size=2 * MEGABYTE, runs=3):
    for program in ("sz", "rz"):
        if shutil.which(program) is None:
            raise SystemExit("%s is not installed (Debian's lrzsz)" % program)
    contents = tag_file_bytes(size)
    door_times, direct_times = [], []
    for _ in range(runs):
        door_times.append(door_download(contents))
        direct_times.append(direct_download(contents))
    rate = size / MEGABYTE / statistics.median(door_times)
    base = size / MEGABYTE / statistics.median(direct_times)
    return [("download by ZMODEM to a pty caller, %g MB tag file" % (size / MEGABYTE), "MB/s",
             rate, base, "sz to rz on a pty")]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size", type=int, default=2 * MEGABYTE)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    benchlib.check_program()
    benchlib.print_table(figures(args.size, args.runs))


if __name__ == "__main__":
    main()
