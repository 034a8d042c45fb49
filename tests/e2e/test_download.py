"""A caller takes his tagged entries home: the door run with DOOR_DOWNLOAD=sz
(lrzsz's), the caller tags an entry by keyword search, opens the printer menu
and chooses 4, and lrzsz's rz receives on the far end of each kind of line: a
pty, a listen: socket through the system's telnet client, and standard I/O on
pipes. The file received is the node's tag file byte for byte, the menu comes
back, the tag file is unchanged. Then the faults: the caller cancelling, a
caller who never answers, a hang-up mid-transfer, a transfer program that is
not there, no tag file, and the setting off."""

import os
import select
import shutil
import socket
import subprocess
import threading

import pytest

from conftest import (AFTER_TAG, CLOCK, HEADER, MENU_PROMPT, MENU_TITLE, MODEM_ENTRY, PRINTER_TITLE,
                      assert_drop_file_back, crlf, drop_file_lines, logged_texts, name_com1,
                      tag_modem)
from harness import (Door, PipeDoor, Utf8Terminal, XtermScreen, free_port, spawn_telnet,
                     wait_until)

ITEM_3 = "<3>............. Quit This Menu And Return To The Main Menu   <"
ITEM_4 = "<4>...... Download Your Tagged Information To Your Computer   <"
SENDING = "Sending Quintar1.Txt By ZMODEM Now!  Start Your Download!"
SENT = "Your Tagged Information Was Sent!"
NOT_COMPLETED = "The Download Was Not Completed!"
NOT_STARTED = "The Download Could Not Be Started!"
NOT_FOUND = "The File To Download Was Not Found!  Did You Tag Some Information?"
ZRQINIT = b"**\x18B00"  # the start of sz's first header, its request to the receiver
CANCEL = b"\x18" * 5


@pytest.fixture(autouse=True)
def lrzsz():
    for program in ("sz", "rz"):
        if shutil.which(program) is None:
            pytest.fail("%s is not installed (./test installs lrzsz)" % program)


def processes():
    """Every process now: pid -> (name, parent's pid, process group)."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                text = stat.read()
        except OSError:
            continue
        name = text[text.index("(") + 1:text.rindex(")")]
        fields = text.rsplit(")", 1)[1].split()  # state, ppid, pgrp, ...
        found[int(entry)] = (name, int(fields[1]), int(fields[2]))
    return found


def door_environment_for(door, env=None):
    """The settings of each run here: sz as the transfer program, the copies it
    sends in a folder of the test's own (to see them gone)."""
    tmp = door.workdir.parent / "tmp"
    tmp.mkdir(exist_ok=True)
    settings = {"DOOR_DOWNLOAD": "sz", "TMPDIR": str(tmp)}
    settings.update(env or {})
    return settings


# Every byte value, 0xFF (telnet's IAC) and ZMODEM's own control bytes among
# them, and CR and LF alone and together: what a binary line must carry as it is.
EVERY_BYTE = bytes(range(256)) * 8 + b"\r\n\n\r\xff\xff\x18\x18\x18\x18\x18\r"


def to_printer_menu(door, tag=True, contents=None):
    """From the main menu: an entry tagged (unless not, or contents given: the
    node's tag file written with them, the run's start having removed any
    other), then the printer menu."""
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
    door.wait_for(MENU_PROMPT, screen=door.caller)
    if contents is not None:
        (door.workdir / "Quintar1.TXT").write_bytes(contents)
    elif tag:
        tag_modem(door)
        door.wait_for(AFTER_TAG, screen=door.caller, row=10)
        door.types(b"q")
        door.wait_for(MENU_TITLE, screen=door.caller, row=6)
        door.wait_for(MENU_PROMPT, screen=door.caller)
    door.types(b"5")
    door.wait_for(PRINTER_TITLE, screen=door.caller, row=5)
    door.wait_for("Use + and - to move", screen=door.caller)


