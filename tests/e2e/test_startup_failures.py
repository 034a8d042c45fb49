"""Start-up failures of a head-less door: the message on standard error and in
the door log, a failing exit code, and nothing else written."""

import os
import subprocess

import pytest

from conftest import BINARY, DOOR_LOG, door_log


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
