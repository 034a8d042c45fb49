"""The door as today's BBSs launch it, with callers on today's terminals: stdio on
a pty that the BBS hangs up with SIGHUP, an inherited telnet socket named by
DOOR32.SYS, and the listener with a telnet client that negotiates window size
and terminal type at connect. The caller's terminal is an xterm-like emulator
(a clear does not home the cursor there); the telnet client answers the door's
negotiation and keeps commands off its screen, as a real client does."""

import os
import shutil
import signal
import socket
import subprocess
import time

import pyte
import pytest

from conftest import BINARY, WAIT, Screen, drop_file_lines, name_com1, pump

MENU_TITLE = "Quintaro Main Selection Menu"
GOODBYE = "Thanks For Visiting The Vorlane Services Store On Disk!"
MORE = "More [Y]es, [N]o, [C]ontinous? "
PRESS = "Press [ANY KEY] to continue:"
ITEM_1 = "<1>"

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
ECHO, SGA, TTYPE, NAWS = 1, 3, 24, 31


class XtermScreen(Screen):
    """A caller on xterm, PuTTY or a Linux console: ESC [2J clears without
    homing the cursor, and the text may be CP437 or UTF-8."""

    def __init__(self, name, encoding):
        super().__init__(name, encoding)
        self.screen = pyte.Screen(80, 25)
        self.stream = pyte.Stream(self.screen)
        self._decoder = None
        if encoding == "utf-8":
            import codecs
            self._decoder = codecs.getincrementaldecoder("utf-8")("strict")

    def feed(self, data):
        self.raw += data
        self.stream.feed(self._decoder.decode(data) if self._decoder else data.decode(self.encoding))


class TelnetScreen(XtermScreen):
    """A telnet client in front of the screen: it answers DO and WILL as a
    stock client would, reports its window size and terminal type, and shows
    only the data bytes. Every command the door sent is kept in order."""

    def __init__(self, name, encoding):
        super().__init__(name, encoding)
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


class BbsLaunch:
    """One run of the store as a BBS starts it: head-less, the caller's line
    handed over (or listened for), standard error kept for the checks."""

    def __init__(self, workdir):
        self.workdir = workdir
        self.caller = None
        self.process = None
        self._stderr = workdir.parent / "door-stderr.txt"
        self._keep = []

    def start(self, env, pass_fds=(), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
              clock="09:00:00*10"):
        environment = dict(os.environ)
        for name in ("DOOR_CONSOLE", "DOOR_COM1", "DOOR_COM2"):
            environment.pop(name, None)
        environment.update({"TERM": "xterm-256color", "DOOR_CLOCK": clock,
                            "DOOR_CONSOLE": "none",
                            "DOOR_LPT1": str(self.workdir / "printer.out")})
        environment.update(env)
        with open(self._stderr, "wb") as stderr:
            self.process = subprocess.Popen(
                [str(BINARY), "QUINTARO.CFG"], cwd=str(self.workdir), env=environment,
                stdin=stdin, stdout=stdout, stderr=stderr, pass_fds=pass_fds,
                start_new_session=True)

    def stderr(self):
        return self._stderr.read_bytes().decode("cp437", "replace") if self._stderr.exists() else ""

    def wait_for(self, text, row=None, timeout=WAIT):
        deadline = time.monotonic() + timeout
        while True:
            found = self.caller.find(text)
            if found and (row is None or found[0] == row):
                return found
            left = deadline - time.monotonic()
            if left <= 0:
                pytest.fail("%r not shown%s within %ss\n%s\n%s" % (
                    text, "" if row is None else " on row %d" % row, timeout,
                    self.caller.dump(), self.stderr()))
            pump([self.caller], min(left, 0.05))

    def settle(self, seconds=0.3):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            pump([self.caller], deadline - time.monotonic())

    def types(self, data):
        os.write(self.caller.fd, data)

    def wait_exit(self, timeout=WAIT):
        deadline = time.monotonic() + timeout
        while self.process.poll() is None:
            if time.monotonic() > deadline:
                pytest.fail("the door did not end\n%s\n%s" % (self.caller.dump(), self.stderr()))
            pump([self.caller], 0.05)
        self.settle(0.2)
        return self.process.returncode

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for fd in [self.caller.fd if self.caller else None] + self._keep:
            if fd is not None:
                try:
                    os.close(fd)
                except OSError:
                    pass


