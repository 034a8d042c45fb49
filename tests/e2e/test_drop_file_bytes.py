"""A caller's name with control bytes (a window title, a screen clear, a
terminal reset, a NUL, a bell, DEL) in each kind of drop file, with the real
door and a caller on a pty: the caller leaves a message and tags an entry.
MESSAGE.TXT's "From :" line and the tag file's head hold the name with blanks
where the control bytes stood, the CP437 letters kept; no control byte reaches
either screen (neither terminal's title changes), the log or those files."""

import struct

import pytest

from conftest import (AFTER_TAG, DECISION, MENU_PROMPT, MENU_TITLE, SELECTION, TAG_PROMPT, crlf,
                      door_log)

SUBJECT_PROMPT = "Please Enter Subject For Message You Are Sending: "
CLOCK = "2026-03-14T09:00:00*10"


def door_sys(name):
    return crlf([b"COM1:", b"38400", b"8", b"1", b"N", b"Y", b"N", b"Y", b"Y", name,
                 b"Springdale, AR", b"501 555-0123", b"501 555-0199", b"SECRET", b"110",
                 b"42", b"03/01/26", b"3600", b"60", b"GR", b"N", b"1", b"0", b"12/31/99",
                 b"7", b"Z", b"3", b"4", b"123456", b"1024"])


def field(record, offset, size, text):
    record[offset:offset + size] = text[:size].ljust(size)


def pcboard14(name):
    record = bytearray(b" " * 128)
    field(record, 4, 2, b"0")
    field(record, 6, 2, b"0")
    field(record, 11, 1, b"Y")
    field(record, 13, 5, b"38400")
    field(record, 18, 5, b"38400")
    record[23:25] = struct.pack("<h", 57)
    field(record, 84, 25, name)
    record[109:111] = struct.pack("<h", 60)
    record[111] = 1
    field(record, 125, 1, b"1")
    return bytes(record)


def pcboard12(name):
    record = bytearray(b" " * 128)
    field(record, 4, 2, b"0")
    field(record, 6, 2, b"0")
    field(record, 10, 4, b"9600")
    field(record, 14, 27, name)
    field(record, 56, 2, b"Y")
    record[70:72] = struct.pack("<h", 812)
    record[76:80] = struct.pack("<f", 3600.0)
    return bytes(record)


def callinfo(name):
    return crlf([name, b"3", b"Portland, OR", b"50", b"60", b"COLOR", b"HIDDEN", b"812",
                 b"12", b"09:00", b"09:00", b"1", b"0", b"0", b"2048", b"0",
                 b"555-222-3333", b"03/01/26", b"EXPERT", b"Z", b"03/01/26", b"17", b"23",
                 b"1", b"5", b"6", b"8", b"REMOTE", b"COM1"])


def dorinfo(name):
    first, last = name.split(b" ", 1)
    return crlf([b"Vorlane BBS", b"Dale", b"Harrow", b"COM1", b"9600 BAUD,N,8,1", b"0", first,
                 last, b"Neverland", b"1", b"30", b"60"])


def door32(name):
    return crlf([b"1", b"5", b"38400", b"Mystic 1.12", b"17", name, b"alias", b"30", b"60",
                 b"1", b"1"])


# Each kind with a hostile name as the BBS wrote it, the name as the door shows
# and writes it (control bytes as blanks, leading blanks gone), its node, and
# the command line's kind word.
KINDS = [
    ("DOOR.SYS", door_sys, b"\x1b]0;PWNED\x07Alice Moor", b"]0;PWNED Alice Moor", 1, None),
    ("PCBOARD.SYS", pcboard14, b"Ali\x00ce \x81ber", b"Ali ce \x81ber", 1, None),
    ("PCBOARD.SYS", pcboard12, b"\x1b[2J\x1b[31mBob Kay", b"[2J [31mBob Kay", 0, "PCB121"),
    ("CALLINFO.BBS", callinfo, b"Eve\x07\x0e Jones\x1b]0;PWNED\x07", b"Eve   Jones ]0;PWNED ",
     1, None),
    ("DORINFO1.DEF", dorinfo, b"\x1b]0;PWNED\x07Dora Moor\x7f", b"]0;PWNED Dora Moor ", 1, None),
    ("DOOR32.SYS", door32, b"J\x81rgen\x00\x1bc Kay", b"J\x81rgen  c Kay", 1, None),
]


