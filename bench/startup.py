#!/usr/bin/python3
"""Start-up time and peak memory of the door.

Starts the door on a copy of the shipped data with a fast clock, once with the
local console on a pty (time until the welcome text is on that screen) and once
head-less with a caller on a pty (time until the welcome text reached the
caller). Each run ends at the main menu with item 7; the peak resident size is
the child's ru_maxrss from wait4."""

import argparse
import statistics
import time

import benchlib

FAST_CLOCK = "10:00:00*20"


def one_run(remote):
    work = benchlib.make_store(remote_speed=38400 if remote else None)
    door = benchlib.Door(work, console=not remote, caller=remote, clock=FAST_CLOCK)
    try:
        if remote:
            seen = door.wait_until(lambda: door.caller_got(benchlib.WELCOME_TEXT.encode()),
                                   what="welcome on the caller's line")
            door.wait_until(lambda: door.caller_got(benchlib.MENU_PROMPT), what="main menu")
        else:
            seen = door.wait_until(lambda: door.console_shows(benchlib.WELCOME_TEXT),
                                   what="welcome on the console")
            door.wait_until(lambda: door.console_shows(benchlib.MENU_PROMPT.decode()),
                            what="main menu")
        startup = seen - door.started
        usage = door.finish(quit_keys=lambda: door.quit_from_menu(local=not remote))
    except BaseException:
        door.finish()
        raise
    return startup, usage.ru_maxrss if usage else float("nan")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    benchlib.check_program()
    print("program: %s, clock %s, %d runs each" % (benchlib.PROGRAM, FAST_CLOCK, args.runs))
    for remote, name in ((False, "local console pty"), (True, "head-less, caller pty")):
        times, peaks = [], []
        for _ in range(args.runs):
            startup, peak = one_run(remote)
            times.append(startup)
            peaks.append(peak)
        print("%-24s start to welcome: %s" % (name, benchlib.describe_times(times)))
        print("%-24s peak RSS: median %.0f KiB, max %.0f KiB" %
              ("", statistics.median(peaks), max(peaks)))


if __name__ == "__main__":
    main()
