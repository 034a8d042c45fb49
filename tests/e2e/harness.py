"""The one harness of the end-to-end tests: a run of the door (or of a program a
BBS starts in its place) on each kind of line a caller or sysop has, the
terminals that render those lines, one wait on what they show, and one end.

Door starts a run on a console pty (start), on a caller's pty or socket a
BBS hands over (start_handed_over), on any command and descriptors (launch),
listening or connecting; run_to_end runs a head-less start to its end. The
BBSs that README sets up (SynchronetNode, MysticNode) and the tmux console
(TmuxDoor) are Doors too. A run reads every line it has while it waits, so
the door never stalls on a full line; a wait fails with every screen and the
door's standard error. stop ends the run's whole session."""

import codecs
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
import tty
from pathlib import Path

import pyte
import pytest

REPO = Path(__file__).resolve().parents[2]
DATA = REPO / "data"
# The binary under test; QUINTARL points elsewhere (another build tree).
BINARY = Path(os.environ.get("QUINTARL", REPO / "build" / "quintarl"))
# The local set-up utility of the same tree; QTRESET points elsewhere.
QTRESET = Path(os.environ.get("QTRESET", REPO / "build" / "qtreset"))

ROWS, COLUMNS = 25, 80
WAIT = 10.0  # seconds a wait gives what it waits for before failing with the screens
DEFAULT_CLOCK = "09:00:00*10"

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
ECHO, SGA, TTYPE, NAWS = 1, 3, 24, 31


# The terminals.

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
    """A terminal emulator fed from a file descriptor: the sysop's console
    (UTF-8, as the renderer draws it) or a caller's ANSI-BBS terminal (the
    door's own CP437 bytes)."""

    def __init__(self, name, encoding, rows=ROWS, columns=COLUMNS):
        self.name = name
        self.encoding = encoding
        self.blank(rows, columns)
        self.raw = b""  # every byte received, for checks on the byte stream itself
        self.fd = None
        self.closed = False

    def blank(self, rows, columns):
        """A blank terminal of the size given, in place of what it showed."""
        if self.encoding == "utf-8":
            self.screen = ConsoleScreen(columns, rows)
            self.stream = ConsoleStream(self.screen)
        else:
            self.screen = AnsiBbsScreen(columns, rows)
            self.stream = pyte.Stream(self.screen)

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


class XtermScreen(Screen):
    """A caller on xterm, PuTTY or a Linux console: ESC [2J clears without
    homing the cursor, and the text may be CP437 or UTF-8; with answers, the
    terminal answers the door's questions on its descriptor."""

    def __init__(self, name, encoding, answers=False):
        super().__init__(name, encoding)
        self._decoder = None
        if encoding == "utf-8":
            self._decoder = codecs.getincrementaldecoder("utf-8")("strict")
        if answers:  # the cursor-position request, as xterm, PuTTY and SyncTERM answer it
            self.screen.write_process_input = self.answer

    def blank(self, rows, columns):
        self.screen = pyte.Screen(columns, rows)
        self.stream = pyte.Stream(self.screen)

    def answer(self, text):
        os.write(self.fd, text.encode("ascii"))

    def feed(self, data):
        self.raw += data
        text = self._decoder.decode(data) if self._decoder else data.decode(self.encoding)
        self.stream.feed(text)


class TelnetScreen(XtermScreen):
    """A telnet client in front of the screen: it answers DO and WILL as a
    stock client would, reports its window size and terminal type, and shows
    only the data bytes. Every command the door sent is kept in order."""

    def __init__(self, name, encoding, answers=False):
        super().__init__(name, encoding, answers)
        self.commands = []
        self._pending = b""

    def connect_report(self):
        """What a client such as PuTTY or SyncTERM sends the moment it connects;
        a window 55 rows high, whose size byte is "7" (the quit item)."""
        return bytes([IAC, WILL, NAWS, IAC, SB, NAWS, 0, 80, 0, 0x37, IAC, SE,
                      IAC, WILL, TTYPE, IAC, SB, TTYPE, 0]) + b"XTERM" + bytes([IAC, SE])

    def feed(self, data):
        data = self._pending + data
        self._pending = b""
        out, replies, i = bytearray(), bytearray(), 0
        while i < len(data):
            byte = data[i]
            if byte != IAC:
                out.append(byte)
                i += 1
                continue
            if i + 1 >= len(data):
                self._pending = data[i:]
                break
            command = data[i + 1]
            if command == IAC:
                out.append(IAC)
                i += 2
            elif command in (WILL, WONT, DO, DONT):
                if i + 2 >= len(data):
                    self._pending = data[i:]
                    break
                option = data[i + 2]
                self.commands.append((command, option))
                if command == WILL and option in (ECHO, SGA):
                    replies += bytes([IAC, DO, option])
                i += 3
            else:
                self.commands.append((command, None))
                i += 2
        if replies and self.fd is not None:
            os.write(self.fd, bytes(replies))
        if out:
            super().feed(bytes(out))