def menu_count(door):
    return door.caller.raw.count(PRINTER_TITLE.encode())


def choose_download(door):
    """4 at the printer menu until the sending screen; gives the mark of the
    caller's bytes before the 4."""
    mark = len(door.caller.raw)
    door.types(b"4")
    door.wait_for(SENDING, screen=door.caller, row=10)
    return mark


def receive(door, stdin, stdout, downloads, others=()):
    """lrzsz's rz on the caller's end until it ends, the test reading only the
    other lines meanwhile (others: the console's and any the caller's side holds
    besides); rz's exit code and what it said."""
    downloads.mkdir()
    rz = subprocess.Popen(["rz", "-b"], cwd=downloads, stdin=stdin, stdout=stdout,
                          stderr=subprocess.PIPE)
    wait_until(lambda: rz.poll() is not None, "rz's end",
               [s for s in (door.console, *others) if s is not None and s.fd is not None],
               door.shown, timeout=60)
    return rz.returncode, rz.stderr.read().decode("ascii", "replace")


def assert_received_and_menu_back(door, downloads, mark, console_mark, code, said,
                                  contents=None):
    tag_file = door.workdir / "Quintar1.TXT"
    assert code == 0, said
    assert sorted(os.listdir(downloads)) == ["Quintar1.TXT"], said
    assert (downloads / "Quintar1.TXT").read_bytes() == tag_file.read_bytes()
    assert tag_file.read_bytes() == (contents or crlf(HEADER + MODEM_ENTRY))
    # The door shows the end of the transfer at once; rz may still be reading
    # its last bytes then, and take them with the protocol's end: the console
    # (read throughout, where there is one) shows that screen, the caller the
    # menu after it.
    if console_mark is not None:
        door.wait_until(lambda: SENT.encode() in door.console.raw[console_mark:],
                        "the sent screen on the console")
    door.wait_until(lambda: door.caller.raw.count(PRINTER_TITLE.encode(), mark) == 1,
                    "the printer menu after the download")
    door.wait_for(ITEM_4, screen=door.caller, row=11)
    door.wait_for("Use + and - to move", screen=door.caller)
    assert os.listdir(door.workdir.parent / "tmp") == []
    assert downloads_logged(door) == []


def downloads_through(door, stdin, stdout, downloads, contents):
    """The whole walk on a line whose caller's end is stdin/stdout: to the
    printer menu, 4, rz receiving, the file and the menu checked, the quit."""
    to_printer_menu(door, contents=contents)
    mark = choose_download(door)
    code, said = receive(door, stdin, stdout, downloads)
    assert_received_and_menu_back(door, downloads, mark, None, code, said, contents)
    quit_from_printer_menu(door)


def downloads_logged(door):
    """The door log's lines of the store's download (the transfer program's own
    error output may be logged beside them)."""
    return [text for text in logged_texts(door.workdir) if text.startswith("Download ")]


def quit_from_printer_menu(door):
    door.types(b"3")
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
    door.wait_for(MENU_PROMPT, screen=door.caller)
    door.types(b"7")
    assert door.wait_exit() == 0


def start_on_pty(door, env=None, options=""):
    """The caller on a pty named in DOOR_COM1 (options after its path), the
    sysop's console beside it."""
    name_com1(door.workdir)
    line = door.add_caller_line() + options
    if "utf8" in options:
        fd = door.caller.fd
        door.caller = Utf8Terminal("caller")
        door.caller.fd = fd
    door.start(clock=CLOCK, env=door_environment_for(door, dict(env or {}, DOOR_COM1=line)))


CONTENTS = [pytest.param(None, id="tagged"), pytest.param(EVERY_BYTE, id="every byte")]


# A UTF-8 line converts the door's CP437 and the caller's keys, except for the
# transfer.
@pytest.mark.parametrize("contents, options", [
    pytest.param(None, "", id="tagged"), pytest.param(EVERY_BYTE, "", id="every byte"),
    pytest.param(EVERY_BYTE, ",utf8", id="every byte, utf8 line")])