def no_control_bytes(data, what):
    """Lines of data hold no byte below 20h and no DEL; CR LF only as line ends."""
    for line in data.split(b"\r\n"):
        assert all(b >= 0x20 and b != 0x7F for b in line), (what, line)


def caller_stream_is_clean(raw):
    """The door sends only CSI sequences (colours, clears, cursor), CR LF, and
    text: no other control byte, and every ESC starts an ESC [."""
    for at, byte in enumerate(raw):
        if byte == 0x1B:
            assert raw[at + 1:at + 2] == b"[", raw[max(0, at - 40):at + 40]
        elif byte < 0x20 or byte == 0x7F:
            assert byte in (0x0D, 0x0A, 0x08), (hex(byte), raw[max(0, at - 40):at + 40])


def configure(folder, kind_file, contents):
    config = (folder / "QUINTARO.CFG").read_bytes().split(b"\r\n", 1)
    (folder / "QUINTARO.CFG").write_bytes(kind_file.encode() + b"\r\n" + config[1])
    (folder / kind_file).write_bytes(contents)


@pytest.mark.parametrize("kind_file, make, written, shown, node, word", KINDS,
                         ids=[k[0] + (" " + k[5] if k[5] else "") for k in KINDS])
def test_a_hostile_name_in_the_drop_file_reaches_no_file_or_screen_raw(
        door, kind_file, make, written, shown, node, word):
    configure(door.workdir, kind_file, make(written))
    line = door.add_caller_line()
    args = ("QUINTARO.CFG",) + ((word,) if word else ())
    door.start(args=args, clock=CLOCK, env={"DOOR_COM1": line})
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
    door.wait_for(MENU_PROMPT, screen=door.caller)
    from_line = b"From : " + shown + b", Calling Vorlane BBS Node  %d" % node

    door.types(b"4")
    door.wait_for(SUBJECT_PROMPT, screen=door.caller, row=7)
    door.wait_for(SUBJECT_PROMPT, row=7)
    for screen in (door.caller, door.console):
        assert screen.row(2).rstrip() == from_line.decode("cp437").rstrip(), screen.dump()
    door.types(b"name\r")
    door.wait_for("1>", screen=door.caller, row=7)
    door.types(b"hello\rend\r")
    door.wait_for(DECISION, screen=door.caller)
    door.types(b"s")
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
    message = (door.workdir / "MESSAGE.TXT").read_bytes()
    assert message.split(b"\r\n")[1] == from_line
    no_control_bytes(message, "MESSAGE.TXT")

    door.types(b"3")
    door.wait_for(SELECTION, screen=door.caller, row=20)
    door.types(b"modem\r")
    door.wait_for(TAG_PROMPT, screen=door.caller, row=13)
    door.types(b"t\r")
    door.wait_for(AFTER_TAG, screen=door.caller, row=10)
    tags = (door.workdir / ("Quintar%d.TXT" % node)).read_bytes()
    assert tags.split(b"\r\n")[6] == (
        b"This Information Sent To " + shown + b", On 03-14-2026, From Quintaro.")
    no_control_bytes(tags, "tag file")

    door.types(b"q")
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
    door.types(b"7")
    assert door.wait_exit() == 0

    caller_stream_is_clean(door.caller.raw)
    # An OSC that reached either terminal would have set its title.
    assert door.caller.screen.title == ""
    assert door.console.screen.title == ""
    for sequence in (b"\x1b]", b"\x1bc", b"\x07", b"\x00", b"\x0e"):
        assert sequence not in door.console.raw, sequence
    door_log(door.workdir)  # every line whole, with no control byte
    log = door.workdir / "QUINTARO.LOG"
    no_control_bytes(log.read_bytes() if log.exists() else b"", "log")
    if kind_file == "CALLINFO.BBS":  # written back from the record
        assert (door.workdir / kind_file).read_bytes().split(b"\r\n")[0] == shown
