"""auto, the listener's default: the door asks the caller's terminal which
character set it draws. The callers are telnet clients in front of terminal
emulators: one that decodes UTF-8 and one that draws CP437 bytes (both answer
the cursor-position request, as xterm, PuTTY and SyncTERM do), and one that
never answers. Each must see the banner's blocks as blocks, and no byte of an
answer may act as a key: each terminal's cursor stands on row 7 when it is
asked, so an answer taken as keys would start with 7, the quit item."""

import pytest

from conftest import BANNER, GOODBYE, ITEM_1, MENU_PROMPT, MENU_TITLE, name_com1
from harness import TelnetScreen, free_port

PROBE = b"\r\xc3\xa4\x1b[6n"
ERASE = b"\r      \r"


def telnet_caller(encoding, answers):
    """A telnet caller whose terminal answers the door's cursor-position
    request (or, with answers=False, ignores it), its cursor on row 7, where a
    call leaves it."""
    made = TelnetScreen("caller", encoding, answers)
    made.stream.feed("\r\n" * 6)
    return made


def call(run, caller, setting=""):
    name_com1(run.workdir)
    port = free_port()
    run.launch(env={"DOOR_COM1": "listen:127.0.0.1:%d%s" % (port, setting)})
    run.connect(port, caller)


def at_the_menu_untouched(run):
    """The menu is up with its bar on item 1, and the door still runs: a key
    that moves the bar and one that moves it back show that everything sent
    before them has been read, and none of it was a key."""
    run.wait_for(MENU_TITLE, row=6)
    run.wait_for(MENU_PROMPT)
    run.types(b"\x1b[B")
    run.wait_for_bar("<2>")  # one below item 1
    run.types(b"\x1b[A")
    run.wait_for_bar(ITEM_1)
    assert not run.ended(), "a key ended the run\n" + run.caller.dump()


def quit_from_the_menu(run):
    run.types(b"7")
    run.wait_for(GOODBYE)
    assert run.wait_exit() == 0


@pytest.mark.parametrize("encoding", ["utf-8", "cp437"])
def test_a_terminal_that_answers_gets_its_own_character_set(bbs, encoding):
    call(bbs, telnet_caller(encoding, answers=True))
    bbs.wait_for(BANNER)
    at_the_menu_untouched(bbs)
    raw = bbs.caller.raw
    assert raw.index(PROBE) < raw.index(ERASE) < raw.index(b"\x1b[2J"), raw[:80]
    banner = raw[raw.index(ERASE):]
    if encoding == "utf-8":
        assert b"\xe2\x96\x91\xe2\x96\x91\xe2\x96\x88" in banner
        banner.decode("utf-8")  # nothing after the question is CP437
    else:
        assert b"\xb0\xb0\xdb" in banner and b"\xe2\x96" not in banner
    quit_from_the_menu(bbs)


def test_a_terminal_that_never_answers_gets_cp437_and_a_late_answer_is_no_key(bbs):
    call(bbs, telnet_caller("cp437", answers=False))
    bbs.wait_for(BANNER)
    at_the_menu_untouched(bbs)
    assert b"\xb0\xb0\xdb" in bbs.caller.raw
    bbs.types(b"\x1b[7;3R")  # an answer long after the question: the quit item's digit
    at_the_menu_untouched(bbs)
    quit_from_the_menu(bbs)


def test_utf8_written_on_the_listener_asks_nothing(bbs):
    call(bbs, telnet_caller("utf-8", answers=True), ",utf8")
    bbs.wait_for(BANNER)
    at_the_menu_untouched(bbs)
    assert PROBE not in bbs.caller.raw
    quit_from_the_menu(bbs)
