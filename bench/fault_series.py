"""Faults injected at random moments into real runs of the door, each arrangement
many times from a fixed seed; prints survived/total for each. What survives:

  console-hangup        local run on a console pty whose session leader (a
                        wrapper that ignores SIGHUP) survives; the console hangs
                        up at a random moment: the door ends through its exit
                        within 5 s with the drop file written back
  console-hangup-remote the same with a caller on a pty: the door goes on for
                        the caller using under 0.1 CPU s/s, and ends when the
                        caller hangs up
  stalled-time-up       a caller on a pty stops reading (its output stopped) at a
                        random moment and moves the menu bar 2000 times, more
                        than the line holds (the pty's buffer and the host
                        line's 64 KiB); 2 minutes allowed at 30 times the real
                        clock: the door ends within 5 s of the time-up, minutes
                        written back not below 0
  stalled-f8            the same, and the sysop presses F8 on the console 0.5 s
                        into the stall: the door ends within 3 s
  kill-writeback        SIGKILL at a random moment of a run that ends at once
                        (no time left), 300 times in one folder: DOOR.SYS is
                        whole and the run left no temporary file but the one
                        fixed name the next write-back takes over; the count of
                        temporary files left at the end is printed
  signal-at-start       SIGTERM or SIGHUP 0-8 ms after the start, on a console
                        pty: the door is not killed by the signal (it ends
                        through its exit, or before reading the drop file with
                        nothing written); the lost runs are printed by the
                        signal's state just before it was sent (held: main has
                        begun; handled: a handler stood; neither: still being
                        loaded, where nothing in the program can act) and the
                        latest moment of a loss
  drop-link-to-device   during the run DOOR.SYS becomes a link to a character
                        device, then the run ends: the device node stays
  fifo-catalogue        QUINTARO.DAT is a FIFO: the door ends within 5 s

Run from the repository root after building: /usr/bin/python3 bench/fault_series.py
[--runs N] [--seed S] [--only NAME,...] [--baseline PATH]. QUINTARL=path runs
another build; --baseline runs the same series (same seed, same moments) on an
older build in the same run and prints its figures beside the door's."""

import argparse
import fcntl
import os
import random
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import tty
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
DATA = REPO / "data"
PROGRAM = Path(os.environ.get("QUINTARL", REPO / "build" / "quintarl")).resolve()
program = PROGRAM  # the build the arrangements run: the door's, then the baseline's
F8 = b"\x1b[19~"
ROWS, COLUMNS = 25, 80

# Runs the door as its child and survives the console's hang-up, as a shell or a
# BBS's wrapper does: the door, not being the session leader, gets no SIGHUP.
WRAPPER = """
import signal, subprocess, sys
signal.signal(signal.SIGHUP, signal.SIG_IGN)
door = subprocess.Popen(sys.argv[1:], preexec_fn=lambda: signal.signal(signal.SIGHUP, signal.SIG_DFL))
print(door.pid, flush=True)
sys.exit(door.wait() & 0xFF)
"""


def make_store(work, remote=False, minutes=None):
    if work.exists():
        shutil.rmtree(work)
    work.mkdir(parents=True)
    for item in DATA.iterdir():
        if item.is_file():
            shutil.copy(item, work / item.name)
    lines = (work / "DOOR.SYS").read_bytes().split(b"\r\n")
    lines[0] = b"COM1:" if remote else b"COM0:"
    if remote:
        lines[1], lines[4], lines[19] = b"38400", b"N", b"GR"
    if minutes is not None:
        lines[17], lines[18] = str(minutes * 60).encode(), str(minutes).encode()
    (work / "DOOR.SYS").write_bytes(b"\r\n".join(lines))
    return work


def environment(clock="09:00:00*10", **settings):
    env = dict(os.environ, TERM="xterm-256color", DOOR_CLOCK=clock)
    for name in ("DOOR_CONSOLE", "DOOR_COM1", "DOOR_COM2"):
        env.pop(name, None)
    env.update(settings)
    return env


def console_pty():
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
    return master, slave


def caller_pty():
    master, slave = os.openpty()
    tty.setraw(slave)
    return master, slave


def drain(fds, seconds):
    """Reads the masters for a while; returns the bytes seen per descriptor."""
    seen = {fd: b"" for fd in fds}
    deadline = time.monotonic() + seconds
    live = list(fds)
    while live:
        left = deadline - time.monotonic()
        if left <= 0:
            break
        ready, _, _ = select.select(live, [], [], left)
        for fd in ready:
            try:
                data = os.read(fd, 65536)
            except OSError:
                data = b""
            if not data:
                live.remove(fd)
            seen[fd] += data
    return seen


def wait_for(fd, text, seconds, seen=b""):
    deadline = time.monotonic() + seconds
    while text not in seen:
        left = deadline - time.monotonic()
        if left <= 0:
            return False
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            try:
                data = os.read(fd, 65536)
            except OSError:
                return False
            if not data:
                return False
            seen += data
    return True


