"""What goes back to a hostile caller, with real door processes on a pty: the
echo of every answer, and every text that quotes an answer, sends back text and
the editing bytes only. Control bytes and escape sequences typed at the keyword
prompt, the lookup's number prompt, in a chat and into qtreset's name (at the
sysop's keyboard too), at once and with a pause after the Escape, never reach
the caller's stream, the console or DOOR.SYS; Escape then Enter in one write
still ends the answer; and an `auto` probe answered with 100,000 digits leaves
no key behind."""

import os
import threading

import pytest

from conftest import GOODBYE, MENU_TITLE, drop_file_lines, name_com1
from harness import QTRESET

SELECTION = b"Please Enter Selection: "
NUMBER = b"Enter The Number Of The Product You Want More Information About: "
PAGE_PAUSE = "Preee < M > For More Product(s), < I > For Information, < Q > To Quit!"
ECHO_COLOUR = b"\x1b[0;1;36m" * 2
CLOCK = "2026-03-14T09:00:00*10"
ESC = b"\x1b"
F10 = b"\x1b[21~"
# How the console draws the control bytes typed (the door's glyphs for them),
# and the marker text inside the title strings.
CONTROL_GLYPHS = "\u2022\u266b\u2640\u2190"  # BEL, SO, FF, ESC
PAUSES = [0, 0.3]
PAUSE_IDS = ["at once", "Escape then a pause"]

# Each hostile input as typed (an Escape ends a piece), and the text it shows.
HOSTILE = [
    ("window title", [b"x", ESC, b"]0;TITLE\x07", b"y"], b"xy"),
    ("clear screen", [b"x", ESC, b"[2J", b"y"], b"xy"),
    ("terminal reset", [b"x", ESC, b"c", b"y"], b"xy"),
    ("cursor keys", [b"x", ESC, b"[A", ESC, b"OBy"], b"xy"),
    ("NUL BEL FF SO", [b"x\x00\x07\x0c\x0ey"], b"xy"),
    ("CP437 letters", [b"\x82t\xe9"], b"\x82t\xe9"),
]


def start_caller(door, binary=None, setting=""):
    name_com1(door.workdir)
    line = door.add_caller_line()
    door.start(clock=CLOCK, env={"DOOR_COM1": line + setting}, binary=binary)


def type_pieces(door, pieces, pause, typist=None):
    """At once: one write. With a pause: each piece, waiting after each Escape
    as a caller typing a sequence by hand does."""
    typist = typist or door.types
    if not pause:
        typist(b"".join(pieces))
        return
    for piece in pieces:
        typist(piece)
        if piece.endswith(ESC):
            door.pause(pause)


def echo_after(raw, prompt, which):
    """The bytes echoed after the which-th showing of the prompt, up to its line end."""
    at = -1
    for _ in range(which + 1):
        at = raw.index(prompt, at + 1)
    start = at + len(prompt)
    assert raw[start:start + len(ECHO_COLOUR)] == ECHO_COLOUR, raw[at:at + 120]
    start += len(ECHO_COLOUR)
    return raw[start:raw.index(b"\r\n", start)]


def quoted_after(raw, lead, which, end):
    """The bytes that follow the which-th lead, up to end."""
    at = -1
    for _ in range(which + 1):
        at = raw.index(lead, at + 1)
    start = at + len(lead)
    return raw[start:raw.index(end, start)]


def nothing_hostile_in(door):
    """Neither screen got a byte of what was typed that is no text."""
    raw = door.caller.raw
    assert b"TITLE" not in raw and b"\x0e" not in raw and b"\x0c" not in raw
    assert b"\x1bc" not in raw and raw.count(b"\x1b[2J") == raw.count(b"\x1b[2J\x1b[H")
    console = door.console.text()
    assert "TITLE" not in console
    assert not any(glyph in console for glyph in CONTROL_GLYPHS), door.console.dump()


def console_row_after(door, prompt):
    found = door.console.find(prompt)
    assert found, door.console.dump()
    return door.console.row(found[0])[found[1] - 1 + len(prompt):].rstrip()