# Reading the lines, and the one wait.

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
    """Takes in what the lines hold now, without waiting for more."""
    while True:
        fds = [s.fd for s in screens if s.fd is not None and not s.closed]
        if not fds or not select.select(fds, [], [], 0)[0]:
            return
        pump(screens, 0)


def wait_until(predicate, what, screens, shown, timeout=WAIT):
    """Reads the screens' lines until predicate gives something true, and gives
    that; fails after timeout seconds with what was not seen and shown()."""
    deadline = time.monotonic() + timeout
    while True:
        found = predicate()
        if found:
            return found
        left = deadline - time.monotonic()
        if left <= 0:
            pytest.fail("%s not seen within %ss\n%s" % (what, timeout, shown()))
        pump(screens, min(left, 0.05))


def shown_at(screen, text, row=None):
    """Where text stands on screen (on the given row when given), or None."""
    found = screen.find(text)
    return found if found and (row is None or found[0] == row) else None


def bar_on(screen, label):
    """Whether the menu's bar (drawn in reverse) stands on the item labelled label."""
    found = screen.find(label)
    return found is not None and screen.cell(*found).reverse


def close_all(*fds):
    """Closes the descriptors that are set, whatever state they are in."""
    for fd in fds:
        if fd is not None:
            try:
                os.close(fd)
            except OSError:
                pass


def door_environment(workdir, clock=DEFAULT_CLOCK, env=None, head_less=False):
    """The environment of a run: the test's own without the door's line and
    console settings, a terminal type, the clock (unless None), the printer as
    a file, then env (a value None takes the variable away)."""
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("DOOR_CONSOLE", "DOOR_COM1", "DOOR_COM2")}
    environment.update({"TERM": "xterm-256color", "DOOR_LPT1": str(workdir / "printer.out")})
    if clock is not None:
        environment["DOOR_CLOCK"] = clock
    if head_less:
        environment["DOOR_CONSOLE"] = "none"
    for name, value in (env or {}).items():
        if value is None:
            environment.pop(name, None)
        else:
            environment[name] = value
    return environment


def run_to_end(workdir, args=("QUINTARO.CFG",), env=None, clock=DEFAULT_CLOCK, program=None,
               preexec=None, timeout=WAIT):
    """A head-less run with no caller (standard input /dev/null) from its start
    to its end, as a start that fails runs; the ended process, its standard
    output and error taken in."""
    return subprocess.run([str(program or BINARY), *args], cwd=workdir,
                          env=door_environment(workdir, clock, env, head_less=True),
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout,
                          preexec_fn=preexec)


def set_window(fd, rows, columns):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


# The run.

