"""A hostile caller and hostile files, with real door processes: bytes typed
into a message or qtreset's name that are not text (escape sequences typed
slowly or at once, control bytes, a forged line), MESSAGE.TXT and the tag file
as links to nothing, to themselves or to a device, a file-size limit set on the
door, and a product file grown by a huge line while a search reads it."""

import os
import signal
from pathlib import Path

import pytest

from conftest import (AFTER_TAG, DECISION, MENU_TITLE, SELECTION, TAG_PROMPT, drop_file_lines,
                      name_com1, tag_modem)
from harness import BINARY, QTRESET

SUBJECT_PROMPT = "Please Enter Subject For Message You Are Sending: "
NOT_SAVED = "Sorry, Your Message Could Not Be Saved!"
SAVED = "Saving Your Message Now!"
NOT_TAGGED = "This Entry Was Not Tagged!"
CLOCK = "2026-03-14T09:00:00*10"
ESC = b"\x1b"


def start_caller(door, env=None, binary=None, args=("QUINTARO.CFG",)):
    name_com1(door.workdir)
    line = door.add_caller_line()
    environment = {"DOOR_COM1": line}
    environment.update(env or {})
    door.start(args=args, clock=CLOCK, env=environment, binary=binary)
    return line


def at_menu(door):
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
    # Drawn last, before the bar: the menu takes keys from here on.
    door.wait_for("Use + and - to move", screen=door.caller)


def type_pieces(door, pieces, pause):
    """Types each piece; with a pause, waits that long after each Escape, as a
    caller typing a sequence by hand does."""
    for piece in pieces:
        door.types(piece)
        if piece.endswith(ESC) and pause:
            door.pause(pause)


def no_control_bytes(data):
    """The file's lines hold no byte below 20h or 7Fh; CR LF only as line ends."""
    for line in data.split(b"\r\n"):
        assert all(b >= 0x20 and b != 0x7F for b in line), line


# What each hostile input is typed as (pieces, an Escape ending a piece), and
# what of it a file may keep.
HOSTILE = [
    ("window title", [b"x", ESC, b"]0;TITLE\x07", b"y"], b"XY"),
    ("clear screen", [b"x", ESC, b"[2J", b"y"], b"XY"),
    ("terminal reset", [b"x", ESC, b"c", b"y"], b"XY"),
    ("NUL BEL FF SO", [b"x\x00\x07\x0c\x0ey"], b"XY"),
    ("forged header", [b"x\nFrom : SYSOP", b"y"], b"XFROM : SYSOPY"),
]


@pytest.mark.parametrize("pause", [0, 0.3], ids=["at once", "Escape then a pause"])
def test_hostile_bytes_typed_into_a_message_never_reach_the_file(door, pause):
    start_caller(door)
    at_menu(door)
    door.types(b"4")
    door.wait_for(SUBJECT_PROMPT, screen=door.caller, row=7)
    type_pieces(door, [b"s"] + HOSTILE[0][1] + [b"\r"], pause)
    door.wait_for("1>", screen=door.caller, row=7)
    for number, (what, pieces, _) in enumerate(HOSTILE, start=2):
        type_pieces(door, pieces + [b"\r"], pause)
        door.wait_for("%d>" % number, screen=door.caller)  # the next line's prompt
    door.types(b"end\r")
    door.wait_for(DECISION, screen=door.caller)
    door.types(b"s")
    door.wait_for(SAVED, screen=door.caller, row=10)
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)

    data = (door.workdir / "MESSAGE.TXT").read_bytes()
    no_control_bytes(data)
    lines = data.split(b"\r\n")
    assert lines[2].endswith(b"Message Subject : SXY"), lines[2]
    assert lines[5:5 + len(HOSTILE)] == [kept for _, _, kept in HOSTILE]
    # The caller's terminal and the sysop's console showed none of it either.
    assert b"TITLE" not in door.caller.raw
    assert "TITLE" not in door.console.text()
    door.types(b"7")
    assert door.wait_exit() == 0


@pytest.mark.parametrize("pause", [0, 0.3], ids=["at once", "Escape then a pause"])
def test_qtreset_takes_no_control_byte_and_refuses_a_comma(door, pause):
    start_caller(door, binary=QTRESET)
    door.wait_for("Your Name : ", screen=door.caller, row=12)
    type_pieces(door, [b"Bell, Anna\r"], pause)
    door.wait_for("No Comma Please: The Store Would Read Only What Comes Before It!",
                  screen=door.caller)
    # The refusal is erased after its pause, then the prompt comes again.
    door.wait_until(lambda: door.caller.find("No Comma Please") is None,
                    "the refusal erased")
    door.wait_for("Your Name : ", screen=door.caller, row=12)
    type_pieces(door, [b"An", ESC, b"]0;TITLE\x07", b"n", ESC, b"[2J", b"a\x07\n\r"], pause)
    door.wait_for("Your Correct Name Is : Anna", screen=door.caller)
    door.types(b"y")
    assert door.wait_exit() == 0
    lines = drop_file_lines(door.workdir)
    assert lines[9] == "Anna"
    assert lines[18] == "999"


def test_qtreset_ended_by_a_hang_up_leaves_door_sys_as_it_was(door):
    start_caller(door, binary=QTRESET)
    before = (door.workdir / "DOOR.SYS").read_bytes()
    door.wait_for("Your Name : ", screen=door.caller, row=12)
    door.types(b"Someone Else\r")
    door.wait_for("Is This Correct?", screen=door.caller)
    door.hang_up_caller()
    door.wait_for("Your Configuration File Was Not Changed!")
    assert door.wait_exit() == 0
    assert (door.workdir / "DOOR.SYS").read_bytes() == before


