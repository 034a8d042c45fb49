#!/usr/bin/python3
"""Peak memory of a whole store session.

A caller on a pty (the console on a pty of its own, as a sysop's screen) walks
main-menu items 1 to 6 and quits with item 7. The peak resident size is the
high-water mark of the program's own memory (VmHWM in /proc, read up to the
moment it quits): ru_maxrss would also count the Python process forked before
the exec. Beside it, in the same run: the door started and quit at once from
the main menu (start-up alone), and `cat` copying a few bytes (what any
process of this machine costs)."""

import argparse
import os
import statistics
import subprocess
import time

import benchlib

FAST_CLOCK = "2026-03-14T10:00:00*20"
MENU_TITLE = b"Quintaro Main Selection Menu"


def peak_rss_kib(pid):
    """VmHWM of the running process in KiB, or 0 once it is gone."""
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def quit_and_peak(door):
    """Item 7; the last high-water mark read before the door is gone."""
    peak = peak_rss_kib(door.pid)
    door.quit_from_menu()
    deadline = time.monotonic() + 10
    while door.alive() and time.monotonic() < deadline:
        peak = max(peak, peak_rss_kib(door.pid))
        door.pump(0.005)
    door.finish()
    return peak


def back_at_menu(door, since):
    return door.caller_got(MENU_TITLE, since) and door.caller_got(benchlib.MENU_PROMPT, since)


def message_walk(door):
    """Item 4: a subject, fifteen full lines, saved."""
    mark = len(door.caller_bytes)
    door.type_caller(b"4")
    door.wait_until(lambda: door.caller_got(b"Please Enter Subject", mark), what="subject prompt")
    door.type_caller(b"memory\r")
    door.wait_until(lambda: door.caller_got(b"1>", mark), what="first line prompt")
    for number in range(1, 16):
        door.type_caller(b"line %02d " % number + b"x" * 67 + b"\r")
    door.wait_until(lambda: door.caller_got(b"Save To This Message!", mark), what="decision")
    door.type_caller(b"s")


def help_walk(door):
    """Item 6: the first page, then continuous to the key prompt."""
    mark = len(door.caller_bytes)
    door.type_caller(b"6")
    door.wait_until(lambda: door.caller_got(b"ontinous? ", mark), what="paging question")
    door.type_caller(b"c")
    door.wait_until(lambda: door.caller_got(b"ANY KEY", mark), what="key prompt")
    door.type_caller(b" ")


def search_walk(door):
    """Item 3: a keyword, its first entry tagged, back to the menu."""
    mark = len(door.caller_bytes)
    door.type_caller(b"3")
    door.wait_until(lambda: door.caller_got(b"Please Enter Selection: ", mark), what="search prompt")
    door.type_caller(b"modem\r")
    door.wait_until(lambda: door.caller_got(b"To Tag For Printer", mark), what="an entry")
    door.type_caller(b"t\r")
    door.wait_until(lambda: door.caller_got(b"To Return to Main Menu", mark), what="tag prompt")
    door.type_caller(b"q")


def print_walk(door):
    """Item 5: the tag file printed (to the default spooler, which may fail), then
    back to the main menu."""
    mark = len(door.caller_bytes)
    door.type_caller(b"5")
    door.wait_until(lambda: door.caller_got(b"Quintaro Printer Selection Menu", mark),
                    what="printer menu")
    door.type_caller(b"1")
    door.wait_until(lambda: door.caller_got(b"Preparing To Print", mark), what="printing")
    mark = len(door.caller_bytes)
    door.wait_until(lambda: door.caller_got(b"Quintaro Printer Selection Menu", mark)
                    or door.caller_got(b"Press Any Key To Continue", mark), timeout=30,
                    what="printer menu or printer failure")
    if door.caller_got(b"Press Any Key To Continue", mark):
        door.type_caller(b"x")
        door.wait_until(lambda: door.caller_got(b"Quintaro Printer Selection Menu", mark),
                        what="printer menu after the failure")
    door.type_caller(b"3")