class Door:
    """One run of the store (or of the command a BBS starts in its place) in
    its working directory: the sysop's console, the caller's line, the
    process. watched: the screen a wait reads when none is named."""

    def __init__(self, workdir, watched="console"):
        self.workdir = workdir
        self.console = Screen("console", "utf-8")
        self.caller = None
        self.process = None
        self.watched = watched
        self._stderr_path = workdir.parent / "door-stderr.txt"
        self._door_end = None   # the door's end of the caller's line, until it starts
        self._held = []         # descriptors the test holds until the end
        self._ends_with = []    # screens whose line only the door holds: they close at its end
        self._listening = None

    # The lines.

    def console_pty(self, rows=ROWS, columns=COLUMNS):
        """A pty of the given size as the sysop's terminal; its slave, for the door."""
        master, slave = os.openpty()
        set_window(slave, rows, columns)
        self.console = Screen("console", "utf-8", rows, columns)
        self.console.fd = master
        return slave

    def add_caller_line(self, raw=False):
        """A pty as the caller's line, named in DOOR_COM1 by its path; the test
        holds its slave, so the name stays valid. raw: the slave in raw mode."""
        master, slave = os.openpty()
        if raw:
            tty.setraw(slave)
        self.caller = Screen("caller", "cp437")
        self.caller.fd = master
        self._held.append(slave)
        self.caller_slave = slave
        return os.ttyname(slave)

    def caller_pty(self, caller=None, rows=None, columns=COLUMNS):
        """A pty pair as the caller's line, the caller's terminal on the master;
        the slave, the door's end (given to it at the start)."""
        master, slave = os.openpty()
        if rows is not None:
            set_window(slave, rows, columns)
        self.caller = caller or self.caller or Screen("caller", "cp437")
        self.caller.fd = master
        self._door_end = slave
        return slave

    def caller_socket(self, caller=None):
        """A socket pair as the caller's line; the door's end."""
        ours, theirs = socket.socketpair()
        self.caller = caller or self.caller or Screen("caller", "cp437")
        self.caller.fd = ours.detach()
        self._door_end = theirs.detach()
        return self._door_end

    def listen_for_door(self, caller=None):
        """A loopback port that waits for the door's connection, as a BBS opens
        one per call; its number."""
        self._listening = socket.socket()
        self._listening.bind(("127.0.0.1", 0))
        self._listening.listen(1)
        self.caller = caller or self.caller or Screen("caller", "cp437")
        return self._listening.getsockname()[1]

    def take_door(self):
        """The door's connection to the listening port becomes the caller's line."""
        listening = self._listening
        self.wait_until(lambda: select.select([listening], [], [], 0)[0], "the door's connection")
        connection, _ = listening.accept()
        self._listening.close()
        self._listening = None
        self.caller.fd = connection.detach()
        self._ends_with.append(self.caller)

    def connect(self, port, caller=None):
        """Connects to the door's listener once it listens, as the caller."""
        def connected():
            try:
                return socket.create_connection(("127.0.0.1", port), timeout=1)
            except OSError:
                return None
        connection = self.wait_until(connected, "the door listening on port %d" % port)
        if caller is not None:
            self.caller = caller
            self.caller.fd = connection.detach()
            return None
        return connection

    def let_go(self, fd, screen):
        """Closes the test's copy of the door's end of screen's line: from now on
        the line ends when the door does."""
        os.close(fd)
        self._ends_with.append(screen)

    # The starts.

    def launch(self, command=None, env=None, clock=DEFAULT_CLOCK, cwd=None, head_less=True,
               environment=None, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
               stderr=None, pass_fds=(), terminal=None, preexec=None):
        """Starts command (the store on QUINTARO.CFG unless given) in a session
        of its own, from cwd (the store's folder unless given). head_less: no
        console (DOOR_CONSOLE=none). environment: the whole environment, in
        place of door_environment's. stderr: standard error's descriptor, kept
        in a file for the checks unless given. terminal: the standard
        descriptor (0 or 2) whose pty becomes the controlling terminal, as a
        sysop's terminal or the pty a BBS starts a door on. preexec: run in the
        child last before the program (a BBS's user, say)."""
        if command is None:
            if not BINARY.exists():
                pytest.fail("%s is not built" % BINARY)
            command = [str(BINARY), "QUINTARO.CFG"]
        if environment is None:
            environment = door_environment(self.workdir, clock, env, head_less)

        def child():
            if terminal is not None:
                fcntl.ioctl(terminal, termios.TIOCSCTTY, 0)
            if preexec is not None:
                preexec()
        kept = open(self._stderr_path, "wb") if stderr is None else None
        try:
            self.process = subprocess.Popen(
                command, cwd=str(cwd or self.workdir), env=environment, stdin=stdin,
                stdout=stdout, stderr=kept or stderr, pass_fds=pass_fds,
                start_new_session=True,
                preexec_fn=child if terminal is not None or preexec is not None else None)
        finally:
            if kept:
                kept.close()

    def start(self, args=("QUINTARO.CFG",), clock=DEFAULT_CLOCK, env=None, binary=None,
              rows=ROWS, columns=COLUMNS, command=None, environment=None):
        """Starts the store (or binary, or the whole command line given) on a
        console pty of rows by columns, its controlling terminal and all three
        standard descriptors, as a sysop's terminal."""
        binary = binary or BINARY
        if command is None and not binary.exists():
            pytest.fail("%s is not built" % binary)
        slave = self.console_pty(rows, columns)
        self.launch(command or [str(binary), *args], env=env, clock=clock, head_less=False,
                    environment=environment, stdin=slave, stdout=slave, stderr=slave,
                    terminal=0)
        self.let_go(slave, self.console)

    def start_handed_over(self, setting, clock=DEFAULT_CLOCK, env=None, console=False,
                          stderr_on_line=False, binary=None, options=()):
        """Starts the door on the caller's line made before (caller_pty or
        caller_socket) with its line setting "stdio" (the door's end as its
        standard input and output) or "fd" (passed on as DOOR_COM1=fd:N).
        Head-less, standard error kept in a file, unless console: then a pty
        made the door's controlling terminal (its standard error), separate
        from the caller's line. stderr_on_line: standard error is the caller's
        line too, as a BBS that runs the door on a pty gives it. binary:
        another build's door. env: a value None takes the variable away.
        options: the words before the configuration file, "{fd}" in them the
        number of the door's end."""
        line = self._door_end
        settings = {"DOOR_COM1": "stdio" if setting == "stdio" else "fd:%d" % line}
        settings.update(env or {})
        if setting == "stdio":
            stdin = stdout = line
            pass_fds = ()
        else:
            stdin, stdout = subprocess.DEVNULL, subprocess.DEVNULL
            pass_fds = (line,)
        words = [word.replace("{fd}", str(line)) for word in options] + ["QUINTARO.CFG"]
        stderr, terminal, console_slave = None, None, None
        if console:
            console_slave = self.console_pty()
            stderr, terminal = console_slave, 2
        elif stderr_on_line:
            stderr = line
        self.launch([str(binary or BINARY)] + words, env=settings, clock=clock,
                    head_less=not console, stdin=stdin, stdout=stdout, stderr=stderr,
                    pass_fds=pass_fds, terminal=terminal)
        if console_slave is not None:
            self.let_go(console_slave, self.console)
        # The door's end is the door's alone now, so the line's state is the
        # door's. The test may still hold the same line (a BBS's terminal that
        # it shares with the door), so its end is not waited for.
        os.close(line)
        self._door_end = None

    # What the test does.

    def key(self, data):
        """The sysop types on the console."""
        os.write(self.console.fd, data.encode() if isinstance(data, str) else data)

    def types(self, data):
        """The caller types on the line."""
        os.write(self.caller.fd, data)

    def hang_up_caller(self):
        os.close(self.caller.fd)
        self.caller.fd = None
        self.caller.closed = True

    def hang_up_console(self):
        os.close(self.console.fd)
        self.console.fd = None
        self.console.closed = True

    def signal(self, number):
        self.process.send_signal(number)

    def resize(self, rows, columns):
        """The sysop's terminal changes size under the running door (SIGWINCH);
        the screen starts afresh at the new size."""
        self.console.blank(rows, columns)
        set_window(self.console.fd, rows, columns)

    # What the test sees.

    def screens(self):
        return [s for s in (self.console, self.caller) if s is not None]

    def stderr(self):
        if not self._stderr_path.exists():
            return ""
        return self._stderr_path.read_bytes().decode("cp437", "replace")

    def shown(self):
        """Every screen and the door's standard error, for a failure."""
        return "\n".join([s.dump() for s in self.screens()] + [self.stderr()])

    def ended(self):
        return self.process.poll() is not None

    def wait_until(self, predicate, what, timeout=WAIT, read=True):
        """Reads the lines until predicate gives something true, and gives that.
        read=False leaves the lines unread meanwhile (a caller who stalled)."""
        return wait_until(predicate, what, self.screens() if read else [], self.shown, timeout)

    def wait_for(self, text, screen=None, row=None, timeout=WAIT):
        """Waits until text shows on the screen (the watched one unless given,
        on the given row when given); where it starts."""
        screen = screen or getattr(self, self.watched)
        return self.wait_until(
            lambda: shown_at(screen, text, row),
            "%r%s on the %s" % (text, "" if row is None else " on row %d" % row, screen.name),
            timeout)

    def wait_for_bar(self, label, screen=None):
        """Waits until the menu's bar stands on the item labelled label."""
        screen = screen or getattr(self, self.watched)
        self.wait_until(lambda: bar_on(screen, label), "the bar on %s" % label)

    def wait_exit(self, timeout=WAIT):
        """Waits for the program's end and for the end of each line only it held,
        then takes in what the others hold; the program's exit code."""
        self.wait_until(lambda: self.ended() and all(s.closed for s in self._ends_with),
                        "the door's end", timeout)
        drain(self.screens())
        return None if self.process is None else self.process.returncode

    def pause(self, seconds, read=True):
        """Reads the lines for seconds: a span the test itself is about (a
        window in which nothing may come, time on the door's clock, a split
        between two pieces of input), never a wait for readiness. read=False
        leaves the lines unread meanwhile."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            pump(self.screens() if read else [], deadline - time.monotonic())

    def stop(self):
        """Ends the run's whole session if it still runs, and closes its lines."""
        if self.process is not None and self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except OSError:
                self.process.kill()
            self.process.wait()
        if self._listening is not None:
            self._listening.close()
        close_all(self._door_end, *self._held,
                  *[s.fd for s in self.screens() if not s.closed])


