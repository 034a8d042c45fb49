"""auto, the listener's default: the door asks the caller's terminal which
character set it draws. The callers are telnet clients in front of terminal
emulators: one that decodes UTF-8 and one that draws CP437 bytes (both answer
the cursor-position request, as xterm, PuTTY and SyncTERM do), and one that
never answers. Each must see the banner's blocks as blocks, and no byte of an
answer may act as a key: each terminal's cursor stands on row 7 when it is
asked, so an answer taken as keys would start with 7, the quit item."""

import pytest

from conftest import WAIT, name_com1
from test_bbs_lines import (GOODBYE, ITEM_1, MENU_PROMPT, MENU_TITLE, BbsLaunch, TelnetScreen,
                            connect, free_port)

BANNER = "\u2591\u2591\u2588\u2591\u2591\u2591\u2588\u2591\u2588\u2580\u2580\u2580"
PROBE = b"\r\xc3\xa4\x1b[6n"
ERASE = b"\r      \r"


class Caller(TelnetScreen):
    """A telnet caller whose terminal answers the door's cursor-position
    request (or, with answers=False, ignores it)."""

    def __init__(self, encoding, answers):
        super().__init__("caller", encoding, answers)
        self.stream.feed("\r\n" * 6)  # the cursor on row 7, where a call leaves it


@pytest.fixture
def listener(store_dir):
    run = BbsLaunch(store_dir)
    yield run
    run.stop()


def call(run, caller, setting=""):
    name_com1(run.workdir)
    port = free_port()
    run.start({"DOOR_COM1": "listen:127.0.0.1:%d%s" % (port, setting)})
    run.caller = caller
    caller.fd = connect(port).detach()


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
    assert run.process.poll() is None, "a key ended the run\n" + run.caller.dump()


def quit_from_the_menu(run):
    run.types(b"7")
    run.wait_for(GOODBYE)
    assert run.wait_exit() == 0


@pytest.mark.parametrize("encoding", ["utf-8", "cp437"])
def test_a_terminal_that_answers_gets_its_own_character_set(listener, encoding):
    call(listener, Caller(encoding, answers=True))
    listener.wait_for(BANNER)
    at_the_menu_untouched(listener)
    raw = listener.caller.raw
    assert raw.index(PROBE) < raw.index(ERASE) < raw.index(b"\x1b[2J"), raw[:80]
    banner = raw[raw.index(ERASE):]
    if encoding == "utf-8":
        assert b"\xe2\x96\x91\xe2\x96\x91\xe2\x96\x88" in banner
        banner.decode("utf-8")  # nothing after the question is CP437
    else:
        assert b"\xb0\xb0\xdb" in banner and b"\xe2\x96" not in banner
    quit_from_the_menu(listener)


def test_a_terminal_that_never_answers_gets_cp437_and_a_late_answer_is_no_key(listener):
    call(listener, Caller("cp437", answers=False))
    listener.wait_for(BANNER)
    at_the_menu_untouched(listener)
    assert b"\xb0\xb0\xdb" in listener.caller.raw
    listener.types(b"\x1b[7;3R")  # an answer long after the question: the quit item's digit
    at_the_menu_untouched(listener)
    quit_from_the_menu(listener)


def test_utf8_written_on_the_listener_asks_nothing(listener):
    call(listener, Caller("utf-8", answers=True), ",utf8")
    listener.wait_for(BANNER)
    at_the_menu_untouched(listener)
    assert PROBE not in listener.caller.raw
    quit_from_the_menu(listener)