def test_pty_caller_receives_the_tag_file_with_rz(door, tmp_path, contents, options):
    start_on_pty(door, options=options)
    to_printer_menu(door, contents=contents)
    door.wait_for(ITEM_4, screen=door.caller, row=11)
    door.wait_for(ITEM_4, row=11)
    mark = choose_download(door)
    console_mark = len(door.console.raw)
    code, said = receive(door, door.caller.fd, door.caller.fd, tmp_path / "downloads")
    assert_received_and_menu_back(door, tmp_path / "downloads", mark, console_mark, code, said,
                                  contents)
    quit_from_printer_menu(door)


@pytest.mark.parametrize("contents", CONTENTS)
def test_telnet_caller_receives_the_tag_file_with_rz(store_dir, tmp_path, contents):
    door = Door(store_dir, watched="caller")
    try:
        name_com1(door.workdir)
        port = free_port()
        door.launch(clock=CLOCK, env=door_environment_for(
            door, {"DOOR_COM1": "listen:127.0.0.1:%d" % port}))
        client = spawn_telnet(door, port, XtermScreen("caller", "cp437"), options=("-8", "-E"))
        try:
            downloads_through(door, door.caller.fd, door.caller.fd, tmp_path / "downloads",
                              contents)
        finally:
            door.caller.fd = None  # the client's, closed with it
            client.close(force=True)
    finally:
        door.stop()


@pytest.mark.parametrize("contents", CONTENTS)
def test_stdio_caller_receives_the_tag_file_with_rz(store_dir, tmp_path, contents):
    door = PipeDoor(store_dir, watched="caller")
    try:
        name_com1(door.workdir)
        door.start_on_pipes(door_environment_for(door), CLOCK)
        downloads_through(door, door.caller_out, door.caller_in, tmp_path / "downloads",
                          contents)
    finally:
        door.stop()


def relay(first, second):
    """Copies bytes each way between two sockets, in a thread, until either
    closes; then closes both."""
    def copy():
        try:
            while True:
                for source in select.select([first, second], [], [])[0]:
                    data = source.recv(65536)
                    if not data:
                        return
                    (second if source is first else first).sendall(data)
        except OSError:
            pass
        finally:
            first.close()
            second.close()
    threading.Thread(target=copy, daemon=True).start()


def door_connection(run, line_options):
    """The door started on DOOR_COM1=connect: to a port of the test's; the
    connection it makes, accepted."""
    with socket.socket() as listening:
        listening.bind(("127.0.0.1", 0))
        listening.listen(1)
        run.launch(clock=CLOCK, env=door_environment_for(run, {
            "DOOR_COM1": "connect:127.0.0.1:%d%s" % (listening.getsockname()[1], line_options)}))
        run.wait_until(lambda: select.select([listening], [], [], 0)[0], "the door's connection")
        return listening.accept()[0]


# The door connects out to the BBS's port. Raw (as it comes), rz reads and
# writes the accepted socket itself; with telnet, the system's telnet client
# is the caller, joined to the door's connection by a relay in between.
@pytest.mark.parametrize("contents", CONTENTS)
@pytest.mark.parametrize("line_options", ["", ",telnet"], ids=["raw", "telnet"])
def test_connect_line_caller_receives_the_tag_file_with_rz(bbs, tmp_path, contents,
                                                           line_options):
    name_com1(bbs.workdir)
    door_side = door_connection(bbs, line_options)
    client = None
    if line_options:
        with socket.socket() as front:
            front.bind(("127.0.0.1", 0))
            front.listen(1)
            client = spawn_telnet(bbs, front.getsockname()[1], XtermScreen("caller", "cp437"),
                                  options=("-8", "-E"))
            relay(door_side, front.accept()[0])
    else:
        bbs.caller = XtermScreen("caller", "cp437")
        bbs.caller.fd = door_side.detach()
    try:
        downloads_through(bbs, bbs.caller.fd, bbs.caller.fd, tmp_path / "downloads", contents)
    finally:
        if client is not None:
            bbs.caller.fd = None  # the client's, closed with it
            client.close(force=True)


