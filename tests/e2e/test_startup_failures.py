"""Start-up failures of a head-less door: the message on standard error and in
the door log, a failing exit code, and nothing else written; with a caller on
the line, the message on the caller's screen and a wait before the end."""

import os
import socket
import subprocess
import time

import pytest

from conftest import DOOR_LOG, door_log
from harness import BINARY, WAIT, Screen, close_all, drain, pump


def snapshot(directory):
    return {p.name: p.read_bytes() for p in sorted(directory.iterdir())}


def name_no_kind(directory):
    """The configuration names a drop file whose name ends in no kind's: a short
    DOOR.SYS under another name."""
    config = (directory / "QUINTARO.CFG").read_bytes().split(b"\r\n", 1)
    (directory / "QUINTARO.CFG").write_bytes(b"NODE1.DAT\r\n" + config[1])
    (directory / "NODE1.DAT").write_bytes(b"COM0:\r\n38400\r\n8\r\n1\r\nN\r\nY\r\n")


@pytest.mark.parametrize("args, prepare, messages", [
    ([], None, ["No configuration file given!", "Example: DOOR DOORCONF.CFG"]),
    (["NOSUCH.CFG"], None, ["Configuration file ( NOSUCH.CFG ) not found!"]),
    (["QUINTARO.CFG"], lambda d: (d / "DOOR.SYS").unlink(), ["Could not find ( DOOR.SYS )!"]),
    (["QUINTARO.CFG"], lambda d: name_no_kind(d), [
        "Drop file ( NODE1.DAT ) is damaged: it has 26 bytes, 128 are needed",
        "It was read as PCBOARD.SYS, since its name ends in none of the kinds' names:",
        "PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, DORINFO1.DEF, DOOR32.SYS",
        "Rename it to one of them, or give its kind after the configuration file:",
        "PCB121, PCB122, DOORSYS, RBBS, WILDCAT, DOOR32"]),
], ids=["no argument", "no configuration file", "no drop file", "a name of no kind"])
def test_start_up_failure_is_reported_and_logged(store_dir, args, prepare, messages):
    if prepare:
        prepare(store_dir)
    before = snapshot(store_dir)
    env = dict(os.environ, DOOR_CONSOLE="none", DOOR_CLOCK="2026-03-14T09:00:00")
    result = subprocess.run([str(BINARY)] + args, cwd=store_dir, env=env,
                            stdin=subprocess.DEVNULL, capture_output=True, timeout=10)
    stderr = result.stderr.decode("cp437")
    for message in messages:
        assert message in stderr
    assert result.returncode != 0
    # One line in the door log, whatever the screen showed; nothing else written.
    [(date, clock, node, text)] = door_log(store_dir)
    assert (date, clock[:7], node) == ("2026-03-14", "09:00:0", 0)
    assert text == " ".join(messages)
    (store_dir / DOOR_LOG).unlink()
    assert snapshot(store_dir) == before


# With a caller already on the line (a BBS's pty as all three standard
# descriptors, or the connection to a BBS that listens for the door), the
# reason reaches the caller's screen, and the door waits for a key or five
# seconds on its clock before it ends, so the BBS's next screen does not wipe it.

NOT_FOUND = "Configuration file ( NODE1.CFG ) not found!"


def start_with_caller(store_dir, io, clock):
    """The door started on NODE1.CFG, which is missing, with the caller on a pty
    or behind a loopback port; the process and the caller's end."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("DOOR_")}
    env.update(DOOR_CONSOLE="none", DOOR_CLOCK=clock)
    if io == "pty":
        caller, line = os.openpty()
        env["DOOR_COM1"] = "stdio"
        process = subprocess.Popen([str(BINARY), "NODE1.CFG"], cwd=store_dir, env=env,
                                   stdin=line, stdout=line, stderr=line, start_new_session=True)
        os.close(line)
        return process, caller
    listening = socket.socket()
    listening.bind(("127.0.0.1", 0))
    listening.listen(1)
    listening.settimeout(WAIT)
    env["DOOR_COM1"] = "connect:127.0.0.1:%d" % listening.getsockname()[1]
    process = subprocess.Popen([str(BINARY), "NODE1.CFG"], cwd=store_dir, env=env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    connection, _ = listening.accept()
    listening.close()
    return process, connection.detach()


def read_until(caller, text, timeout=WAIT):
    screen = Screen("caller", "cp437")
    screen.fd = caller
    deadline = time.monotonic() + timeout
    while screen.find(text) is None:
        assert time.monotonic() < deadline, screen.dump()
        pump([screen], 0.05)
    return screen


def wait_end(process, screen):
    try:
        code = process.wait(timeout=WAIT)
    finally:
        if process.poll() is None:
            process.kill()
    drain([screen])
    return code


@pytest.mark.parametrize("io", ["pty", "socket"])
def test_start_up_failure_is_shown_to_the_caller_and_ends_after_the_wait(store_dir, io):
    process, caller = start_with_caller(store_dir, io, "09:00:00*10")
    try:
        screen = read_until(caller, NOT_FOUND)
        assert wait_end(process, screen) == 1
        # Once: standard error on the same pty gets no second copy.
        assert screen.raw == b"\r\n" + NOT_FOUND.encode() + b"\r\n"
        assert [text for _, _, _, text in door_log(store_dir)] == [NOT_FOUND]
    finally:
        close_all(caller)


@pytest.mark.parametrize("io", ["pty", "socket"])
def test_a_callers_key_ends_the_wait_for_a_start_up_failure(store_dir, io):
    # A clock at a tenth of real speed: the wait alone would outlast the test's.
    process, caller = start_with_caller(store_dir, io, "09:00:00*0.1")
    try:
        screen = read_until(caller, NOT_FOUND)
        assert process.poll() is None, "the door ended before the caller could read why"
        os.write(caller, b"x")
        assert wait_end(process, screen) == 1
    finally:
        close_all(caller)


def test_the_callers_hang_up_ends_the_wait_for_a_start_up_failure(store_dir):
    process, caller = start_with_caller(store_dir, "socket", "09:00:00*0.1")
    screen = read_until(caller, NOT_FOUND)
    close_all(caller)
    screen.closed = True
    assert wait_end(process, screen) == 1
