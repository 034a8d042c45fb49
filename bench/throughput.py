#!/usr/bin/python3
"""Streaming output to a caller on a pty, and the writes of one redraw.

Stream: the door runs head-less with the caller on a raw pty (DOOR_COM1,
DOOR.SYS naming COM1 at 115200 bit/s; a pty has no bit rate, so the speed paces
nothing). The copied store's help file is made 2 MB long (the shipped one
repeated); the caller picks Help at the main menu and answers the first paging
question with C (continuous). The rate is taken from the listing's first byte
to its last (the press-any-key prompt after it), with the door's CPU time over
that stretch (every thread, schedstat); the bytes must arrive intact and in
order. Beside it in the same run, cat sends the same bytes over a fresh raw
pty, timed the same way (first byte to last) with its CPU time from wait4.

The same stream with the sysop's console up (a pty the bench reads but does not
draw), and CALLERS doors (20) listing a quarter of the size at once, each to
its own pty caller: all their bytes over the wall time from the first start to
the last end, and the cores they used then; beside it as many cats at once.
--threads adds the head-less stream's CPU and wake-ups per MB for each of the
door's threads in the order of their ids (the task's is the process's), from
their own schedstat.

Redraws: the main menu drawn again after the listing's closing prompt, and the
bar moved at the menu (+ and -): each redraw's bytes and the door's write()
calls for it (/proc/PID/io syscw, which counts every write call of the process:
the line's and the wake-up events') are taken, beside one write() of those
bytes."""

import argparse
import os
import select
import statistics
import tempfile
import time
from pathlib import Path

import benchlib

CLOCK = "10:00:00*20"
MEGABYTE = 1000 * 1000
BAR_END = b"\x1b[0m\r\n"  # the highlighted item closes a menu or bar drawing


