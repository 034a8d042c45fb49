"""Help pages end to end: a caller on a pty picks item 6 and pages through the
shipped help file while the console shows the same pages; the paging question
comes after 24 lines on both screens, and the closing key returns to the menu."""

import re

import pytest

from conftest import MENU_TITLE, MORE, name_com1
from harness import DATA

PRESS = "                         Press [ANY KEY] to continue:"


def help_lines():
    text = (DATA / "QUIHELP").read_bytes().decode("cp437")
    return text.split("\r\n")[:-1] if text.endswith("\r\n") else text.split("\r\n")


def rows(screen, first, last):
    return [screen.row(n).rstrip() for n in range(first, last + 1)]


def assert_page(door, lines, first, last):
    """The caller's 24 text rows hold lines first..last with the question on row
    25; the console's text area (rows 1-23) holds the last 22 of them with the
    question on row 23."""
    assert rows(door.caller, 1, 24) == lines[first - 1:last], door.caller.dump()
    assert rows(door.console, 1, 22) == lines[last - 22:last], door.console.dump()


def assert_question_colours(screen, row):
    """"More [", "]es, [" ... in one colour, the letters Y, N and C in another."""
    text = screen.row(row)
    column = text.index("More [") + 1
    letters = [text.index(c, column) + 1 for c in ("[Y", "[N", "[C")]
    word_colour = screen.cell(row, column).fg
    letter_colours = {screen.cell(row, at + 1).fg for at in letters}
    assert len(letter_colours) == 1, screen.dump()
    assert word_colour not in letter_colours, screen.dump()
    assert screen.cell(row, column + len(MORE) - 3).fg == word_colour  # "? "


def test_caller_and_console_page_through_the_help_and_return_to_the_menu(door):
    lines = help_lines()
    assert len(lines) > 48, "the shipped help file should be more than two pages"
    name_com1(door.workdir)
    line = door.add_caller_line()
    door.start(env={"DOOR_COM1": line})
    door.wait_for(MENU_TITLE, screen=door.caller)
    door.wait_for("Use + and - to move", screen=door.caller)

    door.types(b"6")
    door.wait_for(MORE, screen=door.caller, row=25)
    door.wait_for(MORE, screen=door.console, row=23)
    assert_page(door, lines, 1, 24)
    assert_question_colours(door.caller, 25)
    assert_question_colours(door.console, 23)

    # Y from the caller: one more page, the question erased where it stood.
    door.types(b"y")
    door.wait_until(lambda: door.caller.row(24).rstrip() == lines[47] and
                    door.caller.find(MORE) == (25, 1), "the second page")
    door.wait_until(lambda: door.console.row(22).rstrip() == lines[47] and
                    door.console.find(MORE) == (23, 1), "the second page")
    assert_page(door, lines, 25, 48)

    # C at the console: the rest without stopping, then the key prompt.
    door.key("c")
    door.wait_for(PRESS.strip(), screen=door.caller)
    door.wait_for(PRESS.strip(), screen=door.console)
    last = len(lines)
    assert rows(door.caller, 1, 24) == lines[last - 24:last], door.caller.dump()
    assert rows(door.console, 1, 22) == lines[last - 22:last], door.console.dump()
    assert door.caller.row(25).rstrip() == PRESS
    assert door.console.row(23).rstrip() == PRESS
    assert MORE not in door.caller.text() and MORE not in door.console.text()

    door.types(b" ")
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
    door.wait_for(MENU_TITLE, screen=door.console, row=6)
    door.types(b"7")
    assert door.wait_exit() == 0


@pytest.mark.parametrize("side", ["caller", "console"])
def test_blank_from_either_side_stops_a_long_listing_after_its_line(door, side):
    count = 50000
    (door.workdir / "QUIHELP").write_bytes(
        b"".join(b"Line %05d\r\n" % n for n in range(1, count + 1)))
    name_com1(door.workdir)
    line = door.add_caller_line()
    door.start(env={"DOOR_COM1": line})
    door.wait_for(MENU_TITLE, screen=door.caller)
    door.types(b"6")
    door.wait_for(MORE, screen=door.caller, row=25)
    door.types(b"c")
    door.wait_until(lambda: b"Line 00100" in door.caller.raw, "the listing under way")
    (door.types if side == "caller" else door.key)(b" " if side == "caller" else " ")
    door.wait_for(PRESS.strip(), screen=door.caller, timeout=60)
    door.wait_for(PRESS.strip(), screen=door.console)
    # Stopped at the end of a whole line, long before the file's end.
    shown = door.caller.row(24).rstrip()
    assert re.fullmatch(r"Line \d{5}", shown), door.caller.dump()
    assert int(shown[5:]) < count
    assert door.console.row(22).rstrip() == shown, door.console.dump()
    door.key("\r")
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)


def test_control_bytes_of_the_help_reach_the_console_as_glyphs_only(door):
    """The caller's terminal acts on the file's bytes, as a PC door's caller
    would; the sysop's terminal shows them as CP437 glyphs and never obeys."""
    (door.workdir / "QUIHELP").write_bytes(
        b"before\r\n\x1b[2J\x1b]0;owned\x07\x1b[31mred\r\nafter\r\n")
    name_com1(door.workdir)
    line = door.add_caller_line()
    door.start(env={"DOOR_COM1": line})
    door.wait_for(MENU_TITLE, screen=door.caller)
    door.types(b"6")
    door.wait_for(PRESS.strip(), screen=door.console)
    door.wait_for(PRESS.strip(), screen=door.caller)
    assert door.console.row(1).rstrip() == "before", door.console.dump()
    # ESC is the arrow glyph, the clear and the title request are text; the
    # bell is taken as DOS console output takes it (no cell).
    assert door.console.row(2).rstrip() == "\u2190[2J\u2190]0;owned\u2190[31mred", \
        door.console.dump()
    assert door.console.row(3).rstrip() == "after"
    assert b"\x1b]0;owned" not in door.console.raw
    # The caller got the bytes as they are.
    assert b"before\r\n\x1b[2J\x1b]0;owned\x07\x1b[31mred\r\nafter\r\n" in door.caller.raw
    door.types(b" ")
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
