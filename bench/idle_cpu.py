#!/usr/bin/python3
"""CPU time and wake-ups of the door while it waits at a prompt.

The door runs head-less on a copy of the shipped data with a caller on a line
of each kind (a raw pty, standard input and output on pipes, a socket on
descriptor 3) and is left alone at the main menu, and on the pty at a line
prompt too (the "Press Any Key To Continue!" of the altered-data screen,
reached with a catalogue file one byte longer). Over the window the scheduler's
own counts of every thread are read (/proc/PID/task/*/schedstat: CPU time in
nanoseconds and the times a thread was run, which counts every wake-up).
Beside each, in the same run, cat idle on the same kind of line. Then a
hundred doors idle at the main menu at once on ptys, beside a hundred cats."""

import argparse
import os
import socket
import subprocess
import time

import benchlib

CLOCK = "10:00:00*5"  # the welcome pause is 1 s; the window stays far from the time-outs
KEY_PROMPT = b"Press Any Key To Continue!"


def start_door(line, at_line_prompt=False):
    work = benchlib.make_store(remote_speed=38400)
    if at_line_prompt:
        with open(work / "QUILIST.DAT", "ab") as quick_list:
            quick_list.write(b"x")
    door = benchlib.Door(work, console=False, caller=True, clock=CLOCK, line=line)
    prompt = KEY_PROMPT if at_line_prompt else benchlib.MENU_PROMPT
    door.wait_until(lambda: door.caller_got(prompt), what="the prompt")
    return door


def end_door(door, at_line_prompt=False):
    door.finish(quit_keys=(lambda: door.type_caller(b"x")) if at_line_prompt else door.quit_from_menu)


class Cat:
    """cat idle on a line of the given kind, its input never written."""

    def __init__(self, line):
        self.ours = []
        if line == "pty":
            master, slave = benchlib.raw_pty()
            stdin = stdout = slave
            self.ours, theirs = [master], [slave]
        elif line == "stdio":
            cat_in, ours_in = os.pipe()
            ours_out, cat_out = os.pipe()
            stdin, stdout = cat_in, cat_out
            self.ours, theirs = [ours_in, ours_out], [cat_in, cat_out]
        else:
            a, b = socket.socketpair()
            stdin = stdout = b.fileno()
            self.sockets = (a, b)
            theirs = []
        self.child = subprocess.Popen(["cat"], stdin=stdin, stdout=stdout)
        for fd in theirs:
            os.close(fd)
        self.pid = self.child.pid

    def close(self):
        self.child.kill()
        self.child.wait()
        for fd in self.ours:
            os.close(fd)


def window(pids, seconds, pump=None):
    """CPU per wall second and runs per second of all the pids over seconds."""
    def total():
        cpu = runs = 0
        for pid in pids:
            c, r = benchlib.schedstat(pid)
            cpu += c
            runs += r
        return cpu, runs
    cpu0, runs0 = total()
    t0 = time.monotonic()
    end = t0 + seconds
    while time.monotonic() < end:
        if pump:
            pump(end - time.monotonic())
        else:
            time.sleep(end - time.monotonic())
    cpu1, runs1 = total()
    wall = time.monotonic() - t0
    return (cpu1 - cpu0) / 1e9 / wall, (runs1 - runs0) / wall


def one_case(line, seconds, at_line_prompt=False):
    door = start_door(line, at_line_prompt)
    try:
        door.pump(0.5)  # the last redraw
        cpu, wakes = window([door.pid], seconds, door.pump)
        end_door(door, at_line_prompt)
    except BaseException:
        door.finish()
        raise
    cat = Cat(line)
    try:
        time.sleep(0.2)
        cat_cpu, cat_wakes = window([cat.pid], seconds)
    finally:
        cat.close()
    return cpu, wakes, cat_cpu, cat_wakes


def many_nodes(count, seconds):
    doors = []
    try:
        for _ in range(count):
            work = benchlib.make_store(remote_speed=38400)
            doors.append(benchlib.Door(work, console=False, caller=True, clock=CLOCK))
        for door in doors:
            door.wait_until(lambda: door.caller_got(benchlib.MENU_PROMPT), timeout=60,
                            what="the main menu")
        time.sleep(0.5)
        for door in doors:
            door.pump(0)
        cpu, wakes = window([d.pid for d in doors], seconds)
    finally:
        for door in doors:
            door.finish(quit_keys=door.quit_from_menu)
    cats = [Cat("pty") for _ in range(count)]
    try:
        time.sleep(0.2)
        cat_cpu, cat_wakes = window([c.pid for c in cats], seconds)
    finally:
        for cat in cats:
            cat.close()
    return cpu, wakes, cat_cpu, cat_wakes


def figures(seconds=10.0, nodes=100):
    rows = []
    cases = [(line, False) for line in benchlib.LINE_KINDS] + [("pty", True)]
    for line, at_line_prompt in cases:
        where = "line prompt" if at_line_prompt else "menu"
        cpu, wakes, cat_cpu, cat_wakes = one_case(line, seconds, at_line_prompt)
        rows.append(("idle at the %s, caller on %s: wake-ups" % (where, line), "per s", wakes,
                     cat_wakes, "cat idle on %s" % line))
        rows.append(("idle at the %s, caller on %s: CPU" % (where, line), "s per s", cpu,
                     cat_cpu, "cat idle on %s" % line))
    if nodes:
        cpu, wakes, cat_cpu, cat_wakes = many_nodes(nodes, seconds)
        rows.append(("%d idle nodes at the menu: wake-ups" % nodes, "per s", wakes, cat_wakes,
                     "%d cats idle on ptys" % nodes))
        rows.append(("%d idle nodes at the menu: CPU" % nodes, "cores", cpu, cat_cpu,
                     "%d cats idle on ptys" % nodes))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--nodes", type=int, default=100, help="0 leaves the many-node case out")
    args = parser.parse_args()
    benchlib.check_program()
    benchlib.print_table(figures(args.seconds, args.nodes))


if __name__ == "__main__":
    main()
