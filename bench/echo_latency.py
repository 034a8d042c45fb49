#!/usr/bin/python3
"""Time from a caller's key to its echo on the caller's side.

The door runs head-less with the caller on a raw pty. The caller picks item 4
(message to the vendor), gives a subject, and types lines of 70 keys at the
numbered line prompts, one key at a time, each time waiting for the echo of
that key before the next. Beside it, cat echoes on a raw pty of its own, and
the two are timed in turn, key by key in the same loop, so both see the same
load on the machine. Typed 0.2 s apart, each of the two keys comes after its
own 0.2 s of quiet: cat's key timed right after the door's would find the
CPUs and the pty's kernel worker that the door's key had just woken still
awake, and measure a warm round trip against the door's cold one. The message
is not saved (Q at the end).

Wake-ups per key: the times each thread was run (schedstat) over a line's
keys, divided by the keys, for the door and for cat; --threads prints the
door's per thread (the task is the thread whose id is the process's)."""

import argparse
import os
import statistics
import subprocess
import time

import benchlib

CLOCK = "10:00:00*20"  # shortens the welcome and the message screen's pauses
# Keys typed at a caller's pace run on the real clock's pace: the prompt looks
# at the clock once each door minute, which at 20 times the pace comes every
# 3 s, a wake-up for every 7 or 8 keys 0.4 s apart that no caller would see.
TYPING_CLOCK = "10:00:00"
KEY = b"X"
LINE = 70  # keys per message line (the prompt takes 75)
LINES = 15  # the message's most lines


def round_trip(fd, sink):
    """One key written to fd and read back: seconds. Door and cat are timed by
    this same code (a blocking read, no select), so the harness costs both the
    same; what is read is kept in sink."""
    sent = time.monotonic()
    os.write(fd, KEY)
    while True:
        got = os.read(fd, 64)
        sink += got
        if KEY in got:
            return time.monotonic() - sent


class CatEcho:
    """cat on a raw pty: one timed round trip per call."""

    def __init__(self):
        self.master, self.slave = benchlib.raw_pty()
        self.child = subprocess.Popen(["cat"], stdin=self.slave, stdout=self.slave)
        self.seen = bytearray()

    def round_trip(self):
        self.seen.clear()
        return round_trip(self.master, self.seen)

    def runs(self):
        return benchlib.schedstat(self.child.pid)[1]

    def close(self):
        self.child.kill()
        self.child.wait()
        os.close(self.master)
        os.close(self.slave)


def thread_runs(pid):
    """{thread id: times run} from each thread's schedstat."""
    runs = {}
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as stat:
                runs[int(task)] = int(stat.read().split()[2])
        except OSError:
            pass  # a thread that ended meanwhile
    return runs


class Wakes:
    """Wake-ups over the timed keys: the door's per thread, and cat's."""

    def __init__(self):
        self.keys = 0
        self.door = {}
        self.cat = 0

    def add(self, keys, door_before, door_after, cat_runs):
        self.keys += keys
        for tid, runs in door_after.items():
            self.door[tid] = self.door.get(tid, 0) + runs - door_before.get(tid, 0)
        self.cat += cat_runs

    def per_key(self):
        return sum(self.door.values()) / max(1, self.keys), self.cat / max(1, self.keys)