def spawn_telnet(run, port, caller, options=()):
    """The system's telnet client, connected to the door's port (which may not
    listen yet: the client gives up at once then, and is started again), on a
    pty whose master is the caller's screen: the run's caller from then on.
    options: the client's own, before the address ("-8", "-E")."""
    import pexpect

    if shutil.which("telnet") is None:
        pytest.fail("telnet is not installed (./test installs inetutils-telnet)")

    def connected():
        client = pexpect.spawn("telnet", [*options, "127.0.0.1", str(port)], dimensions=(25, 80),
                               env=dict(os.environ, TERM="ansi"))
        if client.expect(["Connected", pexpect.EOF], timeout=WAIT) == 0:
            return client
        client.close(force=True)
        return None
    client = run.wait_until(connected, "telnet connected to port %d" % port)
    run.caller = caller
    caller.fd = client.child_fd
    caller.feed(client.buffer)  # what the client printed after "Connected", read already
    return client


def wait_each(wanted, row=None, timeout=20):
    """Waits until each door's console shows its text (wanted: {door: text, or
    a tuple of texts any of which will do}), reading all of them meanwhile, so
    none stalls on a full console or passes a short screen unseen while
    another is watched."""
    def shown(door, texts):
        return any(shown_at(door.console, text, row)
                   for text in (texts if isinstance(texts, tuple) else (texts,)))

    def missing():
        return [door for door, texts in wanted.items() if not shown(door, texts)]

    def first_missing():
        door = missing()[0]
        return "%r\n%s" % (wanted[door], door.console.dump())
    wait_until(lambda: not missing(), "each door's text", [door.console for door in wanted],
               first_missing, timeout)


