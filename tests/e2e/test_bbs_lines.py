"""The door as today's BBSs launch it, with callers on today's terminals: README's
sections for Synchronet (standard I/O on a pty that the BBS hangs up with
SIGHUP, or the caller's telnet socket named by DOOR32.SYS) and Mystic (a pty
that closes at a hang-up) followed as printed, and the listener with a telnet
client that negotiates window size and terminal type at connect. The caller's
terminal is an xterm-like emulator (a clear does not home the cursor there);
the telnet client answers the door's negotiation and keeps commands off its
screen, as a real client does."""

import os
import re
import shutil
import signal
import socket
from pathlib import Path

import pytest

from conftest import (GOODBYE, ITEM_1, MENU_PROMPT, MENU_TITLE, BANNER, assert_cafe_stored_as_cp437,
                      drop_file_lines, logged_texts, name_com1, readme_blocks, readme_section,
                      use_help_and_quit, write_door32)
from harness import (BINARY, DATA, ECHO, IAC, SGA, WAIT, WILL, Door, TelnetScreen, XtermScreen,
                     bar_on, free_port, spawn_telnet)


def after_mark(raw, mark, *texts):
    """Whether raw holds the texts in this order after byte mark."""
    at = mark
    for text in texts:
        at = raw.find(text, at)
        if at < 0:
            return False
        at += len(text)
    return True


def assert_no_negotiation_on_screen(screen):
    text = screen.text()
    for garbage in ("\u00ff", "\ufffd", "XTERM"):
        assert garbage not in text, screen.dump()


def test_door32_handle_that_is_no_socket_is_refused_with_the_reason(bbs):
    read_end, write_end = os.pipe()
    write_door32(bbs.workdir, 2, read_end)
    bbs.caller = XtermScreen("caller", "cp437")
    bbs.launch(pass_fds=(read_end,))
    os.close(read_end)
    code = bbs.wait_exit()
    os.close(write_end)
    assert code == 1
    assert "DOOR32.SYS socket handle %d: handle %d is not a socket" % (read_end, read_end) \
        in bbs.stderr()


@pytest.mark.parametrize("ending", ["uses an item and quits", "hangs up"])
def test_listener_serves_one_telnet_caller(bbs, ending):
    name_com1(bbs.workdir)
    original = (bbs.workdir / "DOOR.SYS").read_bytes()
    port = free_port()
    bbs.launch(env={"DOOR_COM1": "listen:127.0.0.1:%d" % port})
    client = bbs.connect(port)
    # The client's report comes first, before the door has said anything.
    client.sendall(TelnetScreen("x", "cp437").connect_report())
    bbs.caller = TelnetScreen("caller", "cp437")
    bbs.caller.fd = client.detach()
    bbs.wait_for(MENU_TITLE, row=6)
    with pytest.raises(OSError):  # one caller: the listening socket is gone
        socket.create_connection(("127.0.0.1", port), timeout=1).close()
    assert bbs.caller.commands[:2] == [(WILL, ECHO), (WILL, SGA)]
    bbs.wait_for(MENU_PROMPT)
    bbs.types(b"\x1b[B\x1b[B")  # cursor down twice: the bar on item 3
    bbs.wait_for_bar("<3>")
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

    bbs.hang_up_caller()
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
        bbs.launch(env={"DOOR_COM1": "listen:127.0.0.1:%d" % port})
        assert bbs.wait_exit() == 1
    assert "cannot listen on 127.0.0.1:%d: Address already in use" % port in bbs.stderr()


def test_utf8_caller_sees_the_banner_blocks_and_cursor_keys_move_the_bar(bbs):
    name_com1(bbs.workdir)
    theirs = bbs.caller_socket(TelnetScreen("caller", "utf-8"))
    bbs.launch(env={"DOOR_COM1": "fd:%d,utf8" % theirs}, pass_fds=(theirs,))
    bbs.let_go(theirs, bbs.caller)
    bbs.wait_for("Good Morning, Martin Keele", row=2)
    bbs.wait_for("\u2591\u2591\u2588\u2591\u2591\u2591\u2588\u2591\u2588\u2580\u2580\u2580")
    bbs.wait_for(MENU_TITLE, row=6)
    bbs.wait_for(MENU_PROMPT)
    bbs.types(b"\x1b[A")  # cursor up from item 1: the bar wraps to item 7
    bbs.wait_for_bar("<7>")
    # Down to item 1; Delete and End are no items; down again to item 2, which
    # shows that the two before it were read.
    bbs.types(b"\x1b[B\x1b[3~\x1b[7~\x1b[B")
    bbs.wait_for_bar("<2>")
    assert bbs.process.poll() is None, "a key sequence chose an item"
    assert not bar_on(bbs.caller, ITEM_1), bbs.caller.dump()
    bbs.types(b"7")
    bbs.wait_for(GOODBYE)
    assert bbs.wait_exit() == 0
    bbs.caller.raw.decode("utf-8")  # every byte the caller got is UTF-8


