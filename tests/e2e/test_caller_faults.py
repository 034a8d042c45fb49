"""What goes wrong on a caller's line: a line that cannot be opened, a caller
flooding input, a caller whose terminal stops reading, and the BBS hanging up."""

import fcntl
import os
import signal
import struct
import termios
import threading

import pytest

from conftest import DOOR_LOG, GOODBYE, MENU_TITLE, drop_file_lines, logged_texts, name_com1
from harness import run_to_end


def snapshot(directory):
    return {p.name: p.read_bytes() for p in sorted(directory.iterdir())}


def not_a_terminal(directory):
    path = directory.parent / "plain-file"
    path.write_bytes(b"")
    return str(path)


# DOOR_COM1 (None: unset; a callable: made from the store's directory), the speed
# in DOOR.SYS, the status shown and what the reason line must name.
BAD_LINES = [
    pytest.param(None, "38400", "-1", "DOOR_COM1 is not set", id="no line setting"),
    pytest.param(lambda d: str(d.parent / "no-such-port"), "38400", "-1",
                 "No such file or directory", id="missing path"),
    pytest.param(not_a_terminal, "38400", "-1", "not a serial device or terminal",
                 id="plain file"),
    pytest.param(lambda d: "fd:987", "38400", "-1", "fd:987", id="descriptor not open"),
    pytest.param(lambda d: "fd:3x", "38400", "-1", "not a descriptor number",
                 id="descriptor not a number"),
    pytest.param(lambda d: "stdio", "14400", "-2", None, id="speed the driver lacks"),
]


@pytest.mark.parametrize("setting, speed, status, reason", BAD_LINES)
def test_line_that_cannot_be_opened_ends_at_once_and_writes_only_the_log(
        store_dir, setting, speed, status, reason):
    name_com1(store_dir, speed=speed)
    before = snapshot(store_dir)
    env = {} if setting is None else {"DOOR_COM1": setting(store_dir)}
    result = run_to_end(store_dir, env=env, clock="09:00:00")
    lines = result.stderr.decode("cp437").splitlines()
    error = "Error %s  opening comm port" % status
    assert error in lines, lines
    if reason is not None:
        following = lines[lines.index(error) + 1:]
        assert following and reason in following[0], lines
    assert result.returncode != 0
    assert result.stdout == b""
    # The status and the reason on one line of the door log.
    [logged] = logged_texts(store_dir)
    assert logged.startswith(error) and (reason is None or reason in logged), logged
    (store_dir / DOOR_LOG).unlink()
    assert snapshot(store_dir) == before


def write_flood(fd, data, outcome):
    """Writes data to fd as fast as the line takes it; notes how far it got."""
    sent = 0
    try:
        while sent < len(data):
            sent += os.write(fd, data[sent:sent + 65536])
    except OSError as error:
        outcome["error"] = error
    outcome["sent"] = sent


@pytest.mark.parametrize("kind", ["pty", "socket"])
def test_flooding_caller_can_still_quit(handed_over, kind):
    run = handed_over
    name_com1(run.workdir)
    run.caller_pty() if kind == "pty" else run.caller_socket()
    run.start_handed_over("stdio")
    run.wait_for("Good Morning, Martin Keele", screen=run.caller, row=2)
    flood = b"x" * 200_000
    outcome = {}
    writer = threading.Thread(target=write_flood, args=(run.caller.fd, flood, outcome),
                              daemon=True)
    writer.start()
    # The door's output is taken in meanwhile, so it never waits on the caller.
    run.wait_until(lambda: not writer.is_alive(), "the flood taken in", timeout=20)
    assert outcome == {"sent": len(flood)}
    assert not run.ended()
    run.wait_for(MENU_TITLE, screen=run.caller, row=6)

    def quit_tried():
        if run.caller.find(GOODBYE):
            return True
        run.types(b"7")
        run.pause(0.5)  # the interval between tries; the wait is on the good-bye
        return False
    run.wait_until(quit_tried, "the good-bye after 7")
    assert run.wait_exit() == 0
    assert len(drop_file_lines(run.workdir)) == 30


def hang_up_as_a_bbs(run, read=True):
    """SIGHUP, as a BBS hangs up: the door must end within the five seconds
    after which the BBS sends SIGTERM. read=False: the caller reads nothing."""
    run.signal(signal.SIGHUP)
    run.wait_until(run.ended, "the door's end within the 5 s after the hang-up", timeout=5,
                   read=read)


def drop_file_changed(run, original):
    return (run.workdir / "DOOR.SYS").read_bytes() != original


@pytest.mark.parametrize("setting, kind", [
    pytest.param("stdio", "pty", id="stdio pty"),
    pytest.param("fd", "socket", id="inherited socket"),
])
def test_bbs_hang_up_ends_the_run_before_the_termination_signal(handed_over, setting, kind):
    run = handed_over
    name_com1(run.workdir)
    original = (run.workdir / "DOOR.SYS").read_bytes()
    run.caller_pty() if kind == "pty" else run.caller_socket()
    run.start_handed_over(setting)
    run.wait_for(MENU_TITLE, screen=run.caller, row=6)
    run.wait_for("Use + and - to move", screen=run.caller)
    # The BBS's five seconds are the bound: a door that needed the SIGTERM would
    # also log a termination below, not the lost carrier.
    hang_up_as_a_bbs(run)
    assert drop_file_changed(run, original)
    assert run.wait_exit() == 0
    lines = drop_file_lines(run.workdir)
    assert lines[1] == "38400"  # kept as the BBS wrote it
    assert 990 <= int(lines[18]) <= 999
    assert logged_texts(run.workdir) == ["Carrier lost: the run ends"]


def unread_bytes(fd):
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]


@pytest.mark.pace  # the output stalls only when the door outruns the line
def test_bbs_hang_up_ends_a_run_whose_caller_stopped_reading(handed_over):
    # A caller whose link stalled: the door's sends wait for room on the line
    # when the BBS hangs up.
    run = handed_over
    name_com1(run.workdir)
    original = (run.workdir / "DOOR.SYS").read_bytes()
    run.caller_socket()
    run.start_handed_over("fd")
    run.wait_for(MENU_TITLE, screen=run.caller, row=6)
    run.wait_for("Use + and - to move", screen=run.caller)
    # Each "+" redraws two menu rows; nothing of it is read from now on.
    run.types(b"+" * 20_000)
    # Stalled: the bytes waiting for the caller stay as they are over a look
    # 0.3 s after the last.
    looks = [unread_bytes(run.caller.fd)]

    def stalled():
        run.pause(0.3, read=False)  # the next look, the line left unread
        looks.append(unread_bytes(run.caller.fd))
        return looks[-1] == looks[-2] > 10_000
    run.wait_until(stalled, "the door's output stalled", read=False)
    assert not run.ended()
    hang_up_as_a_bbs(run, read=False)
    assert drop_file_changed(run, original)
    assert run.wait_exit() == 0
    assert len(drop_file_lines(run.workdir)) == 30
