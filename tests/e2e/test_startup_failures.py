"""Start-up failures of a head-less door: the message on standard error and in
the door log, a failing exit code, and nothing else written; with a caller on
the line, the message on the caller's screen and a wait before the end."""

import subprocess

import pytest

from conftest import DOOR_LOG, door_log
from harness import BINARY, run_to_end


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
    result = run_to_end(store_dir, args, clock="2026-03-14T09:00:00")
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


def start_with_caller(door, io, clock):
    """The door started on NODE1.CFG, which is missing, with the caller on a pty
    (all three standard descriptors) or behind a loopback port."""
    command = [str(BINARY), "NODE1.CFG"]
    if io == "pty":
        line = door.caller_pty()
        door.launch(command, env={"DOOR_COM1": "stdio"}, clock=clock, stdin=line, stdout=line,
                    stderr=line)
        door.let_go(line, door.caller)
        return
    port = door.listen_for_door()
    door.launch(command, env={"DOOR_COM1": "connect:127.0.0.1:%d" % port}, clock=clock,
                stderr=subprocess.DEVNULL)
    door.take_door()


@pytest.mark.parametrize("io", ["pty", "socket"])
def test_start_up_failure_is_shown_to_the_caller_and_ends_after_the_wait(bbs, io):
    start_with_caller(bbs, io, "09:00:00*10")
    bbs.wait_for(NOT_FOUND)
    assert bbs.wait_exit() == 1
    # Once: standard error on the same pty gets no second copy.
    assert bbs.caller.raw == b"\r\n" + NOT_FOUND.encode() + b"\r\n"
    assert [text for _, _, _, text in door_log(bbs.workdir)] == [NOT_FOUND]


@pytest.mark.parametrize("io", ["pty", "socket"])
def test_a_callers_key_ends_the_wait_for_a_start_up_failure(bbs, io):
    # A clock at a tenth of real speed: the wait alone would outlast the test's.
    start_with_caller(bbs, io, "09:00:00*0.1")
    bbs.wait_for(NOT_FOUND)
    assert not bbs.ended(), "the door ended before the caller could read why"
    bbs.types(b"x")
    assert bbs.wait_exit() == 1


def test_the_callers_hang_up_ends_the_wait_for_a_start_up_failure(bbs):
    start_with_caller(bbs, "socket", "09:00:00*0.1")
    bbs.wait_for(NOT_FOUND)
    bbs.hang_up_caller()
    assert bbs.wait_exit() == 1