# README's command lines as printed, with their download setting: rz on the
# node's pty (Synchronet's standard I/O, Mystic) or on the far end of
# Synchronet's socket, which keeps the caller's telnet and so is raw.
@pytest.mark.parametrize("node", [
    pytest.param(("Synchronet", "standard"), id="Synchronet standard I/O"),
    pytest.param(("Synchronet", "socket"), id="Synchronet socket"),
    pytest.param(("Mystic", "standard"), id="Mystic")], indirect=True)
def test_readme_bbs_caller_receives_the_tag_file_with_rz(node, tmp_path, monkeypatch):
    tmp = node.workdir.parent / "tmp"  # the BBS's TMPDIR, to see the copy gone
    tmp.mkdir()
    monkeypatch.setenv("TMPDIR", str(tmp))
    # The day of the tag file's head, a minute a second.
    node.start_call(XtermScreen("caller", "cp437"), clock="2026-03-14T09:00:00*60")
    before = node.drop_file.read_bytes()
    to_printer_menu(node)
    node.wait_for(ITEM_4, row=11)
    mark = choose_download(node)
    code, said = receive(node, node.caller.fd, node.caller.fd, tmp_path / "downloads")
    assert_received_and_menu_back(node, tmp_path / "downloads", mark, None, code, said)
    node.pause(1.5)  # a minute and a half on the door's clock: the minutes written back go down
    quit_from_printer_menu(node)
    assert_drop_file_back(node, before)


def wait_for_transfer_start(door, mark):
    door.wait_until(lambda: ZRQINIT in door.caller.raw[mark:], "sz's request to the receiver")


def test_caller_cancelling_comes_back_to_the_menu(door):
    start_on_pty(door)
    to_printer_menu(door)
    mark = choose_download(door)
    wait_for_transfer_start(door, mark)
    door.types(CANCEL)
    door.wait_for(NOT_COMPLETED, screen=door.caller, row=10)
    door.wait_for(NOT_COMPLETED, row=10)
    door.wait_until(lambda: door.caller.raw.count(PRINTER_TITLE.encode(), mark) == 1,
                    "the printer menu after the cancel")
    door.wait_for("Use + and - to move", screen=door.caller)
    logged = downloads_logged(door)
    assert len(logged) == 1 and logged[0].startswith("Download not completed: "), logged
    assert (door.workdir / "Quintar1.TXT").read_bytes() == crlf(HEADER + MODEM_ENTRY)
    assert os.listdir(door.workdir.parent / "tmp") == []
    quit_from_printer_menu(door)  # the door still answers


# The caller's terminal shows sz's start and nothing on his side answers: sz
# gives up after its own time-out (about 30 s; its -t does not shorten the
# first wait), and the menu comes back.
def test_caller_who_never_answers_comes_back_to_the_menu_after_the_time_out(door):
    start_on_pty(door)
    to_printer_menu(door)
    mark = choose_download(door)
    wait_for_transfer_start(door, mark)
    door.wait_for(NOT_COMPLETED, screen=door.caller, row=10, timeout=90)
    door.wait_for(NOT_COMPLETED, row=10)
    door.wait_until(lambda: door.caller.raw.count(PRINTER_TITLE.encode(), mark) == 1,
                    "the printer menu after the time-out")
    door.wait_for("Use + and - to move", screen=door.caller)
    logged = downloads_logged(door)
    assert len(logged) == 1, logged
    assert logged[0].startswith("Download not completed: sz ended with status 128"), logged
    assert (door.workdir / "Quintar1.TXT").read_bytes() == crlf(HEADER + MODEM_ENTRY)
    assert os.listdir(door.workdir.parent / "tmp") == []
    quit_from_printer_menu(door)  # the door still answers


