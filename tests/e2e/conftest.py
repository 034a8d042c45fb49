"""Fixtures of the end-to-end tests: the store door started in a pty rendered by a
terminal emulator (the sysop's console), and a second pty as the caller's line
rendered by another. Each test runs on a copy of the shipped data."""

import fcntl
import os
import re
import select
import shutil
import signal
import socket
import struct
import subprocess
import termios
import time
from pathlib import Path

import pexpect
import pyte
import pytest

REPO = Path(__file__).resolve().parents[2]
DATA = REPO / "data"
# The binary under test; QUINTARL points elsewhere (another build tree).
BINARY = Path(os.environ.get("QUINTARL", REPO / "build" / "quintarl"))
# The local set-up utility of the same tree; QTRESET points elsewhere.
QTRESET = Path(os.environ.get("QTRESET", REPO / "build" / "qtreset"))


def pytest_configure(config):
    config.addinivalue_line(
        "markers", "pace: needs the door at full speed; ./test leaves it out of the "
        "sanitizer runs, which slow the door several times")


ROWS, COLUMNS = 25, 80
WAIT = 10.0  # seconds a helper waits for a text before failing with the screen


def readme_section(title):
    """README's section that starts with the heading "### title", up to the next
    heading of any level."""
    readme = (REPO / "README.md").read_text()
    start = readme.index("\n### " + title) + 1
    end = readme.find("\n#", start)
    return readme[start:] if end < 0 else readme[start:end]


def readme_blocks(section):
    """The indented blocks of a README text (commands, files, settings), in
    order, each as its lines without the indent."""
    blocks, block = [], []
    for line in section.splitlines() + [""]:
        if line.startswith("    "):
            block.append(line[4:])
        elif block:
            blocks.append(block)
            block = []
    return blocks


class AnsiBbsScreen(pyte.Screen):
    """A caller's ANSI-BBS terminal: clearing the whole screen also homes the
    cursor, as ANSI.SYS and the BBS terminal programs do (a VT100 leaves it)."""

    def erase_in_display(self, how=0, *args, **kwargs):
        super().erase_in_display(how, *args, **kwargs)
        if how == 2:
            self.cursor_position()


class ConsoleScreen(pyte.Screen):
    """The sysop's terminal as the door's renderer drives it: ncurses also
    scrolls a region with SU and SD (CSI S, CSI T), which pyte lacks."""

    def _scroll(self, count, row, step):
        saved = (self.cursor.x, self.cursor.y)
        for _ in range(max(count or 1, 1)):
            self.cursor.y = row
            step()
        self.cursor.x, self.cursor.y = saved

    def scroll_up(self, count=1, *args, **kwargs):
        top, bottom = self.margins or (0, self.lines - 1)
        self._scroll(count, bottom, self.index)

    def scroll_down(self, count=1, *args, **kwargs):
        top, bottom = self.margins or (0, self.lines - 1)
        self._scroll(count, top, self.reverse_index)


class ConsoleStream(pyte.ByteStream):
    csi = dict(pyte.ByteStream.csi, S="scroll_up", T="scroll_down")
    events = pyte.ByteStream.events | {"scroll_up", "scroll_down"}


class Screen:
    """A terminal emulator fed from a file descriptor."""

    def __init__(self, name, encoding):
        self.name = name
        # The console is drawn by the door's renderer for the host terminal; the
        # caller's line carries the door's own CP437 bytes and ANSI sequences.
        kind = ConsoleScreen if encoding == "utf-8" else AnsiBbsScreen
        self.screen = kind(COLUMNS, ROWS)
        self.encoding = encoding
        if encoding == "utf-8":
            self.stream = ConsoleStream(self.screen)
        else:
            self.stream = pyte.Stream(self.screen)
        self.raw = b""  # every byte received, for checks on the byte stream itself
        self.fd = None
        self.closed = False

    def feed(self, data):
        self.raw += data
        if self.encoding == "utf-8":
            self.stream.feed(data)
        else:
            self.stream.feed(data.decode(self.encoding))

    def row(self, n):
        """Text of row n, counted from 1 as the PC does."""
        return self.screen.display[n - 1]

    def text(self):
        return "\n".join(self.screen.display)

    def dump(self):
        lines = ["%s screen:" % self.name]
        lines += ["%2d|%s|" % (i + 1, line) for i, line in enumerate(self.screen.display)]
        return "\n".join(lines)

    def find(self, text):
        """(row, column) counted from 1 where text starts, or None."""
        for i, line in enumerate(self.screen.display):
            at = line.find(text)
            if at >= 0:
                return i + 1, at + 1
        return None

    def cell(self, row, column):
        return self.screen.buffer[row - 1][column - 1]