def cpu_seconds(pid):
    total = 0
    try:
        for task in os.listdir("/proc/%d/task" % pid):
            fields = open("/proc/%d/task/%s/stat" % (pid, task)).read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
    except OSError:
        return None
    return total / os.sysconf("SC_CLK_TCK")


def ended_within(process, seconds):
    try:
        process.wait(timeout=seconds)
        return True
    except subprocess.TimeoutExpired:
        return False


def kill_group(process):
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except OSError:
        pass
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        pass


def start_with_console(work, env, slave, wrapper=False):
    def session():
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
    command = [str(program), "QUINTARO.CFG"]
    if wrapper:
        command = [sys.executable, "-c", WRAPPER] + command
    return subprocess.Popen(command, cwd=work, env=env, stdin=slave,
                            stdout=subprocess.PIPE if wrapper else slave, stderr=slave,
                            preexec_fn=session)


def minutes_written(work):
    lines = (work / "DOOR.SYS").read_bytes().split(b"\r\n")
    return int(lines[18].strip() or b"0")


def console_hangup(work, rng, remote):
    store = make_store(work, remote=remote)
    before = (store / "DOOR.SYS").read_bytes()
    master, slave = console_pty()
    caller = (None, None)
    settings = {}
    if remote:
        caller = caller_pty()
        settings["DOOR_COM1"] = os.ttyname(caller[1])
    process = start_with_console(store, environment(**settings), slave, wrapper=True)
    os.close(slave)
    survived = False
    try:
        door_pid = int(process.stdout.readline())
        time.sleep(rng.uniform(0.2, 1.5))
        os.close(master)  # the sysop's terminal goes away: the console hangs up
        master = None
        if not remote:
            survived = (ended_within(process, 5) and process.returncode == 0
                        and (store / "DOOR.SYS").read_bytes() != before)
        else:
            drain([caller[0]], 1.0)
            first = cpu_seconds(door_pid)
            drain([caller[0]], 1.0)
            second = cpu_seconds(door_pid)
            alive = process.poll() is None
            busy = first is None or second is None or second - first >= 0.1
            os.close(caller[0])  # and then the caller hangs up
            caller = (None, caller[1])
            survived = alive and not busy and ended_within(process, 5)
    finally:
        kill_group(process)
        for fd in (master,) + caller:
            if fd is not None:
                os.close(fd)
    return survived


def stalled_caller(work, rng, f8):
    store = make_store(work, remote=True, minutes=2)
    master, slave = console_pty()
    caller_master, caller_slave = caller_pty()
    clock = "09:00:00*30"  # the two minutes run out after 4 real seconds
    process = start_with_console(store, environment(clock, DOOR_COM1=os.ttyname(caller_slave)),
                                 slave)
    os.close(slave)
    started = time.monotonic()
    survived = False
    try:
        drain([master, caller_master], rng.uniform(0.3, 1.5))
        termios.tcflow(caller_slave, termios.TCOOFF)  # the caller stops reading
        os.write(caller_master, b"+-" * 1000)  # but still types: the menu bar moves on
        if f8:
            drain([master], 0.5)
            os.write(master, F8)
            limit = 3
        else:
            limit = max(0, started + 4 - time.monotonic()) + 5
        deadline = time.monotonic() + limit
        while process.poll() is None and time.monotonic() < deadline:
            drain([master], 0.1)
        survived = process.poll() is not None and minutes_written(store) >= 0
    finally:
        kill_group(process)
        for fd in (master, caller_master, caller_slave):
            os.close(fd)
    return survived