@pytest.fixture
def bbs(store_dir):
    run = BbsLaunch(store_dir)
    yield run
    run.stop()


def name_drop_file(directory, name):
    lines = (directory / "QUINTARO.CFG").read_bytes().split(b"\r\n")
    lines[0] = name.encode()
    (directory / "QUINTARO.CFG").write_bytes(b"\r\n".join(lines))


def write_door32(directory, comm_type, handle, emulation=1):
    lines = [str(comm_type), str(handle), "115200", "Synchronet 3.20", "12", "Martin Keele",
             "mkeele", "50", "45", str(emulation), "1"]
    (directory / "DOOR32.SYS").write_bytes("".join(l + "\r\n" for l in lines).encode())
    name_drop_file(directory, "DOOR32.SYS")


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def connect(port, timeout=WAIT):
    deadline = time.monotonic() + timeout
    while True:
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=1)
        except OSError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.05)


def use_help_and_quit(run):
    """From the menu: item 6, all pages, a key back to the menu, then 7."""
    run.wait_for(MENU_TITLE, row=6)
    run.settle(0.2)
    run.types(b"6")
    run.wait_for(MORE, row=25)
    run.types(b"c")
    run.wait_for(PRESS)
    run.types(b" ")
    run.wait_for(MENU_TITLE, row=6)
    run.settle(0.2)
    run.types(b"7")
    run.wait_for(GOODBYE)


def assert_no_negotiation_on_screen(screen):
    text = screen.text()
    for garbage in ("\u00ff", "\ufffd", "XTERM"):
        assert garbage not in text, screen.dump()


def test_stdio_on_a_pty_runs_an_item_and_a_hang_up_ends_it(bbs):
    name_com1(bbs.workdir)
    original = (bbs.workdir / "DOOR.SYS").read_bytes()
    master, slave = os.openpty()
    bbs.caller = XtermScreen("caller", "cp437")
    bbs.caller.fd = master
    bbs.start({"DOOR_COM1": "stdio"}, stdin=slave, stdout=slave)
    os.close(slave)
    # An xterm caller: the clear homes the cursor, so the greeting is on row 2.
    bbs.wait_for("Good Morning, Martin Keele", row=2)
    use_help_and_quit(bbs)
    assert bbs.wait_exit() == 0

    # A second call, hung up by the BBS at the menu: the exit still writes the
    # drop file back.
    assert (bbs.workdir / "DOOR.SYS").read_bytes() != original
    (bbs.workdir / "DOOR.SYS").write_bytes(original)
    os.close(master)
    master, slave = os.openpty()
    bbs.caller = XtermScreen("caller", "cp437")
    bbs.caller.fd = master
    bbs.start({"DOOR_COM1": "stdio"}, stdin=slave, stdout=slave)
    os.close(slave)
    bbs.wait_for(MENU_TITLE, row=6)
    bbs.settle(0.2)
    hung_up = time.monotonic()
    bbs.process.send_signal(signal.SIGHUP)
    assert bbs.wait_exit(timeout=5) == 0
    assert time.monotonic() - hung_up < 3
    assert (bbs.workdir / "DOOR.SYS").read_bytes() != original
    assert len(drop_file_lines(bbs.workdir)) == 30