def wait_all(doors, text, row=None, timeout=20):
    wait_each({door: text for door in doors}, row, timeout)


# The BBSs as README sets them up.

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


# README's sections for Synchronet and Mystic, followed as printed: its install
# paths are a machine below the test's own folder, and each BBS writes its drop
# file and starts the command line as it does for a call on node 1.

INSTALL_PATH = re.compile(r"/usr/local/bin/quintarl|/sbbs/|/mystic/")
CALL_CLOCK = "09:00:00*60"  # a minute a second: the minutes the door writes back go down
SCFG_SETTING = re.compile(r"(\S.*?) {2,}(\S.*)")


def installed(text, machine):
    """README's text with the built program for /usr/local/bin/quintarl and the
    machine's folders for /sbbs/ and /mystic/."""
    return INSTALL_PATH.sub(
        lambda found: str(BINARY) if found.group() == "/usr/local/bin/quintarl"
        else str(machine) + found.group(), text)


def scfg_settings(block):
    """A block of SCFG settings, one "Label    value" a line; None for another block."""
    found = [SCFG_SETTING.fullmatch(line) for line in block]
    return dict(match.groups() for match in found) if all(found) else None


def percent_codes(command, codes):
    """The command line with a BBS's %-codes replaced; an unknown code fails."""
    def code(found):
        if found.group(1) not in codes:
            pytest.fail("%%%s in %r is no code of this BBS" % (found.group(1), command))
        return codes[found.group(1)]
    return re.sub(r"%(.)", code, command)


def lf_lines(lines):
    return "".join(line + "\n" for line in lines).encode("cp437")


def synchronet_door_sys(node_directory, drop_file_type):
    """DOOR.SYS as Synchronet writes it for a native door: 52 lines ending in LF,
    COM1 for every caller, the flags as letters, 45 minutes and 30 seconds. The
    original (31-line) kind is its first 31 lines and 21 blank ones."""
    lines = [
        "COM1:", "38400", "8", "1", "38400", "Y", "Y", "Y", "Y", "Martin Keele",
        "Springdale, AR", "501-555-0123", "501-555-0123", "SECRET", "50", "12", "03/13/26",
        "2730", "45", "GR", "24", "N", "", "0", "01/01/70", "1", "90", "0", "0", "0", "0",
        "01/01/80", node_directory, "/sbbs/data/", "Dale Harrow", "mkeele", "00:00", "Y",
        "N", "Y", "7", "0", "03/14/26", "09:00", "20:15", "999", "0", "0", "0", "", "0", "0"]
    if drop_file_type == "GAP (original) DOOR.SYS (31 lines)":
        lines = lines[:31] + [""] * 21
    else:
        assert drop_file_type == "GAP (extended) DOOR.SYS (52 lines)", drop_file_type
    return lf_lines(lines)


def synchronet_door32_sys(handle):
    return lf_lines(["2", str(handle), "38400", "Synchronet BBS for Linux Version 3.20a", "12",
                     "Martin Keele", "mkeele", "50", "45", "1", "1"])


