"""Shared pieces of the benchmarks: a copy of the shipped data with a drop file
for a local or a remote call, the door started with a console pty and/or a
caller pty, and a pump that reads both while a benchmark waits for a text."""

import fcntl
import os
import socket
import select
import shutil
import signal
import statistics
import struct
import tempfile
import termios
import time
import tty
from pathlib import Path

import pyte

REPO = Path(__file__).resolve().parents[1]
DATA = REPO / "data"
PROGRAM = Path(os.environ.get("QUINTARL", REPO / "build" / "quintarl")).resolve()
ROWS, COLUMNS = 25, 80
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")

MENU_PROMPT = b"Use + and - to move"
WELCOME_TEXT = "Vorlane Store (Quintaro) Local Version"


def make_store(remote_speed=None, help_bytes=None):
    """A temporary store directory: the shipped data, its configuration file and
    a DOOR.SYS for a local call, or for a caller on COM1 at remote_speed. With
    help_bytes the help file is replaced by those bytes (a longer listing)."""
    work = Path(tempfile.mkdtemp(prefix="quintarl-bench-"))
    for item in DATA.iterdir():
        if item.is_file():
            shutil.copy(item, work / item.name)
    door_sys = work / "DOOR.SYS"
    lines = door_sys.read_bytes().split(b"\r\n")
    if remote_speed:
        lines[0] = b"COM1:"
        lines[1] = str(remote_speed).encode()
        lines[4] = b"N"  # no locked port speed: the speed above counts
    else:
        lines[0] = b"COM0:"
    door_sys.write_bytes(b"\r\n".join(lines))
    if help_bytes is not None:
        (work / "QUIHELP").write_bytes(help_bytes)
    return work


def raw_pty():
    """A pty pair with the slave in raw mode, as a serial line is."""
    master, slave = os.openpty()
    tty.setraw(slave)
    return master, slave


LINE_KINDS = ("pty", "stdio", "socket")