@pytest.mark.parametrize("pause", PAUSES, ids=PAUSE_IDS)
def test_the_keyword_prompt_and_its_screens_send_back_text_only(door, pause):
    start_caller(door)
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
    door.types(b"3")
    for which, (what, pieces, shown) in enumerate(HOSTILE):
        door.wait_until(lambda: door.caller.raw.count(SELECTION) == which + 1,
                        "search screen %d" % (which + 1))
        type_pieces(door, pieces, pause)
        text = shown.decode("cp437")
        door.wait_for("Please Enter Selection: " + text, screen=door.caller, row=20)
        door.wait_for("Please Enter Selection: " + text, screen=door.console, row=20)
        assert console_row_after(door, "Please Enter Selection: ") == text, what
        door.types(b"\r")
    door.wait_until(lambda: door.caller.raw.count(SELECTION) == len(HOSTILE) + 1,
                    "the last search screen")
    door.types(b"q\r")
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)

    raw = door.caller.raw
    for which, (what, pieces, shown) in enumerate(HOSTILE):
        word = shown.upper()
        assert echo_after(raw, SELECTION, which) == shown, what
        assert quoted_after(raw, b"Looking For ", which, b"\r\n") == word, what
        assert quoted_after(raw, b"Can't Find ", which, b"!") == word, what
    nothing_hostile_in(door)
    door.types(b"7")
    assert door.wait_exit() == 0


def test_escape_then_enter_in_one_write_ends_the_answer(door):
    start_caller(door)
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
    door.types(b"3")
    door.wait_for("Please Enter Selection:", screen=door.caller, row=20)
    door.types(b"AB\x1b\r")
    door.wait_for("Sorry, Can't Find AB!", screen=door.caller)
    assert echo_after(door.caller.raw, SELECTION, 0) == b"AB"
    door.wait_until(lambda: door.caller.raw.count(SELECTION) == 2, "the search screen again")
    door.types(b"q\r")
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
    door.types(b"7")
    assert door.wait_exit() == 0


# The number takes three characters: what is typed past them is neither kept
# nor shown. Each: what is typed, then per way of typing (at once, with a pause)
# the echo, the answer quoted back, and the key quoted in the not-found line.
LOOKUPS = [
    ("bell and shift-out", [b"\x07\x0e5"], (b"5", b"5", b"R#5"), (b"5", b"5", b"R#5")),
    # At once the title is one sequence, dropped; after a pause its ESC ] 0 is
    # the answer, kept but not shown.
    ("window title", [ESC, b"]0;TITLE\x07"], (b"", b"", b"R#000"), (b"", b"", b"R#")),
    ("clear screen", [b"z", ESC, b"[2J"], (b"z", b"Z", b"R#00Z"), (b"z", b"Z", b"R#Z")),
]


@pytest.mark.parametrize("pause", PAUSES, ids=PAUSE_IDS)
def test_the_lookup_number_and_its_screens_send_back_text_only(door, pause):
    start_caller(door)
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
    door.types(b"2")
    for which, (what, pieces, _, _) in enumerate(LOOKUPS):
        door.wait_until(lambda: door.caller.raw.count(PAGE_PAUSE.encode()) == which + 1,
                        "page pause %d" % (which + 1))
        door.types(b"i")
        door.wait_until(lambda: door.caller.raw.count(NUMBER) == which + 1,
                        "number prompt %d" % (which + 1))
        type_pieces(door, pieces, pause)
        door.types(b"\r")
        door.wait_until(lambda: door.caller.raw.count(b"Returning To List!") == which + 1,
                        "not found %d" % (which + 1))
    door.wait_until(lambda: door.caller.raw.count(PAGE_PAUSE.encode()) == len(LOOKUPS) + 1,
                    "the list again")
    door.types(b"q")
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)

    raw = door.caller.raw
    for which, (what, pieces, at_once, paused) in enumerate(LOOKUPS):
        echo, answer, key = paused if pause else at_once
        assert echo_after(raw, NUMBER, which) == echo, what
        # Centred, so an empty answer leaves no blank after the colon.
        quoted = quoted_after(raw, b"Product Number :", which, b"\r\n")
        assert quoted == (b" " + answer if answer else b""), what
        assert quoted_after(raw, b"Unable To Locate ", which, b", Returning") == key, what
    nothing_hostile_in(door)
    door.types(b"7")
    assert door.wait_exit() == 0