def mystic_door_sys():
    """DOOR.SYS as Mystic on Linux writes it: 52 lines ending in LF, COM1 for a
    caller, the whole minutes left in seconds on line 18."""
    return lf_lines([
        "COM1:", "38400", "8", "1", "38400", "Y", "N", "Y", "Y", "Martin Keele",
        "Springdale, AR", "501-555-0123", "501-555-0199", "SECRET", "50", "12", "03/13/26",
        "2700", "45", "GR", "24", "N", "", "", "", "1", "", "0", "0", "0", "0", "0",
        "/mystic/data/", "/mystic/msgs/", "Dale Harrow", "mkeele", "00:00", "Y", "N", "Y",
        "3", "0", "00/00/00", "20:15", "20:15", "32768", "0", "0", "0", "", "0", "0"])


class ReadmeNode(Door):
    """Node 1 of a BBS set up as README says: the store's folder (the run's
    working directory) a copy of the shipped files, its configuration file as
    printed. The BBS starts the door for a call (start_call, on the door's
    clock given: a minute a second unless told); the caller's line and the
    hang-up are the BBS's own. Waits read the caller."""

    def __init__(self, machine, title):
        self.machine = machine
        self.section = readme_section(title)
        self.blocks = readme_blocks(self.section)
        store = re.search(r"store's folder, here `(/[^`]+)`", self.section)
        assert store, "README names no folder for the store\n" + self.section
        store = Path(installed(store.group(1), machine))
        shutil.copytree(DATA, store)
        super().__init__(store, watched="caller")

    def configuration_file(self, drop_file):
        """NODE1.CFG as printed, its first line naming the drop file given."""
        [lines] = [block for block in self.blocks
                   if len(block) == 4 and block[0].endswith("/DOOR.SYS")]
        lines = [installed(drop_file, self.machine)] + lines[1:]
        (self.workdir / "NODE1.CFG").write_text("".join(line + "\n" for line in lines))
        return Path(lines[0])

    def caller_on_a_pty(self, caller):
        """The node's pty of 24 rows, the door's standard input and output; the
        caller reads and types at its other end."""
        return self.caller_pty(caller, rows=24)

    def caller_hangs_up(self):
        self.hang_up_caller()
        return self.wait_exit(timeout=5)


class SynchronetNode(ReadmeNode):
    """Synchronet: it writes the drop file into the node's directory and starts
    the command line in the start-up directory, through /bin/sh when "Use Shell
    or New Context" is set or the line holds a shell character, else cut at
    each blank and run as it is. On standard I/O the caller is on a pty of the
    door's own, its terminal; on the socket the door inherits the caller's
    socket, named in DOOR32.SYS, and /dev/null is its standard input and output.
    Standard error goes to the BBS's log. A hang-up on standard I/O is SIGHUP,
    and SIGTERM five seconds later; on the socket, the socket closing. The
    socket is Synchronet's own loopback connection: Synchronet keeps the
    caller's telnet session, so the door's bytes reach the caller's terminal as
    they are, and so does anything telnet the door sends. "Translate Character
    Set: No" is this stand-in: nothing converts the bytes on the way."""

    NODE_DIRECTORY = "/sbbs/node1/"

    def __init__(self, machine, io, drop_file_type=None):
        super().__init__(machine, "Synchronet")
        self.io = io
        changes = [found for found in map(scfg_settings, self.blocks) if found]
        self.settings = dict(changes[0])
        if io != "standard":
            self.settings.update(changes[1])
        if drop_file_type is not None:  # the other kind that README says works too
            assert '"%s"' % drop_file_type in " ".join(self.section.split()), drop_file_type
            self.settings["BBS Drop File Type"] = drop_file_type
        for label, value in (("Native Executable", "Yes"),
                             ("I/O Method", "Standard" if io == "standard" else "Socket"),
                             ("Translate Character Set", "No"),
                             ("Place Drop File In", "Node Directory")):
            assert self.settings.get(label) == value, (label, self.settings)
        if io == "standard":
            for label in ("Program Uses WWIV Color Codes", "Echo Keyboard Input"):
                assert self.settings.get(label) == "No", (label, self.settings)
        # SCFG names the kind in its words: "GAP (extended) DOOR.SYS (52 lines)".
        [name] = re.findall(r"DOOR32\.SYS|DOOR\.SYS", self.settings["BBS Drop File Type"])
        drop_file = self.NODE_DIRECTORY + name
        if drop_file.endswith("DOOR32.SYS"):
            assert "`%s`" % drop_file in self.section, "README names no " + drop_file
        (machine / "sbbs" / "node1").mkdir(parents=True)
        self.drop_file = self.configuration_file(drop_file)

    def argv(self, codes):
        line = percent_codes(self.settings["Command Line"], dict(codes, **{"#": "1", "%": "%"}))
        line = installed(line, self.machine)
        if self.settings.get("Use Shell or New Context") == "Yes" or set(line) & set('<>|;"'):
            return ["/bin/sh", "-c", line]
        return line.split(" ")

    def start_call(self, caller, clock=CALL_CLOCK):
        cwd = installed(self.settings["Start-up Directory"], self.machine)
        if self.io == "standard":
            self.drop_file.write_bytes(synchronet_door_sys(
                self.NODE_DIRECTORY, self.settings["BBS Drop File Type"]))
            slave = self.caller_on_a_pty(caller)
            self.launch(command=self.argv({}), cwd=cwd, head_less=False, stdin=slave,
                            stdout=slave, terminal=0, clock=clock)
            self.let_go(slave, caller)
            return
        handle = self.caller_socket(caller)
        self.drop_file.write_bytes(synchronet_door32_sys(handle))
        self.launch(command=self.argv({"H": str(handle)}), cwd=cwd, head_less=False,
                        pass_fds=(handle,), clock=clock)
        self.let_go(handle, caller)

    def hang_up(self):
        if self.io != "standard":
            return self.caller_hangs_up()
        # Synchronet stops relaying the door's output and signals it.
        self.signal(signal.SIGHUP)
        self.wait_until(self.ended, "the door's end before Synchronet sends SIGTERM, "
                            "5 s after the SIGHUP", timeout=5)
        return self.wait_exit()