def test_hang_up_mid_transfer_ends_the_run_through_the_exit(store_dir, tmp_path):
    door = Door(store_dir, watched="caller")
    try:
        name_com1(door.workdir)
        original = (door.workdir / "DOOR.SYS").read_bytes()
        theirs = door.caller_socket(XtermScreen("caller", "cp437"))
        door.launch(clock=CLOCK, env=door_environment_for(door, {"DOOR_COM1": "fd:%d" % theirs}),
                    pass_fds=(theirs,))
        door.let_go(theirs, door.caller)
        to_printer_menu(door)
        mark = choose_download(door)
        wait_for_transfer_start(door, mark)
        children = {pid: (name, group) for pid, (name, parent, group) in processes().items()
                    if parent == door.process.pid}
        assert [name for name, _ in children.values()] == ["sz"], children
        door.hang_up_caller()
        assert door.wait_exit() == 0
        # The sz, and anything of its process group, gone (none reparented).
        left = {pid: (name, group) for pid, (name, parent, group) in processes().items()
                if pid in children or group in [g for _, g in children.values()]}
        assert left == {}, left
        assert (door.workdir / "DOOR.SYS").read_bytes() != original
        assert len(drop_file_lines(door.workdir)) == 30
        assert os.listdir(door.workdir.parent / "tmp") == []
        assert (door.workdir / "Quintar1.TXT").read_bytes() == crlf(HEADER + MODEM_ENTRY)
    finally:
        door.stop()


def test_missing_transfer_program_says_so_and_logs_why(door):
    start_on_pty(door, env={"DOOR_DOWNLOAD": "no-such-sz-here -b"})
    to_printer_menu(door)
    door.types(b"4")
    door.wait_for(NOT_STARTED, screen=door.caller, row=10)
    door.wait_for(NOT_STARTED, row=10)
    door.wait_for("no-such-sz-here", row=11)  # the reason, the sysop's alone
    assert b"no-such-sz-here" not in door.caller.raw
    door.wait_for(PRINTER_TITLE, screen=door.caller, row=5)
    door.wait_for("Use + and - to move", screen=door.caller)
    logged = downloads_logged(door)
    assert len(logged) == 1, logged
    assert logged[0].startswith("Download not started: no-such-sz-here"), logged
    assert os.listdir(door.workdir.parent / "tmp") == []
    quit_from_printer_menu(door)


def test_no_tag_file_rings_and_sends_nothing(door):
    start_on_pty(door)
    to_printer_menu(door, tag=False)
    mark = len(door.caller.raw)
    door.types(b"4")
    door.wait_for(NOT_FOUND, screen=door.caller, row=10)
    door.wait_until(lambda: door.caller.raw.count(PRINTER_TITLE.encode(), mark) == 1,
                    "the printer menu after not found")
    assert NOT_FOUND.encode() + b"\r\n\a" in door.caller.raw[mark:]
    assert ZRQINIT not in door.caller.raw
    quit_from_printer_menu(door)


@pytest.mark.parametrize("download", [None, "sz\x07"], ids=["not set", "a control byte"])
def test_without_a_usable_setting_the_menu_has_three_items(door, download):
    start_on_pty(door, env={"DOOR_DOWNLOAD": download})
    to_printer_menu(door)
    door.wait_for(ITEM_3, screen=door.caller, row=10)
    assert door.caller.find("<4>") is None, door.caller.dump()
    assert ITEM_4.encode() not in door.caller.raw
    logged = logged_texts(door.workdir)
    if download is None:
        assert logged == []
    else:
        assert len(logged) == 1 and logged[0].endswith("; no download is offered"), logged
    quit_from_printer_menu(door)