def pump(screens, timeout):
    """Feeds whatever the screens' descriptors have within timeout seconds."""
    fds = {s.fd: s for s in screens if s.fd is not None and not s.closed}
    if not fds:
        time.sleep(timeout)
        return
    ready, _, _ = select.select(list(fds), [], [], timeout)
    for fd in ready:
        screen = fds[fd]
        try:
            data = os.read(fd, 65536)
        except OSError:
            data = b""
        if data:
            screen.feed(data)
        else:
            screen.closed = True


def drain(screens):
    """Takes in what an ended door wrote: the kernel holds all of it by then."""
    while True:
        fds = [s.fd for s in screens if s.fd is not None and not s.closed]
        if not fds or not select.select(fds, [], [], 0)[0]:
            return
        pump(screens, 0)


def close_all(*fds):
    """Closes the descriptors that are set, whatever state they are in."""
    for fd in fds:
        if fd is not None:
            try:
                os.close(fd)
            except OSError:
                pass


class Door:
    """One run of the store: console pty, optional caller pty, working directory."""

    def __init__(self, workdir):
        self.workdir = workdir
        self.console = Screen("console", "utf-8")
        self.caller = None
        self.child = None
        self._caller_slave = None

    def add_caller_line(self):
        master, slave = os.openpty()
        self.caller = Screen("caller", "cp437")
        self.caller.fd = master
        self._caller_slave = slave
        return os.ttyname(slave)

    def start(self, args=("QUINTARO.CFG",), clock="09:00:00*10", env=None, binary=None):
        """Starts the store, or the program given as binary, on the console pty."""
        binary = binary or BINARY
        if not binary.exists():
            pytest.fail("%s is not built" % binary)
        environment = dict(os.environ)
        environment.update({"TERM": "xterm-256color", "DOOR_CLOCK": clock,
                            "DOOR_LPT1": str(self.workdir / "printer.out")})
        environment.pop("DOOR_CONSOLE", None)
        environment.pop("DOOR_COM1", None)
        environment.update(env or {})
        self.child = pexpect.spawn(str(binary), list(args), cwd=str(self.workdir),
                                   env=environment, dimensions=(ROWS, COLUMNS))
        self.console.fd = self.child.child_fd

    def screens(self):
        return [s for s in (self.console, self.caller) if s is not None]

    def wait_for(self, text, screen=None, row=None, timeout=WAIT):
        """Waits until text shows on the screen (on the given row when given)."""
        screen = screen or self.console
        deadline = time.monotonic() + timeout
        while True:
            found = screen.find(text)
            if found and (row is None or found[0] == row):
                return found
            left = deadline - time.monotonic()
            if left <= 0:
                pytest.fail("%r not shown%s within %ss\n%s" % (
                    text, "" if row is None else " on row %d" % row, timeout, screen.dump()))
            pump(self.screens(), min(left, 0.1))

    def wait_until(self, predicate, what, screen=None, timeout=WAIT):
        screen = screen or self.console
        deadline = time.monotonic() + timeout
        while not predicate():
            left = deadline - time.monotonic()
            if left <= 0:
                pytest.fail("%s not seen within %ss\n%s" % (what, timeout, screen.dump()))
            pump(self.screens(), min(left, 0.1))

    def settle(self, seconds=0.3):
        """Takes in output for a while (after a key, before looking at the screen)."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            pump(self.screens(), deadline - time.monotonic())

    def key(self, data):
        self.child.send(data)

    def caller_types(self, data):
        os.write(self.caller.fd, data)

    def hang_up_caller(self):
        os.close(self.caller.fd)
        self.caller.fd = None
        self.caller.closed = True

    def wait_exit(self, timeout=WAIT):
        """Reads the console to its end; the program's exit code."""
        deadline = time.monotonic() + timeout
        while not self.console.closed:
            left = deadline - time.monotonic()
            if left <= 0:
                pytest.fail("the door did not end within %ss\n%s" % (timeout, self.console.dump()))
            pump(self.screens(), min(left, 0.1))
        self.child.wait()
        return self.child.exitstatus

    def stop(self):
        if self.child is not None and self.child.isalive():
            self.child.kill(signal.SIGKILL)
            self.child.wait()
        close_all(self._caller_slave, self.caller.fd if self.caller else None)