class MysticNode(ReadmeNode):
    """Mystic on Linux: it writes DOOR.SYS into the node's temporary folder and
    runs the menu command's data with /bin/sh from its own folder (%3 and %N the
    node, %P the temporary folder); the node's pty is the door's standard input,
    output and error and its terminal. A hang-up closes the pty."""

    TEMPORARY_FOLDER = "/mystic/temp1/"

    def __init__(self, machine, io):
        super().__init__(machine, "Mystic")
        [self.data] = [block[0] for block in self.blocks if len(block) == 1 and
                       "quintarl" in block[0] and ("stdio,auto" in block[0]) == (io == "auto")]
        (machine / "mystic" / "temp1").mkdir(parents=True)
        self.drop_file = self.configuration_file(self.TEMPORARY_FOLDER + "DOOR.SYS")

    def start_call(self, caller, clock=CALL_CLOCK):
        self.drop_file.write_bytes(mystic_door_sys())
        folder = installed(self.TEMPORARY_FOLDER, self.machine)
        line = installed(percent_codes(self.data, {"3": "1", "N": "1", "P": folder}), self.machine)
        slave = self.caller_on_a_pty(caller)
        self.launch(command=["/bin/sh", "-c", line], cwd=self.machine / "mystic",
                        head_less=False, stdin=slave, stdout=slave, stderr=slave, terminal=0,
                        clock=clock)
        self.let_go(slave, caller)

    def hang_up(self):
        return self.caller_hangs_up()


