"""Shared pieces of the benchmarks: a copy of the shipped data with a drop file
for a local or a remote call, the door started with a console pty and/or a
caller pty, and a pump that reads both while a benchmark waits for a text."""

import fcntl
import os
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


class Door:
    """The door running in work: console on a pty of 80x25 (or none), caller on a
    pty named as DOOR_COM1 (or none). Bytes from both are kept as they come."""

    def __init__(self, work, console=True, caller=False, clock=None):
        self.work = Path(work)
        env = {k: v for k, v in os.environ.items() if not k.startswith("DOOR_")}
        env["TERM"] = "xterm"
        self.caller_master = self.caller_slave = None
        if caller:
            self.caller_master, self.caller_slave = raw_pty()
            env["DOOR_COM1"] = os.ttyname(self.caller_slave)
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

    def describe(self):
        rows = "\n".join("%2d|%s|" % (i + 1, l) for i, l in enumerate(self.screen.display))
        tail = bytes(self.caller_bytes[-400:])
        log = self.work / "stderr.txt"
        errors = log.read_text(errors="replace")[-400:] if log.exists() else ""
        return "console:\n%s\ncaller's last bytes: %r\nstderr: %s" % (rows, tail, errors)

    # Typing

    def type_caller(self, data):
        os.write(self.caller_master, data)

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
        for fd in (self.console_master, self.caller_master, self.caller_slave):
            if fd is not None:
                try:
                    os.close(fd)
                except OSError:
                    pass
        self.console_master = self.caller_master = self.caller_slave = None
        shutil.rmtree(self.work, ignore_errors=True)
        return self.rusage

    def quit_from_menu(self, local=False):
        """Main-menu item 7 from whichever side types."""
        (self.type_console if local else self.type_caller)(b"7")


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
