"""A caller on a pty leaves the vendor a message (main-menu item 4) on the
shipped data: the same screens on both sides, and MESSAGE.TXT byte for byte."""

import re

from conftest import DECISION, MENU_PROMPT, MENU_TITLE, name_com1

SUBJECT_PROMPT = "Please Enter Subject For Message You Are Sending: "
FROM = "From : Martin Keele, Calling Vorlane BBS Node  1"
TO = "To: Dale Harrow, Vorlane Store"
BAR = "\u2550" * 21 + "< Type End And Press Enter To Quit >" + "\u2550" * 21
BAR_CP437 = b"\xcd" * 21 + b"< Type End And Press Enter To Quit >" + b"\xcd" * 21
# The fixture's clock: this day, from 09:00:00, ten times as fast.
CLOCK = "2026-03-14T09:00:00*10"


def sent_time(screen, row):
    """The time the header on that row shows, after checking its date."""
    match = re.match(r"Sent On: 03-14-2026 At: (09:\d\d:\d\d) ", screen.row(row))
    assert match, screen.dump()
    return match.group(1)


def test_caller_saves_a_message_that_lands_in_the_file_byte_for_byte(door):
    name_com1(door.workdir)
    line = door.add_caller_line()
    door.start(clock=CLOCK, env={"DOOR_COM1": line})
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
    door.types(b"4")  # a key typed while the menu draws waits for it

    # The subject screen: From, To and the header with "None", on both sides.
    door.wait_for(SUBJECT_PROMPT, screen=door.caller, row=7)
    door.wait_for(SUBJECT_PROMPT, row=7)
    for screen in (door.console, door.caller):
        assert screen.row(2).rstrip() == FROM, screen.dump()
        assert screen.row(3).rstrip() == TO, screen.dump()
        assert screen.row(4).rstrip().endswith(" " * 23 + "Message Subject : None"), screen.dump()
    time = sent_time(door.caller, 4)
    assert sent_time(door.console, 4) == time
    assert "09:00:00" <= time <= "09:05:00"

    door.types(b"modem prices\r")
    door.wait_for("1>", screen=door.caller, row=7)
    door.wait_for("1>", row=7)
    header = "Sent On: 03-14-2026 At: %s%sMessage Subject : MODEM PRICES" % (time, " " * 16)
    for screen in (door.console, door.caller):
        assert screen.row(4).rstrip() == header, screen.dump()
        assert screen.row(5).rstrip() == BAR, screen.dump()
        assert screen.row(6).rstrip() == "Dear Dale,", screen.dump()
    door.types(b"Do you ship the 2400 modem\r\rto Canada?\rEnd\r")
    door.wait_for(DECISION, screen=door.caller, row=11)
    door.wait_for(DECISION, row=11)
    for row in range(2, 12):
        assert door.caller.row(row) == door.console.row(row), row
    door.types(b"s")
    door.wait_for("Saving Your Message Now!", screen=door.caller, row=10)
    door.wait_for("Saving Your Message Now!", row=10)
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)

    expected = b"".join(line + b"\r\n" for line in [
        b" ",
        FROM.encode(),
        header.encode(),
        BAR_CP437,
        b"Dear Dale,",
        b"DO YOU SHIP THE 2400 MODEM",
        b"",
        b"TO CANADA?",
        b" ",
        b" ",
    ])
    assert (door.workdir / "MESSAGE.TXT").read_bytes() == expected

    door.types(b"7")
    assert door.wait_exit() == 0


def test_letters_typed_as_utf8_or_as_cp437_are_stored_as_the_cp437_letter(door):
    # A CP437 line behind a BBS that converts only the door's output: a UTF-8
    # caller's "é" comes as C3 A9, a CP437 caller's as 82h; both are the letter.
    # A CP437 caller's "├" (C3h) typed alone still counts once nothing follows.
    name_com1(door.workdir)
    line = door.add_caller_line()
    door.start(clock=CLOCK, env={"DOOR_COM1": line})
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
    door.wait_for(MENU_PROMPT, screen=door.caller)
    door.types(b"4")
    door.wait_for(SUBJECT_PROMPT, screen=door.caller, row=7)
    door.types(b"caf\xc3\xa9\r")
    door.wait_for("1>", screen=door.caller, row=7)
    assert door.caller.row(4).rstrip().endswith("Message Subject : CAFé"), door.caller.dump()
    door.types(b"un caf\x82\r")
    door.wait_for("2>", screen=door.caller)
    door.types(b"\xc3")
    door.wait_for("2>├", screen=door.caller)
    door.types(b"x\rEnd\r")
    door.wait_for(DECISION, screen=door.caller)
    door.types(b"s")
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
    message = (door.workdir / "MESSAGE.TXT").read_bytes()
    assert b"Message Subject : CAF\x82\r\n" in message, message
    assert b"\r\nUN CAF\x82\r\n\xc3X\r\n" in message, message
    assert b"\xc3\xa9" not in message, message
    door.types(b"7")
    assert door.wait_exit() == 0