def kill_writeback(work, rng):
    if not work.exists():
        make_store(work, minutes=0)
    before = set(os.listdir(work))
    process = subprocess.Popen([str(program), "QUINTARO.CFG"], cwd=work,
                               env=environment("09:00:00", DOOR_CONSOLE="none"),
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    time.sleep(rng.uniform(0, 0.015))
    process.kill()
    process.wait()
    lines = (work / "DOOR.SYS").read_bytes().split(b"\r\n")
    # The one fixed name the next write-back takes over may stand; nothing else.
    extra = set(os.listdir(work)) - before - {".DOOR.SYS.new"}
    left = sorted(name for name in os.listdir(work) if name.startswith("."))
    return len(lines) in (30, 31) and not extra, "%d temporary files in the folder" % len(left)


def signal_state(pid, number):
    """held (blocked: the door's main has begun), handled (a handler stands:
    the door's, or the terminal library's), or neither (the program is still
    being loaded, or before any of them)."""
    try:
        fields = dict(line.split(":", 1) for line in open("/proc/%d/status" % pid))
    except (OSError, ValueError):
        return "neither"
    bit = 1 << (number - 1)
    if int(fields.get("SigBlk", "0").strip(), 16) & bit:
        return "held"
    if int(fields.get("SigCgt", "0").strip(), 16) & bit:
        return "handled"
    return "neither"


def signal_at_start(work, rng):
    store = make_store(work)
    before = (store / "DOOR.SYS").read_bytes()
    master, slave = console_pty()
    number = rng.choice([signal.SIGTERM, signal.SIGHUP])
    process = start_with_console(store, environment(), slave)
    os.close(slave)
    delay = rng.uniform(0, 0.008)
    time.sleep(delay)
    state = signal_state(process.pid, number)
    process.send_signal(number)
    try:
        drain([master], 0)
        ended = False
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline and not ended:
            drain([master], 0.05)
            ended = process.poll() is not None
        written = (store / "DOOR.SYS").read_bytes() != before
        # Ended through the exit (written back), or at start with nothing written.
        survived = ended and process.returncode >= 0 and (written or process.returncode != 0)
    finally:
        kill_group(process)
        os.close(master)
    return survived, (delay * 1000, state)


def drop_link_to_device(work, rng):
    store = make_store(work)
    device = store / "NODE.DEV"
    os.mknod(device, 0o666 | 0o020000, os.makedev(1, 3))  # a null device of its own
    process = subprocess.Popen([str(program), "QUINTARO.CFG"], cwd=store,
                               env=environment(DOOR_CONSOLE="none"),
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        time.sleep(rng.uniform(0.1, 0.3))
        (store / "DOOR.SYS").unlink()
        os.symlink("NODE.DEV", store / "DOOR.SYS")
        process.send_signal(signal.SIGTERM)
        ended_within(process, 5)
        return os.path.exists(device) and os.stat(device).st_rdev == os.makedev(1, 3) and \
            (os.stat(device).st_mode & 0o170000) == 0o020000
    finally:
        kill_group(process)


def fifo_catalogue(work, rng):
    store = make_store(work, minutes=0)
    (store / "QUINTARO.DAT").unlink()
    os.mkfifo(store / "QUINTARO.DAT")
    process = subprocess.Popen([str(program), "QUINTARO.CFG"], cwd=store,
                               env=environment(DOOR_CONSOLE="none"),
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        return ended_within(process, 5)
    finally:
        kill_group(process)


ARRANGEMENTS = {
    "console-hangup": (lambda w, r: console_hangup(w, r, False), 10),
    "console-hangup-remote": (lambda w, r: console_hangup(w, r, True), 10),
    "stalled-time-up": (lambda w, r: stalled_caller(w, r, False), 6),
    "stalled-f8": (lambda w, r: stalled_caller(w, r, True), 6),
    "kill-writeback": (kill_writeback, 300),
    "signal-at-start": (signal_at_start, 100),
    "drop-link-to-device": (drop_link_to_device, 10),
    "fifo-catalogue": (fifo_catalogue, 3),
}


def run_series(name, binary, args, root):
    """survived, runs, detail of one arrangement on one build."""
    global program
    program = binary
    run, default_runs = ARRANGEMENTS[name]
    rng = random.Random("%s-%d" % (name, args.seed))
    runs = args.runs or default_runs
    work = root / name
    shutil.rmtree(work, ignore_errors=True)
    survived, lost_at, detail = 0, [], ""
    for _ in range(runs):
        outcome = run(work, rng)
        ok, extra = outcome if isinstance(outcome, tuple) else (outcome, None)
        survived += 1 if ok else 0
        if isinstance(extra, str):
            detail = extra  # as the series leaves it
        elif extra is not None and not ok:
            lost_at.append(extra)
    if lost_at:
        states = {}
        for _, state in lost_at:
            states[state] = states.get(state, 0) + 1
        detail = "lost: %s; latest %.1f ms" % (
            ", ".join("%d %s" % (n, s) for s, n in sorted(states.items())),
            max(moment for moment, _ in lost_at))
    return "%d/%d" % (survived, runs), detail


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--runs", type=int, help="runs of each arrangement")
    parser.add_argument("--seed", type=int, default=12)
    parser.add_argument("--only", help="comma-separated arrangement names")
    parser.add_argument("--baseline", help="an older quintarl to run the same series on")
    args = parser.parse_args()
    builds = [("door", PROGRAM)]
    if args.baseline:
        builds.append(("baseline", Path(args.baseline).resolve()))
    for _, binary in builds:
        if not binary.exists():
            sys.exit("%s is not built" % binary)
    names = args.only.split(",") if args.only else list(ARRANGEMENTS)
    root = Path(tempfile.mkdtemp(prefix="quintarl-faults-"))
    for label, binary in builds:
        print("%s: %s" % (label, binary))
    print("%-22s %-9s %-40s %s" % ("arrangement", "door", "", "baseline" if args.baseline else ""))
    try:
        for name in names:
            figures = [run_series(name, binary, args, root) for _, binary in builds]
            columns = ["%-9s %-40s" % figure for figure in figures]
            print("%-22s %s" % (name, " ".join(columns).rstrip()), flush=True)
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
