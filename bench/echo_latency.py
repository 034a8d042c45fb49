#!/usr/bin/python3
"""Time from a caller's key to its echo on the caller's side.

The door runs head-less with the caller on a pty. The caller picks item 4
(message to the vendor), gives a subject, and types lines of 70 characters at
the numbered line prompts, one key at a time, each time waiting for the echo
of that key before the next. The same is done through a plain pty echo (cat
on a raw pty) for comparison. The message is not saved (Q at the end). While
the store has no message function yet, the main menu's bar is moved with + and
- instead, timed from the key to the end of the bar's redraw."""

import argparse
import os
import statistics
import subprocess
import time

import benchlib

CLOCK = "10:00:00*20"  # shortens the welcome and the message screen's pauses
KEY = b"X"
LINE = 70  # keys per message line (the prompt takes 75)
BAR_END = b"\x1b[0m\r\n"  # the highlighted item closes a menu or bar drawing


def key_round_trip(write, read_until_echo):
    sent = time.monotonic()
    write(KEY)
    read_until_echo()
    return time.monotonic() - sent


def door_echoes(keys):
    """Round trips of keys at an echoing prompt, or, while the store has no
    message function yet, of + and - at the main menu to the bar's redraw."""
    work = benchlib.make_store(remote_speed=38400)
    door = benchlib.Door(work, console=False, caller=True, clock=CLOCK)
    try:
        door.wait_until(lambda: menu_drawn(door, 0) >= 0, what="main menu")
        mark = len(door.caller_bytes)
        door.type_caller(b"4")
        door.wait_until(lambda: door.caller_got(b"Sending: ", mark) or menu_drawn(door, mark) >= 0,
                        what="subject prompt or the menu again")
        if door.caller_got(b"Sending: ", mark):
            result = message_echoes(door, keys), "message line prompt, key to its echo"
        else:
            result = bar_moves(door, keys), "main menu (no message function yet), + or - to the bar's redraw"
        door.finish(quit_keys=door.quit_from_menu)
    except BaseException:
        door.finish()
        raise
    return result


def menu_drawn(door, mark):
    """Where the menu or bar drawn after mark ends (its highlighted item), or -1."""
    at = door.caller_bytes.find(BAR_END, mark)
    return at + len(BAR_END) if at >= 0 else -1


def bar_moves(door, keys):
    times = []
    door.pump(0.05)
    for i in range(keys):
        key = b"+" if i % 12 < 6 else b"-"  # up and down the seven items
        mark = len(door.caller_bytes)
        sent = time.monotonic()
        door.type_caller(key)
        door.wait_until(lambda: menu_drawn(door, mark) >= 0, what="bar redraw")
        times.append(time.monotonic() - sent)
    return times


def message_echoes(door, keys):
    times = []
    mark = len(door.caller_bytes)
    door.type_caller(b"BENCH\r")
    line = 1
    while len(times) < keys and line <= 15:
        prompt = b"%d>" % line
        door.wait_until(lambda: door.caller_got(prompt, mark), what="prompt %r" % prompt)
        for _ in range(min(LINE, keys - len(times))):
            mark = len(door.caller_bytes)
            times.append(key_round_trip(
                door.type_caller,
                lambda: door.wait_until(lambda: door.caller_got(KEY, mark), what="echo")))
        mark = len(door.caller_bytes)
        door.type_caller(b"\r")
        line += 1
    door.wait_until(lambda: door.caller_got(b"%d>" % line, mark), what="next line prompt")
    mark = len(door.caller_bytes)
    door.type_caller(b"END\r")
    door.wait_until(lambda: door.caller_got(b"Save To This Message!", mark), what="decision")
    mark = len(door.caller_bytes)
    door.type_caller(b"Q")
    door.wait_until(lambda: door.caller_got(benchlib.MENU_PROMPT, mark), what="menu again")
    return times


def pty_echoes(keys):
    master, slave = benchlib.raw_pty()
    child = subprocess.Popen(["cat"], stdin=slave, stdout=slave)

    def read_echo():
        while KEY not in os.read(master, 64):
            pass

    try:
        return [key_round_trip(lambda b: os.write(master, b), read_echo) for _ in range(keys)]
    finally:
        child.kill()
        child.wait()
        os.close(master)
        os.close(slave)


def figures(keys=200):
    times, what = door_echoes(keys)
    base = pty_echoes(keys)
    us = 1e6
    return [
        ("key to echo at a %s: median" % what.split(",")[0], "us",
         statistics.median(times) * us, statistics.median(base) * us, "cat on a raw pty"),
        ("key to echo at a %s: p99" % what.split(",")[0], "us",
         benchlib.percentile(times, 0.99) * us, benchlib.percentile(base, 0.99) * us,
         "cat on a raw pty"),
    ]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--keys", type=int, default=200)
    args = parser.parse_args()
    benchlib.check_program()
    benchlib.print_table(figures(args.keys))


if __name__ == "__main__":
    main()