def test_inherited_telnet_socket_named_by_door32_sys(bbs):
    ours, theirs = socket.socketpair()
    handle = theirs.fileno()
    write_door32(bbs.workdir, 2, handle)
    before = (bbs.workdir / "DOOR32.SYS").read_bytes()
    bbs.caller = TelnetScreen("caller", "cp437")
    bbs.caller.fd = ours.detach()
    bbs.start({}, pass_fds=(handle,))
    theirs.close()
    # A client that reports its size the moment it is connected: none of it is a key.
    bbs.types(bbs.caller.connect_report())
    bbs.wait_for("Good Morning, Martin Keele", row=2)
    bbs.wait_for("Martin Keele, You Have 45 Minutes To Enjoy Quintaro", row=3)
    assert bbs.caller.commands[:2] == [(WILL, ECHO), (WILL, SGA)]
    assert (DONT, NAWS) in bbs.caller.commands and (DONT, TTYPE) in bbs.caller.commands
    use_help_and_quit(bbs)
    assert bbs.wait_exit() == 0
    assert_no_negotiation_on_screen(bbs.caller)
    assert (bbs.workdir / "DOOR32.SYS").read_bytes() == before  # the BBS reads nothing back
    assert bbs.stderr() == ""


def test_door32_handle_that_is_no_socket_is_refused_with_the_reason(bbs):
    read_end, write_end = os.pipe()
    write_door32(bbs.workdir, 2, read_end)
    bbs.caller = XtermScreen("caller", "cp437")
    bbs.start({}, pass_fds=(read_end,))
    os.close(read_end)
    code = bbs.process.wait(timeout=WAIT)
    os.close(write_end)
    assert code == 1
    assert "DOOR32.SYS socket handle %d: handle %d is not a socket" % (read_end, read_end) \
        in bbs.stderr()


@pytest.mark.parametrize("ending", ["uses an item and quits", "hangs up"])
def test_listener_serves_one_telnet_caller(bbs, ending):
    name_com1(bbs.workdir)
    original = (bbs.workdir / "DOOR.SYS").read_bytes()
    port = free_port()
    bbs.start({"DOOR_COM1": "listen:127.0.0.1:%d" % port})
    client = connect(port)
    # The client's report comes first, before the door has said anything.
    client.sendall(TelnetScreen("x", "cp437").connect_report())
    bbs.caller = TelnetScreen("caller", "cp437")
    bbs.caller.fd = client.detach()
    bbs.wait_for(MENU_TITLE, row=6)
    with pytest.raises(OSError):  # one caller: the listening socket is gone
        socket.create_connection(("127.0.0.1", port), timeout=1).close()
    assert bbs.caller.commands[:2] == [(WILL, ECHO), (WILL, SGA)]
    bbs.settle(0.2)
    bbs.types(b"\x1b[B\x1b[B")  # cursor down twice: the bar on item 3
    bbs.settle(0.5)
    row, column = bbs.caller.find("<3>")
    assert bbs.caller.screen.buffer[row - 1][column - 1].reverse, bbs.caller.dump()
    assert not bbs.caller.screen.buffer[row - 3][column - 1].reverse, bbs.caller.dump()
    assert bbs.process.poll() is None
    assert_no_negotiation_on_screen(bbs.caller)
    if ending == "uses an item and quits":
        use_help_and_quit(bbs)
        assert bbs.wait_exit() == 0
        assert_no_negotiation_on_screen(bbs.caller)
        return

    os.close(bbs.caller.fd)  # the caller hangs up
    bbs.caller.fd = None
    bbs.caller.closed = True
    assert bbs.wait_exit(timeout=5) == 0
    assert (bbs.workdir / "DOOR.SYS").read_bytes() != original
    assert len(drop_file_lines(bbs.workdir)) == 30


def test_listener_address_in_use_is_a_clear_message(bbs):
    name_com1(bbs.workdir)
    with socket.socket() as taken:
        taken.bind(("127.0.0.1", 0))
        taken.listen(1)
        port = taken.getsockname()[1]
        bbs.caller = XtermScreen("caller", "cp437")
        bbs.start({"DOOR_COM1": "listen:127.0.0.1:%d" % port})
        assert bbs.process.wait(timeout=WAIT) == 1
    assert "cannot listen on 127.0.0.1:%d: Address already in use" % port in bbs.stderr()


