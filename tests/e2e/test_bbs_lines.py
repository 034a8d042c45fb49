"""The door as today's BBSs launch it, with callers on today's terminals: README's
sections for Synchronet (standard I/O on a pty that the BBS hangs up with
SIGHUP, or the caller's telnet socket named by DOOR32.SYS) and Mystic (a pty
that closes at a hang-up) followed as printed, and the listener with a telnet
client that negotiates window size and terminal type at connect. The caller's
terminal is an xterm-like emulator (a clear does not home the cursor there);
the telnet client answers the door's negotiation and keeps commands off its
screen, as a real client does."""

import os
import signal
import socket

import pytest

from conftest import (BANNER, GOODBYE, ITEM_1, MENU_PROMPT, MENU_TITLE,
                      assert_cafe_stored_as_cp437, assert_drop_file_back, drop_file_lines,
                      logged_texts, name_com1, use_help_and_quit, write_door32)
from harness import (DATA, ECHO, IAC, SGA, WAIT, WILL, Screen, TelnetScreen, XtermScreen, bar_on,
                     free_port, spawn_telnet)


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
    client = spawn_telnet(bbs, port, XtermScreen("caller", "cp437"))
    try:
        bbs.wait_for(MENU_TITLE)
        bbs.wait_for(MENU_PROMPT)
        bbs.types(b"7")
        bbs.wait_for(GOODBYE)
        assert bbs.wait_exit() == 0
    finally:
        bbs.caller.fd = None  # the client's, closed with it
        client.close(force=True)


OFFER = bytes([IAC, WILL, ECHO, IAC, WILL, SGA])


def read_offer(run, connection):
    """The connection becomes the run's caller line, and its first bytes are the
    door's telnet offer, as every connection's are: the door has accepted it
    and waits for it to speak."""
    run.caller = Screen("caller", "cp437")
    run.caller.fd = connection.fileno()
    run.wait_until(lambda: len(run.caller.raw) >= len(OFFER) or run.caller.closed,
                   "the door's telnet offer")
    assert run.caller.raw == OFFER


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
        read_offer(door, silent)
        # Ten seconds on the real clock, whatever DOOR_CLOCK says; the bound
        # only keeps a door that holds it for ever from holding the test.
        door.wait_for("sent nothing within 10 seconds: still waiting", timeout=10 + WAIT)
        door.wait_until(lambda: door.caller.closed, "the silent connection closed by the door")
        assert door.caller.raw == OFFER  # and nothing sent after the offer
    finally:
        door.caller = None
        silent.close()
    assert not door.ended()
    telnet = spawn_telnet(door, port, XtermScreen("caller", "utf-8", answers=True))
    try:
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
        read_offer(bbs, waiting)
        bbs.signal(signal.SIGTERM)
        assert bbs.wait_exit(timeout=5) == 1
    finally:
        bbs.caller.fd = None
        waiting.close()
    assert "no caller came to %d: the wait was interrupted" % port in bbs.stderr()


HANG_UP_LOGGED = "Carrier lost: the run ends"
CALLS = [pytest.param(("Synchronet", "standard"), id="Synchronet standard I/O"),
         pytest.param(("Synchronet", "standard", "GAP (original) DOOR.SYS (31 lines)"),
                      id="Synchronet standard I/O, 31-line DOOR.SYS"),
         pytest.param(("Synchronet", "socket"), id="Synchronet socket"),
         pytest.param(("Mystic", "standard"), id="Mystic")]


@pytest.mark.parametrize("ending", ["quits", "hangs up"])
@pytest.mark.parametrize("node", CALLS, indirect=True)
def test_readme_bbs_section_runs_the_door_for_a_call(node, ending):
    node.start_call(XtermScreen("caller", "cp437"))
    before = node.drop_file.read_bytes()
    # An xterm caller: the clear homes no cursor, so the greeting is on row 2.
    node.wait_for("Good Morning, Martin Keele", row=2)
    node.wait_for(MENU_TITLE, row=6)
    node.pause(1.5)  # a minute and a half on the door's clock
    if ending == "quits":
        use_help_and_quit(node)
        assert node.wait_exit() == 0
    else:
        assert node.hang_up() == 0
    assert_drop_file_back(node, before)
    assert logged_texts(node.workdir) == ([] if ending == "quits" else [HANG_UP_LOGGED])
    assert (node.workdir / "DOOR.SYS").read_bytes() == (DATA / "DOOR.SYS").read_bytes()


