#!/usr/bin/python3
"""Bytes per second of a long listing to a caller on a pty.

The door runs head-less with the caller on a pty (DOOR_COM1, DOOR.SYS naming
COM1 at the given speed). The help file of the copied store is made long (the
shipped one repeated), the caller picks Help at the main menu, answers the first
paging question with C (continuous), and the rate is taken over the bytes that
arrive from that key until the press-any-key prompt. While the store has no
help function yet, a menu item without one redraws the main menu, and the
redraws are timed instead. The same bytes are then sent by cat over a fresh
raw pty for comparison."""

import argparse
import os
import subprocess
import tempfile
import time

import benchlib

CLOCK = "10:00:00*20"
MENU_BAR_END = b"\x1b[0m\r\n"  # the highlighted item closes a menu drawing  # shortens the welcome pause; the listing has no pauses


def long_help(size):
    shipped = (benchlib.DATA / "QUIHELP").read_bytes()
    if not shipped.endswith(b"\r\n"):
        shipped += b"\r\n"
    return shipped * max(1, size // len(shipped) + 1)


def door_listing(speed, help_size, redraws):
    """The listing's bytes, the seconds they took, and what was listed."""
    work = benchlib.make_store(remote_speed=speed, help_bytes=long_help(help_size))
    door = benchlib.Door(work, console=False, caller=True, clock=CLOCK)
    try:
        door.wait_until(lambda: door.caller_got(benchlib.MENU_PROMPT), what="main menu")
        mark = len(door.caller_bytes)
        door.type_caller(b"6")
        door.wait_until(lambda: door.caller_got(b"ontinous? ", mark) or menu_drawn(door, mark) >= 0,
                        what="paging question or the menu again")
        if door.caller_got(b"ontinous? ", mark):
            result = help_listing(door) + ("help file, continuous",)
        else:
            result = menu_redraws(door, redraws) + ("%d main-menu redraws (no help yet)" % redraws,)
        door.finish(quit_keys=door.quit_from_menu)
    except BaseException:
        door.finish()
        raise
    return result


def help_listing(door):
    start_mark = len(door.caller_bytes)
    started = time.monotonic()
    door.type_caller(b"C")
    ended = door.wait_until(lambda: door.caller_got(b"ANY KEY", start_mark),
                            timeout=600, what="end of the listing")
    end_mark = door.caller_bytes.find(b"ANY KEY", start_mark)
    listing = bytes(door.caller_bytes[start_mark:end_mark])
    door.type_caller(b" ")
    door.wait_until(lambda: door.caller_got(benchlib.MENU_PROMPT, end_mark), what="menu again")
    return listing, ended - started


def menu_drawn(door, mark):
    """Where the menu drawn after mark ends (its highlighted bar), or -1."""
    prompt = door.caller_bytes.find(benchlib.MENU_PROMPT, mark)
    if prompt < 0:
        return -1
    bar = door.caller_bytes.find(MENU_BAR_END, prompt)
    return bar + len(MENU_BAR_END) if bar >= 0 else -1


def menu_redraws(door, count):
    """A menu item that has no function yet redraws the whole main menu: the
    bytes from each key to the menu's highlighted bar, and their time."""
    door.wait_until(lambda: menu_drawn(door, 0) >= 0, what="menu drawn")
    listing, seconds = bytearray(), 0.0
    for _ in range(count):
        door.pump(0.01)  # anything still on its way belongs to the last redraw
        mark = len(door.caller_bytes)
        started = time.monotonic()
        door.type_caller(b"6")
        ended = door.wait_until(lambda: menu_drawn(door, mark) >= 0, what="menu redraw")
        listing += door.caller_bytes[mark:menu_drawn(door, mark)]
        seconds += ended - started
    return bytes(listing), seconds


def cat_listing(listing):
    """The same bytes through cat to a raw pty; seconds from start to last byte."""
    with tempfile.NamedTemporaryFile(delete=False) as f:
        f.write(listing)
        path = f.name
    master, slave = benchlib.raw_pty()
    try:
        started = time.monotonic()
        child = subprocess.Popen(["cat", path], stdout=slave)
        got = 0
        last = started
        while got < len(listing):
            data = os.read(master, 65536)
            got += len(data)
            last = time.monotonic()
        child.wait()
        return last - started
    finally:
        os.close(master)
        os.close(slave)
        os.unlink(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size", type=int, default=64 * 1024, help="help file size in bytes")
    parser.add_argument("--speeds", default="38400,115200")
    parser.add_argument("--redraws", type=int, default=100,
                        help="menu redraws to time while the store has no help function")
    args = parser.parse_args()
    benchlib.check_program()
    for speed in (int(s) for s in args.speeds.split(",")):
        listing, seconds, what = door_listing(speed, args.size, args.redraws)
        cat_seconds = cat_listing(listing)
        print("DOOR.SYS speed %6d (8N1 line rate %6d B/s), %s:" % (speed, speed // 10, what))
        print("    door %9.0f B/s (%d bytes in %.3f s); cat of the same bytes over a pty %9.0f B/s"
              % (len(listing) / seconds, len(listing), seconds, len(listing) / cat_seconds))


if __name__ == "__main__":
    main()