@pytest.mark.parametrize("pause", PAUSES, ids=PAUSE_IDS)
def test_a_chat_echoes_neither_sides_control_bytes(door, pause):
    start_caller(door)
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
    door.types(b"3")
    door.wait_for("Please Enter Selection:", screen=door.caller, row=20)
    door.key(F10)
    door.wait_for("Hello, Martin Keele. This is Dale Harrow.", screen=door.caller)
    type_pieces(door, [b"a\x0e", ESC, b"]0;TITLE\x07", b"b\x07c"], pause)
    door.wait_for("This is Dale Harrow. abc", screen=door.caller)
    door.key(b"s\x07\x0et")
    door.wait_for("This is Dale Harrow. abcst", screen=door.caller)
    door.wait_for("This is Dale Harrow. abcst", screen=door.console)
    door.key(ESC)
    door.wait_for("Sysop ended chat at 09:", screen=door.caller)
    raw = door.caller.raw
    greeting = b"This is Dale Harrow. "
    chat = raw[raw.index(greeting) + len(greeting):raw.index(b"Sysop ended chat")]
    caller, sysop = b"\x1b[0;1;36m", b"\x1b[0;1;32m"
    assert chat.startswith(caller + b"a" + caller + b"b" + caller + b"c" + sysop + b"s" +
                           sysop + b"t"), chat
    nothing_hostile_in(door)
    door.types(b"q\r")
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
    door.types(b"7")
    assert door.wait_exit() == 0


@pytest.mark.parametrize("pause", PAUSES, ids=PAUSE_IDS)
def test_qtreset_drops_a_whole_sequence_typed_at_the_sysops_keyboard(door, pause):
    start_caller(door, binary=QTRESET)
    door.wait_for("Your Name : ", screen=door.console, row=12)
    type_pieces(door, [b"An", ESC, b"]0;PWNA\x07", b"n", ESC, b"[2J", b"a\r"], pause,
                typist=door.key)
    door.wait_for("Your Correct Name Is : Anna", screen=door.console)
    door.wait_for("Your Correct Name Is : Anna", screen=door.caller)
    assert console_row_after(door, "Your Name : ") == "Anna"
    door.key(b"y")
    assert door.wait_exit() == 0
    lines = drop_file_lines(door.workdir)
    assert lines[9] == "Anna"
    assert b"PWNA" not in (door.workdir / "DOOR.SYS").read_bytes()
    assert b"PWNA" not in door.caller.raw and "PWNA" not in door.console.text()


PROBE = b"\r\xc3\xa4\x1b[6n"
ERASE = b"\r      \r"


def test_a_probe_answered_with_100000_digits_leaves_no_key(door):
    """The answer starts while the door asks and goes on after it stopped (the
    rest is written once the erase came), so without the drop its digits would
    be keys at the menu: 1 opens the product browser."""
    start_caller(door, setting=",auto")
    door.wait_until(lambda: PROBE in door.caller.raw, "the probe")
    door.types(b"\x1b[1;" + b"1" * 1000)
    door.wait_until(lambda: ERASE in door.caller.raw, "the probe's erase")

    def rest():
        data = b"1" * 100000 + b"R"
        while data:
            data = data[os.write(door.caller.fd, data):]

    writer = threading.Thread(target=rest)
    writer.start()
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
    door.wait_until(lambda: not writer.is_alive(), "the answer written")
    writer.join()
    door.types(b"7")
    door.wait_for(GOODBYE, screen=door.caller)
    assert door.wait_exit() == 0
    raw = door.caller.raw[door.caller.raw.index(ERASE):]
    assert b"For Next Product" not in raw and b"\b \b" not in raw
