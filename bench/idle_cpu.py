#!/usr/bin/python3
"""CPU time and wake-ups of the door while it waits at a prompt.

The door is started on a copy of the shipped data and left alone for ten
seconds at two kinds of prompt: the main menu (the lightbar) and a line prompt
(the "Press Any Key To Continue!" of the altered-data screen, reached with a
catalogue file one byte longer): each once local (console on a pty, no caller)
and once with a caller on a pty (head-less). The CPU time (utime + stime of
every thread, from /proc) and the context switches of its threads over that
window are printed."""

import argparse
import time

import benchlib

CLOCK = "10:00:00*5"  # the welcome pause is 1 s; 10 s idle stay far from the time-outs


KEY_PROMPT = b"Press Any Key To Continue!"


def idle_run(remote, seconds, at_line_prompt):
    work = benchlib.make_store(remote_speed=38400 if remote else None)
    prompt = benchlib.MENU_PROMPT
    if at_line_prompt:
        with open(work / "QUILIST.DAT", "ab") as quick_list:
            quick_list.write(b"x")
        prompt = KEY_PROMPT
    door = benchlib.Door(work, console=not remote, caller=remote, clock=CLOCK)
    try:
        if remote:
            door.wait_until(lambda: door.caller_got(prompt), what="the prompt")
        else:
            door.wait_until(lambda: door.console_shows(prompt.decode()), what="the prompt")
        time.sleep(0.5)  # let the last redraw finish
        cpu0, switches0, t0 = door.cpu_seconds(), door.context_switches(), time.monotonic()
        end = t0 + seconds
        while time.monotonic() < end:
            door.pump(end - time.monotonic())
        cpu1, switches1, t1 = door.cpu_seconds(), door.context_switches(), time.monotonic()
        if at_line_prompt:
            key = door.type_caller if remote else door.type_console
            door.finish(quit_keys=lambda: key(b"x"))
        else:
            door.finish(quit_keys=lambda: door.quit_from_menu(local=not remote))
    except BaseException:
        door.finish()
        raise
    window = t1 - t0
    return cpu1 - cpu0, window, (switches1 - switches0) / window


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=10.0)
    args = parser.parse_args()
    benchlib.check_program()
    for at_line_prompt, where in ((False, "the main menu"), (True, "a line prompt")):
        for remote, name in ((False, "local console pty"), (True, "caller on a pty")):
            cpu, window, rate = idle_run(remote, args.seconds, at_line_prompt)
            print("%-18s idle %.1f s at %s: CPU %.3f s (%.2f%%), %.1f context switches/s"
                  % (name, window, where, cpu, 100.0 * cpu / window, rate))


if __name__ == "__main__":
    main()