@pytest.fixture
def store_dir(tmp_path):
    """A copy of the shipped data: the store's working directory."""
    target = tmp_path / "store"
    shutil.copytree(DATA, target)
    return target


def running(kind, store_dir):
    """A run of the built program in the store copy, stopped after the test."""
    if not BINARY.exists():
        pytest.fail("%s is not built" % BINARY)
    run = kind(store_dir)
    yield run
    run.stop()


@pytest.fixture
def door(store_dir):
    yield from running(Door, store_dir)


DOOR_LOG = "QUINTARO.LOG"
LOG_LINE = re.compile(rb"(\d{4}-\d\d-\d\d) (\d\d:\d\d:\d\d) node (\d+): ([^\x00-\x1f\x7f]*)\r\n")


def crlf(lines):
    """Lines as a CP437 text file holds them, each ending in CR LF."""
    return b"".join(line + b"\r\n" for line in lines)


def tag_head(name, date=b"03-14-2026"):
    """The eight lines a tag file starts with, for the caller of that name."""
    return [
        b"Products Available From Vorlane Services",
        b"Post Office Box 2217",
        b"Fort Smith, AR 72902",
        b"Phone (501) 555-0163",
        b"Harlan W. Teague, Owner",
        b" ",
        b"This Information Sent To " + name + b", On " + date + b", From Quintaro.",
        b" ",
    ]


def tagged_entry(catalogue, word):
    """What tagging the first match of word appends: the match, a blank line,
    the entry's lines (two always, then up to "Simpre", at most 16), a blank."""
    lines = catalogue.split(b"\r\n")
    n = len(word)
    for at, line in enumerate(lines):
        if line[:n + 4][-n:].upper() == word.encode():
            break
    else:
        raise AssertionError("no match for %s" % word)
    entry = lines[at + 1:at + 3]
    for line in lines[at + 3:]:
        if line == b"Simpre" or len(entry) == 16:
            break
        entry.append(line)
    return [lines[at], b" "] + entry + [b" "]


def door_log(directory):
    """The door log's events as (date, time, node, text); fails on a line that
    is not one whole line of that form."""
    path = directory / DOOR_LOG
    data = path.read_bytes() if path.exists() else b""
    events, at = [], 0
    while at < len(data):
        match = LOG_LINE.match(data, at)
        assert match, "not a log line: %r" % data[at:at + 200]
        date, clock, node, text = (group.decode("cp437") for group in match.groups())
        events.append((date, clock, int(node), text))
        at = match.end()
    return events


def logged_texts(directory):
    return [text for _, _, _, text in door_log(directory)]


def drop_file_lines(directory):
    """The lines of DOOR.SYS; fails when a line does not end in CR LF."""
    data = (directory / "DOOR.SYS").read_bytes()
    assert data.endswith(b"\r\n")
    lines = data[:-2].split(b"\r\n")
    assert all(b"\n" not in line and b"\r" not in line for line in lines)
    return [line.decode("cp437") for line in lines]


def set_drop_file_lines(directory, changes):
    """Rewrites DOOR.SYS with some lines (numbered from 1) replaced."""
    lines = drop_file_lines(directory)
    for number, value in changes.items():
        lines[number - 1] = value
    (directory / "DOOR.SYS").write_bytes("".join(l + "\r\n" for l in lines).encode("cp437"))


def name_com1(directory, speed="38400", graphics="GR"):
    """Makes DOOR.SYS describe a remote caller on COM1."""
    set_drop_file_lines(directory, {1: "COM1:", 2: speed, 20: graphics})