class TmuxDoor(Door):
    """The store started in a detached tmux session of its own server: the
    sysop's console is the tmux pane, read back with capture-pane; the
    caller's line a pty the test holds. Waits read the caller."""

    def __init__(self, workdir):
        super().__init__(workdir, watched="caller")
        self.socket = str(workdir.parent / "tmux.sock")
        config = workdir.parent / "tmux.conf"
        # No status bar: the pane is the whole 80 by 25 terminal. The pane stays
        # after the door ends, so its last screen can be read.
        config.write_text("set -g status off\nset -g remain-on-exit on\n")
        self.config = str(config)
        self.line = self.add_caller_line()
        self.started = False
        self.rows = ROWS

    def tmux(self, *args):
        environment = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        environment.pop("TMUX", None)  # a server of our own even inside a tmux
        return subprocess.run(["tmux", "-S", self.socket, "-f", self.config, *args],
                              env=environment, capture_output=True, check=True,
                              timeout=WAIT).stdout.decode("utf-8")

    def start(self, clock, args=("QUINTARO.CFG",), then_wait=False, rows=ROWS,
              term="tmux-256color", columns=COLUMNS, then_print=""):
        """then_wait: a shell runs the door and then waits without a word, so the
        pane shows exactly what the door left on the terminal (tmux's own line
        about an ended pane would scroll it); then_print: what the shell prints
        right after the door, in the terminal's attributes as the door left them."""
        command = ["env", "-u", "DOOR_CONSOLE", "TERM=" + term, "LANG=C.UTF-8",
                   "LC_ALL=C.UTF-8", "DOOR_CLOCK=" + clock, "DOOR_COM1=" + self.line,
                   "DOOR_LPT1=" + str(self.workdir / "printer.out"), str(BINARY), *args]
        if then_wait:
            command = ["sh", "-c", 'after=$1; shift; "$@"; printf %s "$after"; touch door.ended; '
                       'exec sleep 600', "sh", then_print, *command]
        self.rows = rows
        self.tmux("new-session", "-d", "-s", "store", "-x", str(columns), "-y", str(rows),
                  "-c", str(self.workdir), *command)
        self.started = True

    def resize(self, rows, columns):
        """The terminal changes size under the running door (SIGWINCH)."""
        self.tmux("resize-window", "-t", "store", "-x", str(columns), "-y", str(rows))
        self.rows = rows

    def console_rows(self):
        """The pane's rows as tmux shows them, trailing blanks dropped."""
        text = self.tmux("capture-pane", "-p", "-t", "store")
        rows = [row.rstrip() for row in text.split("\n")[:self.rows]]
        return rows + [""] * (self.rows - len(rows))

    def caller_rows(self):
        return [row.rstrip() for row in self.caller.screen.display]

    def attributes_at(self, text):
        """The attributes tmux holds for the cell where text starts, read from
        capture-pane -e, which gives each change of them as SGR codes."""
        captured = self.tmux("capture-pane", "-e", "-p", "-t", "store")
        at = captured.find(text)
        assert at >= 0, captured
        state = {}
        for codes in re.findall(r"\x1b\[([0-9;]*)m", captured[:at]):
            numbers = [int(code) for code in codes.split(";") if code] or [0]
            while numbers:
                code = numbers.pop(0)
                if code == 0:
                    state = {}
                elif code in (38, 48):  # 256 colours (5;n) or RGB (2;r;g;b)
                    width = 2 if numbers and numbers[0] == 5 else 4
                    state["fg" if code == 38 else "bg"] = numbers[:width]
                    numbers = numbers[width:]
                elif code in (39, 49):
                    state.pop("fg" if code == 39 else "bg", None)
                elif 30 <= code <= 37 or 90 <= code <= 97:
                    state["fg"] = code
                elif 40 <= code <= 47 or 100 <= code <= 107:
                    state["bg"] = code
                elif code in (22, 23, 24, 25, 27):  # each ends one attribute below
                    state.pop({22: 1, 23: 3, 24: 4, 25: 5, 27: 7}[code], None)
                    if code == 22:
                        state.pop(2, None)
                else:
                    state[code] = True
        return state

    def cursor(self):
        """The pane's cursor as (row, column), counted from 1."""
        x, y = self.tmux("display-message", "-p", "-t", "store",
                         "#{cursor_x} #{cursor_y}").split()
        return int(y) + 1, int(x) + 1

    def ended(self):
        """The door has ended: the shell after it says so (then_wait), or the pane is dead."""
        return (self.workdir / "door.ended").exists() or self.tmux(
            "display-message", "-p", "-t", "store", "#{pane_dead}").strip() == "1"

    def shown(self):
        return "console pane:\n%s\n%s" % ("\n".join(self.console_rows()), self.caller.dump())

    def wait_both(self, text, row=None, timeout=WAIT):
        """Waits until the console pane and the caller's screen both show text."""
        text = text.rstrip()  # rows are read without their trailing blanks

        def on(rows):
            return any(text in line and (row is None or number == row)
                       for number, line in enumerate(rows, start=1))
        self.wait_until(lambda: on(self.console_rows()) and on(self.caller_rows()),
                        "%r on both" % text, timeout)

    def stop(self):
        if self.started:
            subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True)
        super().stop()


class Utf8Terminal(XtermScreen):
    """A UTF-8 caller's terminal that shows what is no UTF-8 (the transfer's
    start, read before rz takes the line) as a replacement glyph."""

    def __init__(self, name):
        super().__init__(name, "utf-8")
        self._decoder = codecs.getincrementaldecoder("utf-8")("replace")


class PipeDoor(Door):
    """The door on standard I/O that are two pipes: the caller reads the door's
    standard output and types into its standard input."""

    def start_on_pipes(self, env, clock):
        door_in, self.caller_in = os.pipe()
        self.caller_out, door_out = os.pipe()
        self.caller = Screen("caller", "cp437")
        self.caller.fd = self.caller_out
        self.launch(clock=clock, env=dict(env, DOOR_COM1="stdio"), stdin=door_in,
                    stdout=door_out)
        os.close(door_in)
        os.close(door_out)

    def types(self, data):
        os.write(self.caller_in, data)

    def stop(self):
        super().stop()
        os.close(self.caller_in)