def test_stock_telnet_client_types_key_by_key_through_the_listener(bbs):
    # The system's own telnet client starts in line mode; the door's WILL ECHO
    # and WILL SGA put it in character mode, so "7" quits without an Enter.
    name_com1(bbs.workdir)
    port = free_port()
    bbs.launch(env={"DOOR_COM1": "listen:127.0.0.1:%d" % port})
    client = spawn_telnet(bbs, port)
    try:
        client.expect("Quintaro Main Selection Menu", timeout=WAIT)
        client.expect("Use \\+ and - to move", timeout=WAIT)
        client.send("7")
        client.expect("Thanks For Visiting The Vorlane Services Store On Disk!", timeout=WAIT)
        assert bbs.wait_exit() == 0
    finally:
        client.close(force=True)


OFFER = bytes([IAC, WILL, ECHO, IAC, WILL, SGA])


def read_offer(connection):
    """The door's telnet offer, the first bytes every connection gets: the door
    has accepted it and waits for it to speak."""
    connection.settimeout(WAIT)
    got = b""
    while len(got) < len(OFFER):
        chunk = connection.recv(len(OFFER) - len(got))
        assert chunk, "closed before the offer"
        got += chunk
    assert got == OFFER


def closed_by_the_door(connection, timeout):
    """Whether the door closes connection within timeout, sending nothing more."""
    connection.settimeout(timeout)
    try:
        return connection.recv(1) == b""
    except socket.timeout:
        return False


def test_listener_drops_a_scan_and_a_silent_connection_and_serves_the_telnet_caller(door):
    """A port scan's connect-and-close and a connection that never speaks are no
    callers: the sysop is told, each is closed, and the listener waits on for
    the telnet caller, who gets the store."""
    name_com1(door.workdir)
    port = free_port()
    door.start(env={"DOOR_COM1": "listen:127.0.0.1:%d" % port})
    door.wait_for("Waiting for a caller on 127.0.0.1:%d" % port)
    socket.create_connection(("127.0.0.1", port)).close()
    door.wait_for("closed before sending anything: still waiting")
    silent = socket.create_connection(("127.0.0.1", port))
    try:
        read_offer(silent)
        # Ten seconds on the real clock, whatever DOOR_CLOCK says; the bound
        # only keeps a door that holds it for ever from holding the test.
        door.wait_for("sent nothing within 10 seconds: still waiting", timeout=10 + WAIT)
        assert closed_by_the_door(silent, WAIT)
    finally:
        silent.close()
    assert not door.ended()
    telnet = spawn_telnet(door, port)
    try:
        door.caller = XtermScreen("caller", "utf-8", answers=True)
        door.caller.fd = telnet.child_fd
        door.wait_for(BANNER, screen=door.caller)
        door.wait_for(MENU_TITLE, screen=door.caller, row=6)
        door.wait_for(MENU_TITLE, row=6)
        door.wait_for("Use + and - to move", screen=door.caller)
        door.types(b"7")
        door.wait_for(GOODBYE, screen=door.caller)
        assert door.wait_exit() == 0, door.console.dump()
    finally:
        door.caller.fd = None
        telnet.close(force=True)


def test_listener_waiting_for_a_caller_ends_on_a_termination_signal(bbs):
    name_com1(bbs.workdir)
    port = free_port()
    bbs.caller = XtermScreen("caller", "cp437")
    bbs.launch(env={"DOOR_COM1": "listen:%d" % port})
    # It listens (on the loopback address), and a connection that has not spoken
    # yet is no caller: the door is still waiting.
    waiting = bbs.connect(port)
    try:
        read_offer(waiting)
        bbs.signal(signal.SIGTERM)
        assert bbs.wait_exit(timeout=5) == 1
    finally:
        waiting.close()
    assert "no caller came to %d: the wait was interrupted" % port in bbs.stderr()


# README's sections for Synchronet and Mystic, followed as printed: its install
# paths are a machine below the test's own folder, and each BBS writes its drop
# file and starts the command line as it does for a call on node 1.

INSTALL_PATH = re.compile(r"/usr/local/bin/quintarl|/sbbs/|/mystic/")
SCFG_SETTING = re.compile(r"(\S.*?) {2,}(\S.*)")
HANG_UP_LOGGED = "Carrier lost: the run ends"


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