class HandedOverDoor(Door):
    """A run of the store whose caller's line is a descriptor that a BBS hands
    over: standard input and output, or an inherited socket (fd:N). The test
    holds the caller's end. Head-less, with standard error kept in a file, unless
    a console is asked for: then a pty made the door's controlling terminal, as
    the sysop's screen, separate from the caller's line."""

    def __init__(self, workdir):
        super().__init__(workdir)
        self.caller = Screen("caller", "cp437")
        self.process = None
        self._door_end = None
        self._console_slave = None
        self._stderr_path = workdir.parent / "door-stderr.txt"

    def caller_pty(self):
        """A pty pair as the caller's line; the door gets the slave."""
        master, slave = os.openpty()
        self.caller.fd = master
        self._door_end = slave
        return slave

    def caller_socket(self):
        """A socket pair as the caller's line; the door gets one end."""
        ours, theirs = socket.socketpair()
        self.caller.fd = ours.detach()
        self._door_end = theirs.detach()
        return self._door_end

    def start_handed_over(self, setting, clock="09:00:00*10", env=None, console=False,
                          stderr_on_line=False, binary=None, options=()):
        """Starts the door with its line setting "stdio" (the door's end as its
        standard input and output) or "fd" (passed on as DOOR_COM1=fd:N).
        stderr_on_line: standard error is the caller's line too, as a BBS that
        runs the door on a pty gives it. binary: another build's door. env: a
        value None takes the variable away. options: the words before the
        configuration file, "{fd}" in them the number of the door's end."""
        environment = dict(os.environ)
        for name in ("DOOR_CONSOLE", "DOOR_COM1", "DOOR_COM2"):
            environment.pop(name, None)
        environment.update({"TERM": "xterm-256color", "DOOR_CLOCK": clock,
                            "DOOR_LPT1": str(self.workdir / "printer.out")})
        if not console:
            environment["DOOR_CONSOLE"] = "none"
        line = self._door_end
        if setting == "stdio":
            environment["DOOR_COM1"] = "stdio"
            stdin = stdout = line
            pass_fds = ()
        else:
            environment["DOOR_COM1"] = "fd:%d" % line
            stdin, stdout = subprocess.DEVNULL, subprocess.DEVNULL
            pass_fds = (line,)
        for name, value in (env or {}).items():
            if value is None:
                environment.pop(name, None)
            else:
                environment[name] = value
        words = [word.replace("{fd}", str(line)) for word in options] + ["QUINTARO.CFG"]
        if console:
            master, slave = os.openpty()
            fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
            self.console.fd = master
            self._console_slave = slave
            stderr = slave
            # A session of its own with the console pty (its standard error) as
            # the controlling terminal, as a sysop's terminal would be.
            preexec = lambda: fcntl.ioctl(2, termios.TIOCSCTTY, 0)
        elif stderr_on_line:
            stderr = line
            preexec = None
        else:
            stderr = open(self._stderr_path, "wb")
            preexec = None
        self.process = subprocess.Popen(
            [str(binary or BINARY)] + words, cwd=str(self.workdir), env=environment,
            stdin=stdin, stdout=stdout, stderr=stderr, pass_fds=pass_fds,
            start_new_session=True, preexec_fn=preexec)
        if not console and not stderr_on_line:
            stderr.close()
        # Only the door holds its end now, so the line's state is the door's.
        os.close(line)
        self._door_end = None

    def stderr(self):
        return self._stderr_path.read_bytes().decode("cp437") if self._stderr_path.exists() else ""

    def key(self, data):
        os.write(self.console.fd, data.encode() if isinstance(data, str) else data)

    def signal(self, number):
        self.process.send_signal(number)

    def ended(self):
        return self.process.poll() is not None

    def wait_exit(self, timeout=WAIT):
        """Waits for the program to end, then takes in the rest of its output;
        the program's exit code."""
        deadline = time.monotonic() + timeout
        while self.process.poll() is None:
            left = deadline - time.monotonic()
            if left <= 0:
                pytest.fail("the door did not end within %ss\n%s\n%s" % (
                    timeout, self.caller.dump(), self.stderr()))
            pump(self.screens(), min(left, 0.05))
        drain(self.screens())
        return self.process.returncode

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        close_all(self._door_end, self._console_slave, self.caller.fd, self.console.fd)


@pytest.fixture
def handed_over(store_dir):
    yield from running(HandedOverDoor, store_dir)
