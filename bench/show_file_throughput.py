#!/usr/bin/python3
"""ShowFile to a caller on a pty: MB/s and CPU seconds per MB of a long help file.

The door runs head-less with the caller on a raw pty (DOOR_COM1, DOOR.SYS naming
COM1 at 115200 bit/s; a pty has no bit rate, so the speed paces nothing). The
copied store's help file is made 2 MB long (the shipped one repeated), the
caller picks Help at the main menu and answers the first paging question with C
(continuous); the figures are taken from that key to the press-any-key prompt:
the bytes the caller received, the wall time, and the door's CPU time (all its
threads, from /proc). Beside it, cat sends the same bytes over a fresh raw pty
in the same run, with its own CPU time from wait4."""

import argparse
import os
import tempfile
import time

import benchlib

CLOCK = "10:00:00*20"
MEGABYTE = 1000 * 1000


def long_help(size):
    shipped = (benchlib.DATA / "QUIHELP").read_bytes()
    if not shipped.endswith(b"\r\n"):
        shipped += b"\r\n"
    return (shipped * (size // len(shipped) + 1))[:size]


def door_listing(help_bytes, speed, console):
    """The listing's bytes, its wall seconds and the door's CPU seconds."""
    work = benchlib.make_store(remote_speed=speed, help_bytes=help_bytes)
    door = benchlib.Door(work, console=console, caller=True, clock=CLOCK)
    try:
        door.wait_until(lambda: door.caller_got(benchlib.MENU_PROMPT), what="main menu")
        door.pump(0.2)
        mark = len(door.caller_bytes)
        door.type_caller(b"6")
        door.wait_until(lambda: door.caller_got(b"ontinous? ", mark), what="paging question")
        start_mark = len(door.caller_bytes)
        cpu_before = door.cpu_seconds()
        started = time.monotonic()
        door.type_caller(b"C")
        ended = door.wait_until(lambda: door.caller_got(b"ANY KEY", start_mark),
                                timeout=900, what="end of the listing")
        cpu = door.cpu_seconds() - cpu_before
        end_mark = door.caller_bytes.find(b"ANY KEY", start_mark)
        listing = bytes(door.caller_bytes[start_mark:end_mark])
        door.type_caller(b" ")
        door.wait_until(lambda: door.caller_got(benchlib.MENU_PROMPT, end_mark), what="menu again")
        door.finish(quit_keys=door.quit_from_menu)
    except BaseException:
        door.finish()
        raise
    return listing, ended - started, cpu


def cat_listing(listing):
    """cat of the same bytes to a raw pty: wall seconds to the last byte, CPU seconds."""
    with tempfile.NamedTemporaryFile(delete=False) as f:
        f.write(listing)
        path = f.name
    master, slave = benchlib.raw_pty()
    try:
        started = time.monotonic()
        pid = os.fork()
        if pid == 0:
            os.dup2(slave, 1)
            os.execvp("cat", ["cat", path])
        got = 0
        last = started
        while got < len(listing):
            got += len(os.read(master, 65536))
            last = time.monotonic()
        _, _, usage = os.wait4(pid, 0)
        return last - started, usage.ru_utime + usage.ru_stime
    finally:
        os.close(master)
        os.close(slave)
        os.unlink(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size", type=int, default=2 * 1000 * 1000, help="help file bytes")
    parser.add_argument("--speed", type=int, default=115200, help="DOOR.SYS line speed")
    parser.add_argument("--console", action="store_true",
                        help="with the local console drawn on an 80x25 pty as well")
    args = parser.parse_args()
    benchlib.check_program()
    listing, seconds, cpu = door_listing(long_help(args.size), args.speed, args.console)
    cat_seconds, cat_cpu = cat_listing(listing)
    megabytes = len(listing) / MEGABYTE
    print("ShowFile of a %.1f MB help file to a caller on a pty, continuous, %s (%d bytes received):"
          % (args.size / MEGABYTE, "console drawn too" if args.console else "head-less",
             len(listing)))
    print("    door %7.2f MB/s, %6.3f CPU-s per MB (%.2f s, %.2f CPU-s)"
          % (megabytes / seconds, cpu / megabytes, seconds, cpu))
    print("    cat  %7.2f MB/s, %6.3f CPU-s per MB (same bytes over a raw pty)"
          % (megabytes / cat_seconds, cat_cpu / megabytes))


if __name__ == "__main__":
    main()