def echoes(keys, pause=0.0, wakes=None, clock=CLOCK):
    """(door round trips, cat round trips), taken in turn; pause seconds of
    quiet before each key, the door's and cat's (a caller typing, not a
    paste). wakes (a Wakes) is given the wake-ups of the keys."""
    keys = min(keys, LINE * LINES)
    work = benchlib.make_store(remote_speed=38400)
    door = benchlib.Door(work, console=False, caller=True, clock=clock)
    cat = CatEcho()
    door_times, cat_times = [], []
    try:
        door.wait_until(lambda: door.caller_got(benchlib.MENU_PROMPT), what="main menu")
        mark = len(door.caller_bytes)
        door.type_caller(b"4")
        door.wait_until(lambda: door.caller_got(b"Sending: ", mark), what="subject prompt")
        mark = len(door.caller_bytes)
        door.type_caller(b"BENCH\r")
        line = 1
        while len(door_times) < keys:
            prompt = b"%d>" % line
            door.wait_until(lambda: door.caller_got(prompt, mark), what="prompt %r" % prompt)
            door.pump(0.01)
            count = min(LINE, keys - len(door_times))
            door_before, cat_before = thread_runs(door.pid), cat.runs()
            for _ in range(count):
                if pause:
                    door.pump(pause)
                door_times.append(round_trip(door.caller_master, door.caller_bytes))
                if pause:
                    door.pump(pause)
                cat_times.append(cat.round_trip())
            if wakes is not None:
                wakes.add(count, door_before, thread_runs(door.pid), cat.runs() - cat_before)
            mark = len(door.caller_bytes)
            door.type_caller(b"\r")
            line += 1
        if line <= LINES:
            door.wait_until(lambda: door.caller_got(b"%d>" % line, mark), what="next line prompt")
            mark = len(door.caller_bytes)
            door.type_caller(b"END\r")
        door.wait_until(lambda: door.caller_got(b"Save To This Message!", mark), what="decision")
        mark = len(door.caller_bytes)
        door.type_caller(b"Q")
        door.wait_until(lambda: door.caller_got(benchlib.MENU_PROMPT, mark), what="menu again")
        door.finish(quit_keys=door.quit_from_menu)
    except BaseException:
        door.finish()
        raise
    finally:
        cat.close()
    return door_times, cat_times


PAUSE = 0.2  # seconds of quiet before each key of the typing rows: longer than two ticks


def wake_rows(wakes, what, threads):
    door, cat = wakes.per_key()
    rows = [("wake-ups per key, %s" % what, "runs", door, cat, "cat on a raw pty, in turn")]
    if threads:
        for tid in sorted(wakes.door):
            name = "task" if tid == min(wakes.door) else "thread %d" % tid
            rows.append(("  of which %s" % name, "runs", wakes.door[tid] / max(1, wakes.keys), None, ""))
    return rows


def figures(keys=400, paused_keys=40, threads=False):
    wakes = Wakes()
    door, cat = echoes(keys, wakes=wakes)
    us = 1e6
    rows = [
        ("key to echo at a message line prompt: median", "us",
         statistics.median(door) * us, statistics.median(cat) * us, "cat on a raw pty, in turn"),
        ("key to echo at a message line prompt: p99", "us",
         benchlib.percentile(door, 0.99) * us, benchlib.percentile(cat, 0.99) * us,
         "cat on a raw pty, in turn"),
    ]
    rows += wake_rows(wakes, "back to back", threads)
    if paused_keys:
        # Keys 0.2 s apart: the door's tick has gone to sleep before each one.
        wakes = Wakes()
        door, cat = echoes(paused_keys, pause=PAUSE, wakes=wakes, clock=TYPING_CLOCK)
        rows += [
            ("key to echo, keys 0.2 s apart: median", "us",
             statistics.median(door) * us, statistics.median(cat) * us,
             "cat on a raw pty, in turn"),
            ("key to echo, keys 0.2 s apart: p99", "us",
             benchlib.percentile(door, 0.99) * us, benchlib.percentile(cat, 0.99) * us,
             "cat on a raw pty, in turn"),
        ]
        rows += wake_rows(wakes, "keys 0.2 s apart", threads)
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--keys", type=int, default=400, help="at most %d" % (LINE * LINES))
    parser.add_argument("--paused-keys", type=int, default=40,
                        help="keys typed %.1f s apart (0: none)" % PAUSE)
    parser.add_argument("--threads", action="store_true", help="wake-ups per thread too")
    args = parser.parse_args()
    benchlib.check_program()
    before = " ".join(open("/proc/loadavg").read().split()[:3])
    rows = figures(args.keys, args.paused_keys, args.threads)
    after = " ".join(open("/proc/loadavg").read().split()[:3])
    benchlib.print_table(rows, note="program %s; load average %s before, %s after"
                         % (benchlib.PROGRAM, before, after))


if __name__ == "__main__":
    main()