class Door:
    """The door running in work: console on a pty of 80x25 (or none), caller on a
    line (or none). Bytes from both are kept as they come. The caller's line is
    a raw pty named as DOOR_COM1 ("pty"), a pair of pipes on the door's standard
    input and output ("stdio", DOOR_COM1=stdio, head-less only), or a socket
    pair whose door end is descriptor 3 ("socket", DOOR_COM1=fd:3). settings:
    more of the door's settings (DOOR_DOWNLOAD, say)."""

    def __init__(self, work, console=True, caller=False, clock=None, line="pty", settings=None):
        self.work = Path(work)
        env = {k: v for k, v in os.environ.items() if not k.startswith("DOOR_")}
        env["TERM"] = "xterm"
        env.update(settings or {})
        self.caller_master = self.caller_slave = None
        self.caller_write = None  # where the caller types, when not caller_master
        self.child_fds = {}  # descriptor in the door -> ours to give it
        if caller and line == "pty":
            self.caller_master, self.caller_slave = raw_pty()
            env["DOOR_COM1"] = os.ttyname(self.caller_slave)
        elif caller and line == "stdio":
            door_in, self.caller_write = os.pipe()
            self.caller_master, door_out = os.pipe()
            self.child_fds = {0: door_in, 1: door_out}
            env["DOOR_COM1"] = "stdio"
        elif caller and line == "socket":
            ours, theirs = socket.socketpair()
            self.caller_master = ours.detach()
            self.child_fds = {3: theirs.detach()}
            env["DOOR_COM1"] = "fd:3"
        self.console_master = None
        console_slave = None
        if console:
            self.console_master, console_slave = os.openpty()
            fcntl.ioctl(console_slave, termios.TIOCSWINSZ,
                        struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
            env["DOOR_CONSOLE"] = "tty"
        else:
            env["DOOR_CONSOLE"] = "none"
        if clock:
            env["DOOR_CLOCK"] = clock
        # False: the console's bytes are kept but not drawn (a long stream would
        # make the drawing, not the door, the thing measured).
        self.draw_console = True
        self.screen = pyte.Screen(COLUMNS, ROWS)
        self.stream = pyte.ByteStream(self.screen)
        self.console_bytes = bytearray()
        self.caller_bytes = bytearray()
        self.status = None
        self.rusage = None
        self.started = time.monotonic()
        self.pid = os.fork()
        if self.pid == 0:
            self._child(console_slave, env)
        if console_slave is not None:
            os.close(console_slave)
        for fd in self.child_fds.values():
            os.close(fd)

    def _child(self, console_slave, env):
        try:
            os.setsid()
            if console_slave is not None:
                fcntl.ioctl(console_slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(console_slave, fd)
            else:
                null = os.open(os.devnull, os.O_RDWR)
                os.dup2(null, 0)
                os.dup2(null, 1)
                log = os.open(str(self.work / "stderr.txt"), os.O_WRONLY | os.O_CREAT, 0o644)
                os.dup2(log, 2)
            for target, fd in self.child_fds.items():
                os.dup2(fd, target)
                os.set_inheritable(target, True)
            os.chdir(self.work)
            os.execve(str(PROGRAM), [str(PROGRAM), "QUINTARO.CFG"], env)
        finally:
            os._exit(127)

    # Reading

    def pump(self, timeout):
        """Takes what the console and the caller's line have within timeout."""
        fds = [fd for fd in (self.console_master, self.caller_master) if fd is not None]
        ready, _, _ = select.select(fds, [], [], max(0.0, timeout))
        for fd in ready:
            try:
                data = os.read(fd, 65536)
            except OSError:
                data = b""
            if not data:
                # The door closed this side; stop watching it.
                if fd == self.console_master:
                    self.console_master = None
                continue
            if fd == self.console_master:
                self.console_bytes += data
                if self.draw_console:
                    self.stream.feed(data)
            else:
                self.caller_bytes += data
        return bool(ready)

    def wait_until(self, done, timeout=20.0, what="text"):
        """Pumps until done() holds; the time it held, or an error with the screens."""
        deadline = time.monotonic() + timeout
        while not done():
            left = deadline - time.monotonic()
            if left <= 0 or (not self.alive() and not self.pump(0)):
                raise TimeoutError("waited %.0f s for %s\n%s" % (timeout, what, self.describe()))
            self.pump(min(left, 0.5))
        return time.monotonic()

    def console_shows(self, text):
        return any(text in line for line in self.screen.display)

    def caller_got(self, text, since=0):
        return self.caller_bytes.find(text, since) >= 0

    def caller_will_get(self, text, since):
        """A test for wait_until: has text come since `since`? Each call
        searches only what came after the previous one (less the text's length),
        so a long stream is searched once, not again at every read."""
        searched = [since]

        def got():
            start = max(since, searched[0] - len(text) + 1)
            searched[0] = len(self.caller_bytes)
            return self.caller_bytes.find(text, start) >= 0
        return got

    def describe(self):
        rows = "\n".join("%2d|%s|" % (i + 1, l) for i, l in enumerate(self.screen.display))
        tail = bytes(self.caller_bytes[-400:])
        log = self.work / "stderr.txt"
        errors = log.read_text(errors="replace")[-400:] if log.exists() else ""
        return "console:\n%s\ncaller's last bytes: %r\nstderr: %s" % (rows, tail, errors)

    # Typing

    def type_caller(self, data):
        os.write(self.caller_write if self.caller_write is not None else self.caller_master, data)

    def type_console(self, data):
        os.write(self.console_master, data)

    # The process

    def alive(self):
        if self.status is not None:
            return False
        pid, status, usage = os.wait4(self.pid, os.WNOHANG)
        if pid == 0:
            return True
        self.status, self.rusage = status, usage
        return False

    def cpu_seconds(self):
        """utime + stime of all the door's threads so far, from /proc."""
        fields = Path("/proc/%d/stat" % self.pid).read_text().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS

    def schedstat(self):
        """(CPU nanoseconds, times run) summed over the threads, from schedstat:
        the second is the count of wake-ups, whatever their cause."""
        return schedstat(self.pid)

    def peak_rss_kib(self):
        return vm_hwm_kib(self.pid)

    def context_switches(self):
        """Voluntary and involuntary switches summed over the threads: wake-ups."""
        total = 0
        for task in Path("/proc/%d/task" % self.pid).iterdir():
            for line in (task / "status").read_text().splitlines():
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    total += int(line.split()[1])
        return total

    def finish(self, quit_keys=None, timeout=10.0):
        """Ends the door (quit keys first, then SIGTERM, then SIGKILL) and returns
        its resource usage."""
        if quit_keys and self.alive():
            quit_keys()
        for sig in (None, signal.SIGTERM, signal.SIGKILL):
            if sig is not None and self.alive():
                os.kill(self.pid, sig)
            deadline = time.monotonic() + timeout
            while self.alive() and time.monotonic() < deadline:
                self.pump(0.05)
            if not self.alive():
                break
        for fd in (self.console_master, self.caller_master, self.caller_slave, self.caller_write):
            if fd is not None:
                try:
                    os.close(fd)
                except OSError:
                    pass
        self.console_master = self.caller_master = self.caller_slave = self.caller_write = None
        shutil.rmtree(self.work, ignore_errors=True)
        return self.rusage

    def quit_from_menu(self, local=False):
        """Main-menu item 7 from whichever side types."""
        (self.type_console if local else self.type_caller)(b"7")


def schedstat(pid):
    """(CPU nanoseconds, times run) summed over every thread of pid: the
    scheduler's own counts (nanoseconds, not the 10 ms ticks of /proc stat)."""
    cpu = runs = 0
    for task in Path("/proc/%d/task" % pid).iterdir():
        try:
            fields = (task / "schedstat").read_text().split()
        except OSError:
            continue  # a thread that ended meanwhile
        cpu += int(fields[0])
        runs += int(fields[2])
    return cpu, runs


def vm_hwm_kib(pid):
    """The process's own peak resident size (VmHWM, KiB): unlike ru_maxrss it
    starts afresh at exec, so the forking parent's size is not in it."""
    for line in Path("/proc/%d/status" % pid).read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    return 0


def percentile(values, fraction):
    ordered = sorted(values)
    if not ordered:
        return float("nan")
    index = min(len(ordered) - 1, max(0, int(round(fraction * (len(ordered) - 1)))))
    return ordered[index]


def describe_times(values, unit=1000.0, label="ms"):
    return "median %.3f %s, p99 %.3f %s, min %.3f, max %.3f (n=%d)" % (
        statistics.median(values) * unit, label, percentile(values, 0.99) * unit, label,
        min(values) * unit, max(values) * unit, len(values))


def check_program():
    if not PROGRAM.exists():
        raise SystemExit("no program at %s (build it, or set QUINTARL)" % PROGRAM)


def ratio_text(door, base):
    if base is None:
        return ""
    if base == 0:
        return "-" if door == 0 else "n/a (baseline 0)"
    return "%.2fx" % (door / base)


def print_table(rows, note=None):
    """One line per figure: the door's value beside the baseline measured in the
    same run, and door / baseline. rows: (figure, unit, door, baseline, baseline's name);
    a baseline of None: a figure with none."""
    width = max(len(r[0]) + len(r[1]) + 3 for r in rows)
    print("%-*s %14s %14s %10s  %s" % (width, "figure", "door", "baseline", "ratio", "baseline is"))
    for figure, unit, door, base, base_name in rows:
        print("%-*s %14s %14s %10s  %s" % (width, "%s (%s)" % (figure, unit), number(door),
                                           number(base), ratio_text(door, base), base_name))
    if note:
        print(note)


def number(value):
    if value is None:
        return ""
    if value == 0:
        return "0"
    if abs(value) >= 100:
        return "%.0f" % value
    if abs(value) >= 1:
        return "%.2f" % value
    return "%.2g" % value