LINKS = [
    ("a link to nothing", "GONE/FILE.TXT", "a link to a file that does not exist"),
    ("a loop of links", None, "a loop of links"),
    ("a link to a device", "/dev/null", "not a regular file"),
]


def make_link(folder, name, target):
    (folder / name).symlink_to(target if target else name)


def save_a_message(door):
    door.types(b"4")
    door.wait_for(SUBJECT_PROMPT, screen=door.caller, row=7)
    door.types(b"prices\r")
    door.wait_for("1>", screen=door.caller, row=7)
    door.types(b"Hello\rend\r")
    door.wait_for(DECISION, screen=door.caller)
    door.types(b"s")


def message_not_saved(door, reason):
    save_a_message(door)
    door.wait_for(NOT_SAVED, screen=door.caller, row=10)
    door.wait_for("MESSAGE.TXT: " + reason, screen=door.caller, row=11)


def entry_not_tagged(door, reason):
    tag_modem(door)
    door.wait_for(NOT_TAGGED + " Quintar1.TXT: " + reason, screen=door.caller, row=10)
    door.wait_for(AFTER_TAG, screen=door.caller)
    door.types(b"q")


TRAPPED = [("MESSAGE.TXT", message_not_saved), ("Quintar1.TXT", entry_not_tagged)]


@pytest.mark.parametrize("name,fails", TRAPPED, ids=[t[0] for t in TRAPPED])
@pytest.mark.parametrize("what,target,reason", LINKS, ids=[l[0] for l in LINKS])
def test_a_file_that_is_a_trap_fails_with_its_reason_and_the_store_goes_on(
        door, name, fails, what, target, reason):
    make_link(door.workdir, name, target)
    start_caller(door)
    original = (door.workdir / "DOOR.SYS").read_bytes()
    at_menu(door)
    fails(door, reason)
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
    assert os.readlink(door.workdir / name) == (target or name)
    assert not (door.workdir / "GONE").exists()
    # A hang-up still ends the run through the exit, with the drop file written back.
    door.hang_up_caller()
    door.wait_exit()
    assert (door.workdir / "DOOR.SYS").read_bytes() != original
    assert len(drop_file_lines(door.workdir)) == 30


def test_a_shared_message_file_behind_a_link_is_appended_to(door, tmp_path):
    shared = tmp_path / "shared"
    shared.mkdir()
    (shared / "MESSAGE.TXT").write_bytes(b"earlier\r\n")
    make_link(door.workdir, "MESSAGE.TXT", shared / "MESSAGE.TXT")
    start_caller(door)
    at_menu(door)
    save_a_message(door)
    door.wait_for(SAVED, screen=door.caller, row=10)
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
    data = (shared / "MESSAGE.TXT").read_bytes()
    assert data.startswith(b"earlier\r\n") and b"Message Subject : PRICES\r\n" in data
    door.types(b"7")
    assert door.wait_exit() == 0


def test_a_file_size_limit_is_a_failed_write_that_leaves_the_files_whole(door):
    """prlimit --fsize, as some BBSs set for doors: the limit lies just above
    the message file's length, so the message would cross it part way, and
    below the length of a new tag file's head and entry, so the first tag
    would too (a run starts with no tag file)."""
    earlier = b"an earlier message\r\n" * 15
    (door.workdir / "MESSAGE.TXT").write_bytes(earlier)
    limit = len(earlier) + 60
    line = start_caller(door, binary=Path("/usr/bin/prlimit"),
                        args=("--fsize=%d" % limit, str(BINARY), "QUINTARO.CFG"))
    assert line
    original = (door.workdir / "DOOR.SYS").read_bytes()
    at_menu(door)
    save_a_message(door)
    door.wait_for(NOT_SAVED, screen=door.caller, row=10)
    door.wait_for("MESSAGE.TXT: cannot write: File too large", screen=door.caller, row=11)
    at_menu(door)
    tag_modem(door)
    door.wait_for(NOT_TAGGED + " Quintar1.TXT: cannot write: File too large",
                  screen=door.caller, row=10)
    door.types(b"q")
    at_menu(door)
    door.types(b"7")
    assert door.wait_exit() == 0  # not killed by SIGXFSZ
    assert (door.workdir / "MESSAGE.TXT").read_bytes() == earlier
    assert not (door.workdir / "Quintar1.TXT").exists()
    assert (door.workdir / "DOOR.SYS").read_bytes() != original
    assert len(drop_file_lines(door.workdir)) == 30


def peak_memory_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def test_a_product_file_grown_by_a_huge_line_keeps_the_door_small(door):
    start_caller(door)
    at_menu(door)
    door.types(b"3")
    door.wait_for(SELECTION, screen=door.caller, row=20)
    door.types(b"modem\r")
    door.wait_for(TAG_PROMPT, screen=door.caller, row=13)
    before = peak_memory_kib(door.process.pid)
    # The pass is open: the file grows by 100 MB without a line end.
    with open(door.workdir / "QUINTARO.DAT", "ab") as product_file:
        chunk = b"z" * (1 << 20)
        for _ in range(100):
            product_file.write(chunk)
    for _ in range(40):  # more matches, until the search ends at the grown end
        mark = len(door.caller.raw)
        door.types(b"m\r")
        door.wait_until(lambda: TAG_PROMPT.encode() in door.caller.raw[mark:] or
                        b"Sorry, Can't Find MODEM!" in door.caller.raw[mark:],
                        "the next match or the search's end", timeout=30)
        if b"Sorry, Can't Find MODEM!" in door.caller.raw[mark:]:
            break
    door.wait_for(SELECTION, screen=door.caller, row=20)
    after = peak_memory_kib(door.process.pid)
    assert after - before < 16 * 1024, (before, after)
    door.signal(signal.SIGTERM)
    door.wait_exit()