@pytest.mark.parametrize("node", [pytest.param(("Synchronet", "socket"), id="Synchronet socket")],
                         indirect=True)
def test_readme_synchronet_socket_sends_no_telnet_to_synchronet(node):
    node.start_call(XtermScreen("caller", "cp437"))
    node.wait_for("Good Morning, Martin Keele", row=2)
    node.wait_for("Martin Keele, You Have 45 Minutes To Enjoy Quintaro", row=3)
    use_help_and_quit(node)
    assert node.wait_exit() == 0
    # Synchronet relays every byte to the caller: no IAC may be among them.
    assert bytes([IAC]) not in node.caller.raw, node.caller.raw[:40]
    assert node.stderr() == ""


SYNCHRONET_CALLS = [pytest.param(("Synchronet", "standard"), id="Synchronet standard I/O"),
                    pytest.param(("Synchronet", "socket"), id="Synchronet socket")]


@pytest.mark.parametrize("node", SYNCHRONET_CALLS + [pytest.param(("Mystic", "auto"), id="Mystic")],
                         indirect=True)
def test_readme_auto_shows_a_utf8_caller_the_art(node):
    node.start_call(XtermScreen("caller", "utf-8", answers=True))
    node.wait_for("\u2591\u2591\u2588\u2591\u2591\u2591\u2588\u2591\u2588\u2580\u2580\u2580")
    node.wait_for(MENU_TITLE, row=6)
    node.wait_for(MENU_PROMPT)
    node.types(b"7")
    node.wait_for(GOODBYE)
    assert node.wait_exit() == 0
    node.caller.raw.decode("utf-8")  # every byte the caller got is UTF-8


@pytest.mark.parametrize("node", SYNCHRONET_CALLS, indirect=True)
def test_readme_synchronet_lines_store_a_utf8_callers_letters_in_cp437(node):
    # Translation off and auto: the door learns the caller draws UTF-8, and
    # takes the two bytes of a typed "é" as the one CP437 letter.
    node.start_call(XtermScreen("caller", "utf-8", answers=True))
    assert_cafe_stored_as_cp437(node, node.workdir, b"caf\xc3\xa9")


@pytest.mark.parametrize("node", SYNCHRONET_CALLS[:1], indirect=True)
def test_readme_printer_setting_prints_into_the_stores_folder(node):
    # A BBS machine without a spooler: the print lands in PRINTER.TXT.
    tagged = b"".join(line + b"\r\n" for line in [b"Tagged entry", b"Price .... $89.00"])
    node.start_call(XtermScreen("caller", "cp437"))
    node.wait_for(MENU_TITLE, row=6)
    # Written once the run is up: a tag file left from before the run is removed
    # at its start, so this stands for the entries tagged in this node.
    (node.workdir / "Quintar1.TXT").write_bytes(tagged)
    node.wait_for(MENU_PROMPT)
    node.types(b"5")
    node.wait_for("Quintaro Printer Selection Menu", row=5)
    node.wait_for(MENU_PROMPT)  # the printer menu's, the same words
    mark = len(node.caller.raw)
    node.types(b"1")
    node.wait_for("Preparing To Print Quintar1.Txt Now!", row=10)
    # The printer menu again (over the old one's place), its prompt drawn last.
    node.wait_until(lambda: after_mark(node.caller.raw, mark, b"Quintaro Printer Selection Menu",
                                      MENU_PROMPT.encode()), "the printer menu again")
    assert b"Printer Not Found" not in node.caller.raw[mark:]
    assert (node.workdir / "PRINTER.TXT").read_bytes() == tagged
    node.types(b"3")
    node.wait_for(MENU_TITLE, row=6)
    node.wait_for(MENU_PROMPT)
    node.types(b"7")
    assert node.wait_exit() == 0