END_OF_DATA = b"That's The End Of The Data File, Returing To Main Menu!"


def page_to_the_end(door, since, prompt, key):
    """Answers each prompt with key until the end-of-data text comes."""
    answered = 0
    while True:
        door.wait_until(lambda: door.caller_bytes.count(prompt, since) > answered
                        or door.caller_got(END_OF_DATA, since), what="next page or the end")
        if door.caller_got(END_OF_DATA, since):
            return
        answered += 1
        door.type_caller(key)


def browse_walk(door):
    """Item 1: every record to the end of the data."""
    mark = len(door.caller_bytes)
    door.type_caller(b"1")
    page_to_the_end(door, mark, b"Press < M > For Next Product", b"m")


def quick_list_walk(door):
    """Item 2: a lookup from the first page, then every page to the end."""
    prompt = b"Preee < M > For More Product(s)"
    mark = len(door.caller_bytes)
    door.type_caller(b"2")
    door.wait_until(lambda: door.caller_got(prompt, mark), what="first page")
    door.type_caller(b"i")
    door.wait_until(lambda: door.caller_got(b"You Want More Information About: ", mark),
                    what="number prompt")
    door.type_caller(b"5\r")
    door.wait_until(lambda: door.caller_got(b"Continue Quick Listing Of Products!", mark),
                    what="the record")
    mark = len(door.caller_bytes)
    door.type_caller(b"x")
    page_to_the_end(door, mark, prompt, b"m")


# How each item is walked to its end. An item without a walk here is only
# chosen: it must come straight back to the menu.
WALKS = {1: browse_walk, 2: quick_list_walk, 3: search_walk, 4: message_walk, 5: print_walk,
         6: help_walk}


def session(items):
    work = benchlib.make_store(remote_speed=38400)
    door = benchlib.Door(work, console=True, caller=True, clock=FAST_CLOCK)
    walked = []
    try:
        door.wait_until(lambda: back_at_menu(door, 0), what="main menu")
        for item in items:
            mark = len(door.caller_bytes)
            if item in WALKS:
                WALKS[item](door)
                walked.append(str(item))
            else:
                door.type_caller(str(item).encode())
            door.wait_until(lambda: back_at_menu(door, mark + 1), timeout=30,
                            what="the menu after item %d" % item)
        peak = quit_and_peak(door)
    except BaseException:
        door.finish()
        raise
    return peak, walked


def start_only():
    work = benchlib.make_store(remote_speed=38400)
    door = benchlib.Door(work, console=True, caller=True, clock=FAST_CLOCK)
    try:
        door.wait_until(lambda: back_at_menu(door, 0), what="main menu")
        peak = quit_and_peak(door)
    except BaseException:
        door.finish()
        raise
    return peak


def cat_peak():
    """VmHWM of cat after it copied 4 KiB through a pipe, read before it ends."""
    child = subprocess.Popen(["cat"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    child.stdin.write(b"x" * 4096)
    child.stdin.flush()
    child.stdout.read(4096)
    peak = peak_rss_kib(child.pid)
    child.stdin.close()
    child.wait()
    child.stdout.close()
    return peak


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    benchlib.check_program()
    items = list(range(1, 7))
    sessions, starts, cats = [], [], []
    walked = []
    for _ in range(args.runs):
        peak, walked = session(items)
        sessions.append(peak)
        starts.append(start_only())
        cats.append(cat_peak())
        time.sleep(0.1)
    print("program: %s, clock %s, %d runs each" % (benchlib.PROGRAM, FAST_CLOCK, args.runs))
    print("items walked to their end: %s; the others only chosen" % (", ".join(walked) or "none"))
    for name, peaks in (("session, items 1-6 then 7", sessions),
                        ("start-up, then 7", starts),
                        ("cat", cats)):
        print("%-26s peak RSS: median %.0f KiB, max %.0f KiB" %
              (name, statistics.median(peaks), max(peaks)))


if __name__ == "__main__":
    main()
