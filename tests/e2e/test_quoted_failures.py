"""Failures that quote outside text with control bytes in it: a configuration
or drop-file path holding an escape sequence or a bell, and a printer command
that writes escape sequences to the terminal and on its standard error and
fails. The console, standard error and the door log show each control byte as
a caret and its letter; the caller sees the printer texts alone; no terminal's
title changes."""

import os

import pytest

from conftest import DOOR_LOG, MENU_PROMPT, MENU_TITLE, logged_texts, name_com1
from harness import run_to_end

PRINTER_TITLE = "Quintaro Printer Selection Menu"
NOT_FOUND = "Printer Not Found As LPT1 Or Not Ready!"
CORRECT = "Please Correct The Problem And Press Any Key To Continue"
CLOCK = "2026-03-14T09:00:00*10"
TITLE = b"\x1b]0;PWNED\x07"

# A spooler that retitles the terminal it finds and fails, saying so with
# escape sequences on its standard error.
PRINTER = ("|printf '\\033]0;PWNED\\007' 2>/dev/null >/dev/tty; "
           "printf 'lp: \\033[2J\\033]0;PWNED\\007gone\\n' >&2; exit 1")
REASON = ('printer command "%s" failed with exit status 1: lp: ^[[2J^[]0;PWNED^Ggone'
          % PRINTER[1:])


def clean_lines(data, what):
    """No control byte but the line ends."""
    for line in data.replace(b"\r\n", b"\n").split(b"\n"):
        assert all(b >= 0x20 and b != 0x7F for b in line), (what, line)


def configure(folder, drop_path):
    config = (folder / "QUINTARO.CFG").read_bytes().split(b"\r\n", 1)
    (folder / "QUINTARO.CFG").write_bytes(drop_path + b"\r\n" + config[1])


def damaged_door_sys(folder):
    name = b"N" + TITLE + b"DOOR.SYS"
    configure(folder, name)
    (folder / os.fsdecode(name)).write_bytes(b"COM0:\r\n0\r\n8\r\n")


START_FAILURES = [
    ("configuration file", [b"\x1b]0;PWNED\x07.CFG"], None,
     "Configuration file ( ^[]0;PWNED^G.CFG ) not found!"),
    ("drop-file path", [b"QUINTARO.CFG"], lambda d: configure(d, b"DR\x1b[2JOP\x07.SYS"),
     "Could not find ( DR^[[2JOP^G.SYS )!"),
    ("damaged drop file", [b"QUINTARO.CFG"], damaged_door_sys,
     "Drop file ( N^[]0;PWNED^GDOOR.SYS ) is damaged: it has 3 lines, 30 are needed"),
]


@pytest.mark.parametrize("what, args, prepare, message", START_FAILURES,
                         ids=[f[0] for f in START_FAILURES])
def test_a_path_with_control_bytes_in_a_start_up_failure_head_less(
        store_dir, what, args, prepare, message):
    if prepare:
        prepare(store_dir)
    result = run_to_end(store_dir, args, clock="2026-03-14T09:00:00")
    assert result.returncode != 0
    assert result.stderr == message.encode() + b"\n"
    assert logged_texts(store_dir) == [message]
    clean_lines((store_dir / DOOR_LOG).read_bytes(), "log")


@pytest.mark.parametrize("args, drop_path, message", [
    (("\x1b]0;PWNED\x07.CFG",), None, "Configuration file ( ^[]0;PWNED^G.CFG ) not found!"),
    (("QUINTARO.CFG",), b"DR\x1b]0;PWNED\x07OP.SYS", "Could not find ( DR^[]0;PWNED^GOP.SYS )!"),
], ids=["configuration file", "drop-file path"])
def test_a_path_with_control_bytes_on_the_console(door, args, drop_path, message):
    if drop_path:
        configure(door.workdir, drop_path)
    line = door.add_caller_line()
    door.start(args=args, env={"DOOR_COM1": line})
    door.wait_for(message)
    assert door.wait_exit() != 0  # and whatever the door had sent taken in
    assert TITLE not in door.console.raw
    assert door.console.screen.title == ""
    # The caller on the pty is told too, the bytes shown as text there as well.
    assert door.caller.raw == b"\r\n" + message.encode() + b"\r\n"