class ReadmeNode:
    """Node 1 of a BBS set up as README says: the store's folder a copy of the
    shipped files, its configuration file as printed. The caller's line and the
    hang-up are the BBS's own."""

    def __init__(self, machine, title):
        self.machine = machine
        self.section = readme_section(title)
        self.blocks = readme_blocks(self.section)
        store = re.search(r"store's folder, here `(/[^`]+)`", self.section)
        assert store, "README names no folder for the store\n" + self.section
        self.store = Path(installed(store.group(1), machine))
        shutil.copytree(DATA, self.store)
        self.run = Door(self.store, watched="caller")

    def configuration_file(self, drop_file):
        """NODE1.CFG as printed, its first line naming the drop file given."""
        [lines] = [block for block in self.blocks
                   if len(block) == 4 and block[0].endswith("/DOOR.SYS")]
        lines = [installed(drop_file, self.machine)] + lines[1:]
        (self.store / "NODE1.CFG").write_text("".join(line + "\n" for line in lines))
        return Path(lines[0])

    def caller_on_a_pty(self, caller):
        """The node's pty of 24 rows, the door's standard input and output; the
        caller reads and types at its other end."""
        return self.run.caller_pty(caller, rows=24)

    def caller_hangs_up(self):
        self.run.hang_up_caller()
        return self.run.wait_exit(timeout=5)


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

    def start(self, caller):
        cwd = installed(self.settings["Start-up Directory"], self.machine)
        if self.io == "standard":
            self.drop_file.write_bytes(synchronet_door_sys(
                self.NODE_DIRECTORY, self.settings["BBS Drop File Type"]))
            slave = self.caller_on_a_pty(caller)
            self.run.launch(command=self.argv({}), cwd=cwd, head_less=False, stdin=slave,
                            stdout=slave, terminal=0, clock=CALL_CLOCK)
            self.run.let_go(slave, caller)
            return
        handle = self.run.caller_socket(caller)
        self.drop_file.write_bytes(synchronet_door32_sys(handle))
        self.run.launch(command=self.argv({"H": str(handle)}), cwd=cwd, head_less=False,
                        pass_fds=(handle,), clock=CALL_CLOCK)
        self.run.let_go(handle, caller)

    def hang_up(self):
        if self.io != "standard":
            return self.caller_hangs_up()
        # Synchronet stops relaying the door's output and signals it.
        self.run.signal(signal.SIGHUP)
        self.run.wait_until(self.run.ended, "the door's end before Synchronet sends SIGTERM, "
                            "5 s after the SIGHUP", timeout=5)
        return self.run.wait_exit()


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

    def start(self, caller):
        self.drop_file.write_bytes(mystic_door_sys())
        folder = installed(self.TEMPORARY_FOLDER, self.machine)
        line = installed(percent_codes(self.data, {"3": "1", "N": "1", "P": folder}), self.machine)
        slave = self.caller_on_a_pty(caller)
        self.run.launch(command=["/bin/sh", "-c", line], cwd=self.machine / "mystic",
                        head_less=False, stdin=slave, stdout=slave, stderr=slave, terminal=0,
                        clock=CALL_CLOCK)
        self.run.let_go(slave, caller)

    def hang_up(self):
        return self.caller_hangs_up()


CALL_CLOCK = "09:00:00*60"  # a minute a second: the minutes the door writes back go down
README_NODES = {"Synchronet": SynchronetNode, "Mystic": MysticNode}


@pytest.fixture
def node(request, tmp_path):
    bbs, *how = request.param
    made = README_NODES[bbs](tmp_path / "machine", *how)
    yield made
    made.run.stop()


def assert_drop_file_back(node, before):
    """DOOR32.SYS as the BBS wrote it; DOOR.SYS with the minutes left written
    back and every other line, and its line ends, as the BBS wrote them."""
    after = node.drop_file.read_bytes()
    if node.drop_file.name == "DOOR32.SYS":
        assert after == before
        return
    lines, old = after.split(b"\n"), before.split(b"\n")
    assert len(lines) == len(old) == 53 and lines[-1] == b"" and b"\r" not in after, after
    assert lines[:17] + lines[19:] == old[:17] + old[19:]
    minutes = int(lines[18])
    assert minutes < int(old[18]) and int(lines[17]) == 60 * minutes, lines[17:19]


CALLS = [pytest.param(("Synchronet", "standard"), id="Synchronet standard I/O"),
         pytest.param(("Synchronet", "standard", "GAP (original) DOOR.SYS (31 lines)"),
                      id="Synchronet standard I/O, 31-line DOOR.SYS"),
         pytest.param(("Synchronet", "socket"), id="Synchronet socket"),
         pytest.param(("Mystic", "standard"), id="Mystic")]


