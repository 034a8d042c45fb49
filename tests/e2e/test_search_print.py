"""A caller on a pty searches the shipped catalogue for a keyword (main-menu item
3), tags an entry, prints the tag file (item 5) to a file printer and to a
spooler command that fails, and erases it: the same screens on both sides (but
for the printer's reason, which only the console shows), and the tag file and
the printed bytes checked byte for byte."""

from conftest import (AFTER_TAG, CLOCK, HEADER, MENU_PROMPT, MENU_TITLE, MODEM_ENTRY, PRINTER_TITLE,
                      SELECTION, TAG_PROMPT, crlf, name_com1)


def is_light(cell, colour):
    """A light PC colour on the console: bold on eight colours, or the bright one."""
    return cell.fg == "bright" + colour or (cell.fg == colour and cell.bold)


def both_show(door, text, row):
    door.wait_for(text, screen=door.caller, row=row)
    door.wait_for(text, row=row)


def same_rows(door, rows):
    for row in rows:
        assert door.caller.row(row).rstrip() == door.console.row(row).rstrip(), (
            row, door.caller.dump(), door.console.dump())


def start_with_caller(door, env=None):
    name_com1(door.workdir)
    line = door.add_caller_line()
    environment = {"DOOR_COM1": line}
    environment.update(env or {})
    door.start(clock=CLOCK, env=environment)
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
    door.wait_for("Use + and - to move", screen=door.caller)


def test_caller_searches_tags_prints_and_erases(door):
    start_with_caller(door)
    door.types(b"3")
    both_show(door, SELECTION, 20)
    both_show(door, "Information        Membership         Modem         Floppy Drive", 10)
    same_rows(door, range(1, 21))

    door.types(b"modem\r")
    both_show(door, "Showing Products Related To The KeyWord: MODEM", 3)
    both_show(door, TAG_PROMPT, 13)
    assert door.caller.row(5).rstrip() == MODEM_ENTRY[0].decode()
    same_rows(door, range(1, 14))
    # The entry in light green under the keyword line in light red, as sent and
    # as the console shows it.
    assert b"\x1b[0;1;32m" + MODEM_ENTRY[0] + b"\r\n" in door.caller.raw
    for row, column, colour in ((3, 20, "red"), (5, 1, "green"), (6, 1, "green"),
                                (13, 1, "red")):
        assert is_light(door.console.cell(row, column), colour), (
            row, door.console.cell(row, column))

    door.types(b"t\r")
    both_show(door, AFTER_TAG, 10)
    tag_file = door.workdir / "Quintar1.TXT"
    assert tag_file.read_bytes() == crlf(HEADER + MODEM_ENTRY)

    door.types(b"q")
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
    door.types(b"5")
    both_show(door, PRINTER_TITLE, 5)
    both_show(door, "<3>............. Quit This Menu And Return To The Main Menu   <", 10)
    mark = len(door.caller.raw)
    door.types(b"1")
    both_show(door, "Preparing To Print Quintar1.Txt Now!", 10)
    door.wait_until(lambda: door.caller.raw.count(PRINTER_TITLE.encode(), mark) == 1,
                    "the printer menu again")
    assert (door.workdir / "printer.out").read_bytes() == crlf(HEADER + MODEM_ENTRY)

    mark = len(door.caller.raw)
    door.types(b"2")
    both_show(door, "Erasing Quintar1.Txt!", 10)
    door.wait_until(lambda: door.caller.raw.count(PRINTER_TITLE.encode(), mark) == 1,
                    "the printer menu after the erase")
    assert not tag_file.exists()

    mark = len(door.caller.raw)
    door.types(b"1")
    not_found = "The File To Print Was Not Found!  Did You Tag Some Information?"
    both_show(door, not_found, 10)
    door.wait_until(lambda: door.caller.raw.count(PRINTER_TITLE.encode(), mark) == 1,
                    "the printer menu after not found")
    assert not_found.encode() + b"\r\n\a" in door.caller.raw[mark:]
    assert (door.workdir / "printer.out").read_bytes() == crlf(HEADER + MODEM_ENTRY)

    door.types(b"3")
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
    door.wait_for("<1>............... View A List Of Products With Descriptions  <", row=8)
    door.types(b"7")
    assert door.wait_exit() == 0


def test_failing_spooler_shows_the_printer_failure_then_the_menu(door):
    start_with_caller(door, env={"DOOR_LPT1": "|exit 3"})
    door.types(b"3")
    both_show(door, SELECTION, 20)
    door.types(b"modem\r")
    both_show(door, TAG_PROMPT, 13)
    door.types(b"t\r")
    both_show(door, AFTER_TAG, 10)
    door.types(b"q")
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
    door.wait_for(MENU_PROMPT, screen=door.caller)
    door.types(b"5")
    both_show(door, PRINTER_TITLE, 5)
    door.types(b"1")
    both_show(door, "Printer Not Found As LPT1 Or Not Ready!", 10)
    both_show(door, "Please Correct The Problem And Press Any Key To Continue", 12)
    # The reason is the sysop's: on the console, on the row the caller sees blank.
    door.wait_for('printer command "exit 3" failed with exit status 3', row=11)
    assert door.caller.row(11).strip() == ""
    assert b"printer command" not in door.caller.raw
    assert is_light(door.console.cell(10, 1), "red")
    assert is_light(door.console.cell(11, 1), "red")
    assert is_light(door.console.cell(12, 1), "green")
    same_rows(door, list(range(1, 11)) + [12])
    mark = len(door.caller.raw)
    door.types(b"x")
    door.wait_until(lambda: PRINTER_TITLE.encode() in door.caller.raw[mark:],
                    "the printer menu again")
    both_show(door, PRINTER_TITLE, 5)
    assert (door.workdir / "Quintar1.TXT").read_bytes() == crlf(HEADER + MODEM_ENTRY)
    door.types(b"3")
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
    door.types(b"7")
    assert door.wait_exit() == 0