def long_help(size):
    shipped = (benchlib.DATA / "QUIHELP").read_bytes()
    if not shipped.endswith(b"\r\n"):
        shipped += b"\r\n"
    return (shipped * (size // len(shipped) + 1))[:size]


def thread_stats(pid):
    """{thread id: (CPU nanoseconds, times run)} from each thread's schedstat."""
    stats = {}
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as stat:
                fields = stat.read().split()
                stats[int(task)] = (int(fields[0]), int(fields[2]))
        except OSError:
            pass  # a thread that ended meanwhile
    return stats


def door_stream(help_bytes, speed=115200, console=False, threads=None):
    """The listing's bytes, first-to-last-byte seconds and the door's CPU seconds;
    threads (a list), when given, gets {thread id: (CPU ns, times run)} over the
    listing."""
    work = benchlib.make_store(remote_speed=speed, help_bytes=help_bytes)
    door = benchlib.Door(work, console=console, caller=True, clock=CLOCK)
    door.draw_console = False
    try:
        at_paging_question(door)
        start_mark = len(door.caller_bytes)
        cpu_before, _ = door.schedstat()
        threads_before = thread_stats(door.pid)
        door.type_caller(b"C")
        first = door.wait_until(lambda: len(door.caller_bytes) > start_mark, what="the listing")
        last = door.wait_until(door.caller_will_get(b"ANY KEY", start_mark),
                               timeout=900, what="end of the listing")
        cpu_after, _ = door.schedstat()
        if threads is not None:
            after = thread_stats(door.pid)
            threads.append({tid: (cpu - threads_before.get(tid, (0, 0))[0],
                                  runs - threads_before.get(tid, (0, 0))[1])
                            for tid, (cpu, runs) in after.items()})
        end_mark = door.caller_bytes.find(b"ANY KEY", start_mark)
        listing = bytes(door.caller_bytes[start_mark:end_mark])
        door.pump(0.1)
        mark = len(door.caller_bytes)
        before = syscw(door.pid)
        door.type_caller(b" ")
        door.wait_until(lambda: door.caller_got(BAR_END, door.caller_bytes.find(
            benchlib.MENU_PROMPT, mark)) and door.caller_got(benchlib.MENU_PROMPT, mark),
            what="menu again")
        door.pump(0.05)
        menu = (len(door.caller_bytes) - mark, syscw(door.pid) - before)
        door.finish(quit_keys=door.quit_from_menu)
    except BaseException:
        door.finish()
        raise
    return listing, last - first, (cpu_after - cpu_before) / 1e9, menu


def at_paging_question(door):
    door.wait_until(lambda: door.caller_got(benchlib.MENU_PROMPT), what="main menu")
    door.pump(0.2)
    mark = len(door.caller_bytes)
    door.type_caller(b"6")
    door.wait_until(lambda: door.caller_got(b"ontinous? ", mark), what="paging question")
    door.pump(0.1)


def many_streams(help_bytes, count):
    """count head-less doors list the help at once, each to its own pty caller:
    the bytes of all the listings over the seconds from the first listing's
    start to the last one's end, and the doors' CPU seconds over those seconds
    (cores used). Every listing must arrive whole."""
    doors = []
    try:
        for _ in range(count):
            work = benchlib.make_store(remote_speed=115200, help_bytes=help_bytes)
            doors.append(benchlib.Door(work, console=False, caller=True, clock=CLOCK))
        for door in doors:
            at_paging_question(door)
        starts = [len(door.caller_bytes) for door in doors]
        cpu_before = sum(door.schedstat()[0] for door in doors)
        begun = time.monotonic()
        for door in doors:
            door.type_caller(b"C")
        ends = [None] * count
        tests = [door.caller_will_get(b"ANY KEY", start) for door, start in zip(doors, starts)]
        deadline = begun + 900
        while None in ends and time.monotonic() < deadline:
            readable = [d.caller_master for d, e in zip(doors, ends) if e is None]
            select.select(readable, [], [], 0.5)
            for i, door in enumerate(doors):
                if ends[i] is None:
                    door.pump(0)
                    if tests[i]():
                        ends[i] = time.monotonic()
        if None in ends:
            raise SystemExit("%d listings did not end" % ends.count(None))
        finished = max(ends)
        cpu = (sum(door.schedstat()[0] for door in doors) - cpu_before) / 1e9
        total = 0
        for door, start in zip(doors, starts):
            end = door.caller_bytes.find(b"ANY KEY", start)
            listing = bytes(door.caller_bytes[start:end])
            if not intact(listing, help_bytes):
                raise SystemExit("a listing did not arrive whole and in order")
            total += len(listing)
        for door in doors:
            door.pump(0.1)
            door.finish(quit_keys=door.quit_from_menu)
        doors = []
        seconds = finished - begun
        return total / MEGABYTE / seconds, cpu / seconds
    finally:
        for door in doors:
            door.finish()


def many_cats(listing, count):
    """count cats of the same bytes at once, each to its own raw pty: MB/s of all
    of them together and cores used (their CPU from wait4 over the wall time)."""
    with tempfile.NamedTemporaryFile(delete=False) as f:
        f.write(listing)
        path = f.name
    ptys, pids = [], []
    try:
        for _ in range(count):
            ptys.append(benchlib.raw_pty())
        begun = time.monotonic()
        for master, slave in ptys:
            pid = os.fork()
            if pid == 0:
                os.dup2(slave, 1)
                os.execvp("cat", ["cat", path])
            pids.append(pid)
        got = [0] * count
        while min(got) < len(listing):
            readable = [ptys[i][0] for i in range(count) if got[i] < len(listing)]
            ready, _, _ = select.select(readable, [], [], 5)
            for fd in ready:
                i = [m for m, _ in ptys].index(fd)
                got[i] += len(os.read(fd, 65536))
        seconds = time.monotonic() - begun
        cpu = 0.0
        for pid in pids:
            _, _, usage = os.wait4(pid, 0)
            cpu += usage.ru_utime + usage.ru_stime
        return count * len(listing) / MEGABYTE / seconds, cpu / seconds
    finally:
        for master, slave in ptys:
            os.close(master)
            os.close(slave)
        os.unlink(path)


def intact(listing, help_bytes):
    """The listing after the first page's question (its erasure, up to the line
    end) is the rest of the help file, byte for byte, before the closing prompt."""
    start = listing.find(b"\r\n") + 2
    end = listing.rfind(b"\r\n\x1b")
    body = listing[start:end]
    return len(body) > len(help_bytes) // 2 and help_bytes.endswith(body)


def cat_stream(listing):
    """cat of the same bytes to a raw pty: first-to-last-byte seconds, CPU seconds."""
    with tempfile.NamedTemporaryFile(delete=False) as f:
        f.write(listing)
        path = f.name
    master, slave = benchlib.raw_pty()
    try:
        pid = os.fork()
        if pid == 0:
            os.dup2(slave, 1)
            os.execvp("cat", ["cat", path])
        got = bytearray(os.read(master, 65536))
        first = last = time.monotonic()
        while len(got) < len(listing):
            got += os.read(master, 65536)
            last = time.monotonic()
        _, _, usage = os.wait4(pid, 0)
        return last - first, usage.ru_utime + usage.ru_stime
    finally:
        os.close(master)
        os.close(slave)
        os.unlink(path)


def syscw(pid):
    for line in Path("/proc/%d/io" % pid).read_text().splitlines():
        if line.startswith("syscw:"):
            return int(line.split()[1])
    return 0


def redraws(count):
    """Bytes and write calls of each bar move at the main menu."""
    work = benchlib.make_store(remote_speed=115200)
    door = benchlib.Door(work, console=False, caller=True, clock=CLOCK)
    sizes, writes = [], []
    try:
        door.wait_until(lambda: door.caller_got(BAR_END), what="main menu")
        for i in range(count):
            door.pump(0.05)  # anything still on its way belongs to the last redraw
            mark = len(door.caller_bytes)
            before = syscw(door.pid)
            door.type_caller(b"+" if i % 12 < 6 else b"-")
            door.wait_until(lambda: door.caller_got(BAR_END, mark), what="bar redraw")
            door.pump(0.05)
            writes.append(syscw(door.pid) - before)
            sizes.append(len(door.caller_bytes) - mark)
        door.finish(quit_keys=door.quit_from_menu)
    except BaseException:
        door.finish()
        raise
    return statistics.median(sizes), statistics.median(writes)


def thread_rows(per_run, megabytes):
    """Per thread, in the order of their ids (the task first): the medians over
    the runs of CPU seconds and wake-ups per MB."""
    rows = []
    for place in range(min(len(run) for run in per_run)):
        picked = [run[sorted(run)[place]] for run in per_run]
        name = "task" if place == 0 else "thread %d (by id)" % place
        rows.append(("stream, head-less: %s CPU" % name, "CPU-s per MB",
                     statistics.median(p[0] / 1e9 / mb for p, mb in zip(picked, megabytes)),
                     None, ""))
        rows.append(("stream, head-less: %s wake-ups" % name, "per MB",
                     statistics.median(p[1] / mb for p, mb in zip(picked, megabytes)), None, ""))
    return rows


def figures(size=2 * MEGABYTE, runs=3, callers=20, threads=False):
    help_bytes = long_help(size)
    door_runs, cat_runs, console_runs, menus = [], [], [], []
    per_thread, thread_megabytes = [], []
    listing = b""
    for _ in range(runs):
        listing, seconds, cpu, menu = door_stream(help_bytes,
                                                  threads=per_thread if threads else None)
        menus.append(menu)
        if not intact(listing, help_bytes):
            raise SystemExit("the listing did not arrive whole and in order (%d bytes)"
                             % len(listing))
        megabytes = len(listing) / MEGABYTE
        thread_megabytes.append(megabytes)
        door_runs.append((megabytes / seconds, cpu / megabytes))
        cat_seconds, cat_cpu = cat_stream(listing)
        cat_runs.append((megabytes / cat_seconds, cat_cpu / megabytes))
        shown, seconds, cpu, _ = door_stream(help_bytes, console=True)
        if not intact(shown, help_bytes):
            raise SystemExit("the listing with the console up did not arrive whole")
        console_runs.append((len(shown) / MEGABYTE / seconds, cpu / (len(shown) / MEGABYTE)))
    med = lambda rows, i: statistics.median(r[i] for r in rows)
    redraw_bytes, redraw_writes = redraws(24)
    many_size = size // 4
    many = many_streams(long_help(many_size), callers)
    cats = many_cats(listing[:many_size], callers)
    return (thread_rows(per_thread, thread_megabytes) if threads else []) + [
        ("stream to a pty caller (%.1f MB help, continuous)" % (size / MEGABYTE), "MB/s",
         med(door_runs, 0), med(cat_runs, 0), "cat of the same bytes"),
        ("stream to a pty caller: CPU", "CPU-s per MB", med(door_runs, 1), med(cat_runs, 1),
         "cat of the same bytes"),
        ("stream with the sysop's console up (a pty, not drawn)", "MB/s", med(console_runs, 0),
         med(cat_runs, 0), "cat of the same bytes"),
        ("stream with the sysop's console up: CPU", "CPU-s per MB", med(console_runs, 1),
         med(cat_runs, 1), "cat of the same bytes"),
        ("%d callers listing at once (%.1f MB each): all together" % (callers, many_size / MEGABYTE),
         "MB/s", many[0], cats[0], "%d cats at once" % callers),
        ("%d callers listing at once: CPU" % callers, "cores", many[1], cats[1],
         "%d cats at once" % callers),
        ("write calls for the main menu's redraw (%d bytes)" % med(menus, 0), "calls",
         med(menus, 1), 1, "one write() of the bytes"),
        ("write calls for one bar move at the menu (%d bytes)" % redraw_bytes, "calls",
         redraw_writes, 1, "one write() of the bytes"),
    ]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size", type=int, default=2 * MEGABYTE, help="help file bytes")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--callers", type=int, default=20, help="doors listing at once")
    parser.add_argument("--threads", action="store_true",
                        help="the head-less stream's CPU and wake-ups per thread too")
    args = parser.parse_args()
    benchlib.check_program()
    benchlib.print_table(figures(args.size, args.runs, args.callers, args.threads))


if __name__ == "__main__":
    main()
