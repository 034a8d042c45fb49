"""A network file system reports a full export only at fsync or at close, after
every write went through: the door under a preloaded shim whose fsync or close
fails on one file. A message or a tag that fails so is said not written, with
the system's reason, on the caller's screen and in the door log, and the file
keeps its old bytes exactly."""

import errno
import os
import subprocess
from pathlib import Path

import pytest

from conftest import (AFTER_TAG, DECISION, MENU_PROMPT, MENU_TITLE, logged_texts, name_com1,
                      tag_modem)

SUBJECT_PROMPT = "Please Enter Subject For Message You Are Sending: "
NOT_SAVED = "Sorry, Your Message Could Not Be Saved!"
NOT_TAGGED = "This Entry Was Not Tagged!"
CLOCK = "2026-03-14T09:00:00*10"
SHIM_SOURCE = Path(__file__).with_name("commit_fault_shim.c")

FAULTS = [
    ("fsync", errno.ENOSPC, "No space left on device"),
    ("close", errno.EIO, "Input/output error"),
]


@pytest.fixture(scope="module")
def shim(tmp_path_factory):
    library = tmp_path_factory.mktemp("shim") / "commit_fault_shim.so"
    subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-o", str(library), str(SHIM_SOURCE),
                    "-ldl"], check=True)
    return library


def start_faulty(door, shim, call, number, file, gate=None):
    name_com1(door.workdir)
    line = door.add_caller_line()
    env = {"DOOR_COM1": line, "LD_PRELOAD": str(shim), "COMMIT_FAULT_CALL": call,
           "COMMIT_FAULT_ERRNO": str(number), "COMMIT_FAULT_FILE": file,
           # A sanitizer tree's runtime wants to be loaded first; the shim comes
           # before it here, and only wraps two calls.
           "ASAN_OPTIONS": ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"),
                                                  "verify_asan_link_order=0"]))}
    if gate:
        env["COMMIT_FAULT_WHILE"] = str(gate)
    door.start(clock=CLOCK, env=env)
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
    door.wait_for(MENU_PROMPT, screen=door.caller)


@pytest.mark.parametrize("call,number,reason", FAULTS, ids=[f[0] for f in FAULTS])
def test_a_message_that_fails_at_the_commit_leaves_the_file_as_it_was(door, shim, call,
                                                                      number, reason):
    earlier = b" \r\nFrom : Someone Earlier\r\n" + b"an earlier line\r\n" * 80
    (door.workdir / "MESSAGE.TXT").write_bytes(earlier)
    start_faulty(door, shim, call, number, "MESSAGE.TXT")
    door.types(b"4")
    door.wait_for(SUBJECT_PROMPT, screen=door.caller, row=7)
    door.types(b"prices\r")
    door.wait_for("1>", screen=door.caller, row=7)
    door.types(b"".join(b"line %d of a long message\r" % n for n in range(1, 16)))
    door.wait_for(DECISION, screen=door.caller)
    door.types(b"s")
    door.wait_for(NOT_SAVED, screen=door.caller, row=10)
    door.wait_for("MESSAGE.TXT: cannot write: " + reason, screen=door.caller, row=11)
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
    assert (door.workdir / "MESSAGE.TXT").read_bytes() == earlier
    assert logged_texts(door.workdir) == ["Message not saved: MESSAGE.TXT: cannot write: " + reason]
    door.wait_for(MENU_PROMPT, screen=door.caller)
    door.types(b"7")
    assert door.wait_exit() == 0


@pytest.mark.parametrize("call,number,reason", FAULTS, ids=[f[0] for f in FAULTS])
def test_a_tag_that_fails_at_the_commit_leaves_the_runs_earlier_tags(door, shim, tmp_path,
                                                                    call, number, reason):
    gate = tmp_path / "export-full"
    start_faulty(door, shim, call, number, "Quintar1.TXT", gate)
    tag_modem(door)
    door.wait_for(AFTER_TAG, screen=door.caller, row=10)
    first = (door.workdir / "Quintar1.TXT").read_bytes()
    assert first.count(b"\r\n") > 10  # the head and the entry
    door.types(b"q")
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
    door.wait_for(MENU_PROMPT, screen=door.caller)

    gate.touch()  # the export is full from now on
    tag_modem(door)
    door.wait_for(NOT_TAGGED + " Quintar1.TXT: cannot write: " + reason, screen=door.caller,
                  row=10)
    door.wait_for(AFTER_TAG, screen=door.caller)
    assert (door.workdir / "Quintar1.TXT").read_bytes() == first
    assert logged_texts(door.workdir) == ["Entry not tagged: Quintar1.TXT: cannot write: " + reason]
    door.types(b"q")
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
    door.wait_for(MENU_PROMPT, screen=door.caller)
    door.types(b"7")
    assert door.wait_exit() == 0