@pytest.mark.parametrize("ending", ["quits", "hangs up"])
@pytest.mark.parametrize("node", CALLS, indirect=True)
def test_readme_bbs_section_runs_the_door_for_a_call(node, ending):
    run = node.run
    node.start(XtermScreen("caller", "cp437"))
    before = node.drop_file.read_bytes()
    # An xterm caller: the clear homes no cursor, so the greeting is on row 2.
    run.wait_for("Good Morning, Martin Keele", row=2)
    run.wait_for(MENU_TITLE, row=6)
    run.pause(1.5)  # a minute and a half on the door's clock
    if ending == "quits":
        use_help_and_quit(run)
        assert run.wait_exit() == 0
    else:
        assert node.hang_up() == 0
    assert_drop_file_back(node, before)
    assert logged_texts(node.store) == ([] if ending == "quits" else [HANG_UP_LOGGED])
    assert (node.store / "DOOR.SYS").read_bytes() == (DATA / "DOOR.SYS").read_bytes()


@pytest.mark.parametrize("node", [pytest.param(("Synchronet", "socket"), id="Synchronet socket")],
                         indirect=True)
def test_readme_synchronet_socket_sends_no_telnet_to_synchronet(node):
    run = node.run
    node.start(XtermScreen("caller", "cp437"))
    run.wait_for("Good Morning, Martin Keele", row=2)
    run.wait_for("Martin Keele, You Have 45 Minutes To Enjoy Quintaro", row=3)
    use_help_and_quit(run)
    assert run.wait_exit() == 0
    # Synchronet relays every byte to the caller: no IAC may be among them.
    assert bytes([IAC]) not in run.caller.raw, run.caller.raw[:40]
    assert run.stderr() == ""


SYNCHRONET_CALLS = [pytest.param(("Synchronet", "standard"), id="Synchronet standard I/O"),
                    pytest.param(("Synchronet", "socket"), id="Synchronet socket")]


@pytest.mark.parametrize("node", SYNCHRONET_CALLS + [pytest.param(("Mystic", "auto"), id="Mystic")],
                         indirect=True)
def test_readme_auto_shows_a_utf8_caller_the_art(node):
    run = node.run
    node.start(XtermScreen("caller", "utf-8", answers=True))
    run.wait_for("\u2591\u2591\u2588\u2591\u2591\u2591\u2588\u2591\u2588\u2580\u2580\u2580")
    run.wait_for(MENU_TITLE, row=6)
    run.wait_for(MENU_PROMPT)
    run.types(b"7")
    run.wait_for(GOODBYE)
    assert run.wait_exit() == 0
    run.caller.raw.decode("utf-8")  # every byte the caller got is UTF-8


@pytest.mark.parametrize("node", SYNCHRONET_CALLS, indirect=True)
def test_readme_synchronet_lines_store_a_utf8_callers_letters_in_cp437(node):
    # Translation off and auto: the door learns the caller draws UTF-8, and
    # takes the two bytes of a typed "é" as the one CP437 letter.
    run = node.run
    node.start(XtermScreen("caller", "utf-8", answers=True))
    assert_cafe_stored_as_cp437(run, node.store, b"caf\xc3\xa9")


@pytest.mark.parametrize("node", SYNCHRONET_CALLS[:1], indirect=True)
def test_readme_printer_setting_prints_into_the_stores_folder(node):
    # A BBS machine without a spooler: the print lands in PRINTER.TXT.
    tagged = b"".join(line + b"\r\n" for line in [b"Tagged entry", b"Price .... $89.00"])
    run = node.run
    node.start(XtermScreen("caller", "cp437"))
    run.wait_for(MENU_TITLE, row=6)
    # Written once the run is up: a tag file left from before the run is removed
    # at its start, so this stands for the entries tagged in this run.
    (node.store / "Quintar1.TXT").write_bytes(tagged)
    run.wait_for(MENU_PROMPT)
    run.types(b"5")
    run.wait_for("Quintaro Printer Selection Menu", row=5)
    run.wait_for(MENU_PROMPT)  # the printer menu's, the same words
    mark = len(run.caller.raw)
    run.types(b"1")
    run.wait_for("Preparing To Print Quintar1.Txt Now!", row=10)
    # The printer menu again (over the old one's place), its prompt drawn last.
    run.wait_until(lambda: after_mark(run.caller.raw, mark, b"Quintaro Printer Selection Menu",
                                      MENU_PROMPT.encode()), "the printer menu again")
    assert b"Printer Not Found" not in run.caller.raw[mark:]
    assert (node.store / "PRINTER.TXT").read_bytes() == tagged
    run.types(b"3")
    run.wait_for(MENU_TITLE, row=6)
    run.wait_for(MENU_PROMPT)
    run.types(b"7")
    assert run.wait_exit() == 0
