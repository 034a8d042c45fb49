"""A caller handed over by a BBS: on standard I/O (a pty or a socket) or on an
inherited socket. The caller gets the whole run on that line, and nothing the
caller types counts as the sysop's keys."""

import pytest

from conftest import GOODBYE, MENU_TITLE, drop_file_lines, name_com1

GOODBYE_TOO = "Have A Good Day And Enjoy!"
ALTERED = "Some One Has Altered The Data File!  Restore From Archive To Continue!"
F10 = b"\x1b[21~"

# How a BBS hands the caller over: the line setting and the kind of descriptor.
LINES = [
    pytest.param("stdio", "pty", id="stdio pty"),
    pytest.param("stdio", "socket", id="stdio socket"),
    pytest.param("fd", "socket", id="inherited socket"),
]


def open_line(run, kind):
    return run.caller_pty() if kind == "pty" else run.caller_socket()


def alter_quick_list(directory):
    with open(directory / "QUILIST.DAT", "ab") as quick_list:
        quick_list.write(b"x")


@pytest.mark.parametrize("setting, kind", LINES)
def test_caller_sees_welcome_and_menu_and_quits_with_seven(handed_over, setting, kind):
    run = handed_over
    name_com1(run.workdir)
    open_line(run, kind)
    run.start_handed_over(setting)
    caller = run.caller
    run.wait_for("Good Morning, Martin Keele", screen=caller, row=2)
    run.wait_for("Vorlane Store (Quintaro) Local Version", screen=caller)
    colours = {caller.cell(row, 40).fg for row in range(4, 19)}
    assert len(colours - {"default"}) >= 3, caller.dump()
    run.wait_for(MENU_TITLE, screen=caller, row=6)
    run.wait_for("Martin Keele, You Have 999 Minutes To Enjoy Quintaro", screen=caller, row=3)
    run.wait_for("<7>................. Ouit Quintaro And Return To Vorlane BBS  <",
                 screen=caller, row=14)
    run.wait_until(lambda: caller.cell(8, 10).reverse, "the bar on item 1")

    run.types(b"7")
    run.wait_for(GOODBYE, screen=caller)
    run.wait_for(GOODBYE_TOO, screen=caller)
    assert run.wait_exit() == 0
    lines = drop_file_lines(run.workdir)
    assert len(lines) == 30
    assert lines[0] == "COM1:"
    assert lines[1] == "38400"  # the BBS's own line, kept as it wrote it
    assert lines[19] == "GR"
    assert 990 <= int(lines[18]) <= 999
    assert run.stderr() == ""


@pytest.mark.parametrize("setting, kind", LINES)
def test_caller_function_key_sequence_is_one_answer_not_a_chat(handed_over, setting, kind):
    run = handed_over
    name_com1(run.workdir)
    alter_quick_list(run.workdir)
    open_line(run, kind)
    run.start_handed_over(setting)
    run.wait_for(ALTERED, screen=run.caller)
    run.wait_for("Press Any Key To Continue!", screen=run.caller)
    run.types(F10)
    run.wait_for(GOODBYE, screen=run.caller)
    assert run.wait_exit() == 0
    assert b"chat" not in run.caller.raw
    assert b"This is Dale Harrow" not in run.caller.raw
    assert len(drop_file_lines(run.workdir)) == 30


def test_caller_on_stdio_beside_a_sysop_console_keeps_the_two_apart(handed_over):
    # The sysop's console is the door's terminal and the caller's line a socket
    # on standard I/O: the caller's F10 answers the prompt, the sysop's starts a
    # chat.
    run = handed_over
    name_com1(run.workdir)
    alter_quick_list(run.workdir)
    run.caller_socket()
    run.start_handed_over("stdio", console=True)
    for screen in (run.console, run.caller):
        run.wait_for("Press Any Key To Continue!", screen=screen)
    run.wait_for("Timeleft", row=24)
    assert "(38400)" in run.console.row(24)

    run.key(F10)
    run.wait_for("Sysop started chat at 09:")
    run.wait_for("Hello, Martin Keele. This is Dale Harrow.", screen=run.caller)
    run.key(b"\x1b")
    run.wait_for("Sysop ended chat at 09:", screen=run.caller)
    chats = run.caller.raw.count(b"Sysop started chat")

    run.types(F10)
    run.wait_for(GOODBYE, screen=run.caller)
    run.wait_for(GOODBYE)
    assert run.wait_exit() == 0
    assert run.caller.raw.count(b"Sysop started chat") == chats == 1
    assert len(drop_file_lines(run.workdir)) == 30


@pytest.mark.parametrize("setting, kind", LINES)
def test_caller_hanging_up_ends_the_run_through_the_exit(handed_over, setting, kind):
    run = handed_over
    name_com1(run.workdir)
    open_line(run, kind)
    run.start_handed_over(setting, console=True)
    run.wait_for(MENU_TITLE, screen=run.caller, row=6)
    run.wait_for(MENU_TITLE, row=6)
    run.wait_for("Use + and - to move")
    run.hang_up_caller()
    run.wait_for("Carrier Dropped...")
    assert run.wait_exit() == 0
    lines = drop_file_lines(run.workdir)
    assert lines[1] == "38400"  # kept as the BBS wrote it
    assert 990 <= int(lines[18]) <= 999


def test_caller_terminal_on_stdio_is_given_back_as_it_was(handed_over):
    """A BBS that shares its terminal with the door must find it cooked and
    blocking again after the run, with the good-bye delivered."""
    import fcntl
    import os
    import termios

    run = handed_over
    name_com1(run.workdir)
    slave = run.caller_pty()
    # Our own handle on the same open file description as the door's stdio.
    shared = os.dup(slave)
    try:
        before = termios.tcgetattr(shared)
        run.start_handed_over("stdio")
        caller = run.caller
        run.wait_for(MENU_TITLE, screen=caller, row=6)  # the line is taken over as it opens
        assert not termios.tcgetattr(shared)[3] & termios.ICANON  # raw while it runs

        run.types(b"7")
        run.wait_for(GOODBYE_TOO, screen=caller)
        assert run.wait_exit() == 0
        after = termios.tcgetattr(shared)
        assert after[3] == before[3] and after[0] == before[0] and after[1] == before[1]
        assert not fcntl.fcntl(shared, fcntl.F_GETFL) & os.O_NONBLOCK
    finally:
        os.close(shared)