def test_utf8_caller_sees_the_banner_blocks_and_cursor_keys_move_the_bar(bbs):
    name_com1(bbs.workdir)
    ours, theirs = socket.socketpair()
    bbs.caller = TelnetScreen("caller", "utf-8")
    bbs.caller.fd = ours.detach()
    bbs.start({"DOOR_COM1": "fd:%d,utf8" % theirs.fileno()}, pass_fds=(theirs.fileno(),))
    theirs.close()
    bbs.wait_for("Good Morning, Martin Keele", row=2)
    bbs.wait_for("\u2591\u2591\u2588\u2591\u2591\u2591\u2588\u2591\u2588\u2580\u2580\u2580")
    bbs.wait_for(MENU_TITLE, row=6)
    bbs.settle(0.2)
    bbs.types(b"\x1b[A")  # cursor up from item 1: the bar wraps to item 7
    bbs.settle(0.5)
    row, column = bbs.caller.find("<7>")
    assert bbs.caller.screen.buffer[row - 1][column - 1].reverse, bbs.caller.dump()
    bbs.types(b"\x1b[B\x1b[3~\x1b[7~")  # down to item 1; Delete and End are no items
    bbs.settle(0.5)
    assert bbs.process.poll() is None, "a key sequence chose an item"
    row, column = bbs.caller.find(ITEM_1)
    assert bbs.caller.screen.buffer[row - 1][column - 1].reverse, bbs.caller.dump()
    bbs.types(b"7")
    bbs.wait_for(GOODBYE)
    assert bbs.wait_exit() == 0
    bbs.caller.raw.decode("utf-8")  # every byte the caller got is UTF-8


def test_stock_telnet_client_types_key_by_key_through_the_listener(bbs):
    # The system's own telnet client starts in line mode; the door's WILL ECHO
    # and WILL SGA put it in character mode, so "7" quits without an Enter.
    import pexpect

    if shutil.which("telnet") is None:
        pytest.fail("telnet is not installed (./test installs inetutils-telnet)")
    name_com1(bbs.workdir)
    port = free_port()
    bbs.start({"DOOR_COM1": "listen:127.0.0.1:%d" % port})
    deadline = time.monotonic() + WAIT
    while True:  # the door may not listen yet: the client gives up at once then
        client = pexpect.spawn("telnet", ["127.0.0.1", str(port)], dimensions=(25, 80),
                               env=dict(os.environ, TERM="ansi"))
        if client.expect(["Connected", pexpect.EOF], timeout=WAIT) == 0:
            break
        assert time.monotonic() < deadline, bbs.stderr()
        time.sleep(0.1)
    try:
        client.expect("Quintaro Main Selection Menu", timeout=WAIT)
        client.expect("Use \\+ and - to move", timeout=WAIT)
        time.sleep(0.3)
        client.send("7")
        client.expect("Thanks For Visiting The Vorlane Services Store On Disk!", timeout=WAIT)
        assert bbs.process.wait(timeout=WAIT) == 0
    finally:
        client.close(force=True)


def test_listener_waiting_for_a_caller_ends_on_a_termination_signal(bbs):
    name_com1(bbs.workdir)
    port = free_port()
    bbs.caller = XtermScreen("caller", "cp437")
    bbs.start({"DOOR_COM1": "listen:%d" % port})
    connect(port).close()  # it listens (on the loopback address): that was its one caller
    bbs.wait_exit()
    bbs.start({"DOOR_COM1": "listen:%d" % port})
    time.sleep(0.5)
    sent = time.monotonic()
    bbs.process.send_signal(signal.SIGTERM)
    assert bbs.process.wait(timeout=5) == 1
    assert time.monotonic() - sent < 2
    assert "no caller came to %d: the wait was interrupted" % port in bbs.stderr()