def start_caller(door):
    name_com1(door.workdir)
    line = door.add_caller_line()
    door.start(clock=CLOCK, env={"DOOR_COM1": line, "DOOR_LPT1": PRINTER})
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
    # This run's tags: one left from before the run would be removed at its start.
    (door.workdir / "Quintar1.TXT").write_bytes(b"tagged\r\n")
    door.wait_for(MENU_PROMPT, screen=door.caller)


def test_a_failing_printer_shows_the_caller_its_texts_and_the_sysop_its_reason(door):
    start_caller(door)
    door.types(b"5")
    door.wait_for(PRINTER_TITLE, screen=door.caller, row=5)
    mark = len(door.caller.raw)
    door.types(b"1")
    door.wait_for(CORRECT, screen=door.caller, row=12)
    door.wait_for(NOT_FOUND, row=10)
    # The caller: the printer text, a blank row, the prompt; nothing of the reason.
    assert [door.caller.row(r).rstrip() for r in (10, 11, 12)] == [NOT_FOUND, "", CORRECT]
    sent = door.caller.raw[mark:]
    assert b"printer command" not in sent and b"PWNED" not in sent
    assert sent.count(b"\x1b[2J") == 2  # the failure's screen and the preparing one
    # The sysop: the reason from row 11, its control bytes as carets.
    door.wait_for(CORRECT)
    at = door.console.find(CORRECT)[0]
    shown = "".join(door.console.row(r) for r in range(11, at)).rstrip()
    assert shown == REASON, door.console.dump()
    door.types(b"x")
    door.wait_for(PRINTER_TITLE, screen=door.caller, row=5)
    door.types(b"3")
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
    door.types(b"7")
    assert door.wait_exit() == 0
    # Neither the command (through /dev/tty) nor the door retitled a terminal.
    assert TITLE not in door.console.raw and TITLE not in door.caller.raw
    assert door.console.screen.title == "" and door.caller.screen.title == ""
    assert logged_texts(door.workdir) == ["Printer failure: " + REASON]
    clean_lines((door.workdir / DOOR_LOG).read_bytes(), "log")


@pytest.mark.parametrize("on_line", [False, True],
                         ids=["standard error a file", "standard error the caller's line"])
def test_a_failing_printer_head_less(handed_over, on_line):
    run = handed_over
    name_com1(run.workdir)
    run.caller_pty()
    run.start_handed_over("stdio", clock=CLOCK, env={"DOOR_LPT1": PRINTER},
                          stderr_on_line=on_line)
    run.wait_for(MENU_TITLE, screen=run.caller, row=6)
    (run.workdir / "Quintar1.TXT").write_bytes(b"tagged\r\n")
    run.wait_for(MENU_PROMPT, screen=run.caller)
    run.types(b"5")
    run.wait_for(PRINTER_TITLE, screen=run.caller, row=5)
    run.types(b"1")
    run.wait_for(CORRECT, screen=run.caller, row=12)
    run.types(b"x")
    run.wait_for(PRINTER_TITLE, screen=run.caller, row=5)
    run.types(b"3")
    run.wait_for(MENU_TITLE, screen=run.caller, row=6)
    run.types(b"7")
    assert run.wait_exit() == 0
    assert b"printer command" not in run.caller.raw and b"PWNED" not in run.caller.raw
    assert run.caller.screen.title == ""
    assert logged_texts(run.workdir) == ["Printer failure: " + REASON]
    if not on_line:
        stderr = (run.workdir.parent / "door-stderr.txt").read_bytes()
        assert ("Printer failure: " + REASON).encode() + b"\n" in stderr
        clean_lines(stderr, "standard error")
