#!/usr/bin/python3
"""Start-up time and peak memory of the door.

Starts the door on a copy of the shipped data with a fast clock, head-less with
a caller on a pty: the time from the fork to the welcome text on the caller's
line, and the door's own peak resident size (VmHWM, read at the main menu; it
starts afresh at exec, where ru_maxrss would carry the forking Python's size).
Beside it in the same run: cat on a raw pty, from the fork to the echo of a
byte typed at once, and its VmHWM. Medians over the runs."""

import argparse
import os
import statistics
import time

import benchlib

FAST_CLOCK = "10:00:00*20"


def door_run():
    work = benchlib.make_store(remote_speed=38400)
    door = benchlib.Door(work, console=False, caller=True, clock=FAST_CLOCK)
    try:
        seen = door.wait_until(lambda: door.caller_got(benchlib.WELCOME_TEXT.encode()),
                               what="welcome on the caller's line")
        door.wait_until(lambda: door.caller_got(benchlib.MENU_PROMPT), what="main menu")
        peak = door.peak_rss_kib()
        door.finish(quit_keys=door.quit_from_menu)
    except BaseException:
        door.finish()
        raise
    return seen - door.started, peak


def cat_run():
    master, slave = benchlib.raw_pty()
    try:
        started = time.monotonic()
        pid = os.fork()
        if pid == 0:
            os.dup2(slave, 0)
            os.dup2(slave, 1)
            os.execvp("cat", ["cat"])
        os.write(master, b"x")
        while b"x" not in os.read(master, 64):
            pass
        seen = time.monotonic()
        peak = benchlib.vm_hwm_kib(pid)
        os.kill(pid, 9)
        os.waitpid(pid, 0)
        return seen - started, peak
    finally:
        os.close(master)
        os.close(slave)


def figures(runs=5):
    door = [door_run() for _ in range(runs)]
    cat = [cat_run() for _ in range(runs)]
    med = lambda rows, i: statistics.median(r[i] for r in rows)
    return [
        ("start to first output, head-less caller pty", "ms", med(door, 0) * 1000,
         med(cat, 0) * 1000, "cat on a pty"),
        ("peak resident size (VmHWM)", "KiB", med(door, 1), med(cat, 1), "cat on a pty"),
    ]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    benchlib.check_program()
    benchlib.print_table(figures(args.runs))


if __name__ == "__main__":
    main()
