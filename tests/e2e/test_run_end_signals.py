"""A head-less run that the BBS (or a sysop) ends with a signal: it ends through
the door's exit, with the drop file written back, and the door log says what
happened: a hang-up is a lost carrier, SIGTERM and SIGINT a termination. A door
log that is a second name of the drop file takes none of the door's lines."""

import signal

import pytest

from conftest import DOOR_LOG, MENU_PROMPT, MENU_TITLE, drop_file_lines, logged_texts, name_com1

CLOCK = "2026-03-14T09:00:00*10"

ENDINGS = [
    (signal.SIGTERM, "Terminated by signal 15: the run ends"),
    (signal.SIGINT, "Terminated by signal 2: the run ends"),
    (signal.SIGHUP, "Carrier lost: the run ends"),
]


def run_at_the_menu(run):
    name_com1(run.workdir)
    run.caller_pty()
    run.start_handed_over("stdio", clock=CLOCK)
    run.wait_for(MENU_TITLE, screen=run.caller, row=6)
    run.wait_for(MENU_PROMPT, screen=run.caller)


@pytest.mark.parametrize("number,logged", ENDINGS, ids=[e[0].name for e in ENDINGS])
def test_a_signal_ends_the_run_through_the_exit_and_the_log_says_which(handed_over, number,
                                                                      logged):
    run = handed_over
    run_at_the_menu(run)
    run.signal(number)
    assert run.wait_exit() == 0
    assert logged_texts(run.workdir) == [logged]
    assert logged in run.stderr()
    lines = drop_file_lines(run.workdir)
    assert len(lines) == 30 and lines[0] == "COM1:"
    assert 990 <= int(lines[18]) <= 999  # the exit wrote the time left back


def test_a_door_log_that_is_a_hard_link_to_the_drop_file_is_refused(handed_over):
    run = handed_over
    drop_file = run.workdir / "DOOR.SYS"
    name_com1(run.workdir)
    (run.workdir / DOOR_LOG).hardlink_to(drop_file)
    run.caller_pty()
    run.start_handed_over("stdio", clock=CLOCK)
    run.wait_for(MENU_TITLE, screen=run.caller, row=6)
    run.wait_for(MENU_PROMPT, screen=run.caller)
    run.signal(signal.SIGTERM)
    assert run.wait_exit() == 0
    assert ("Could not write the door log: QUINTARO.LOG: not a file of its own (2 names: "
            "a hard link to another file); not written") in run.stderr()
    # The event reached neither name of the file, and the run still wrote the
    # drop file back whole.
    assert b"Terminated" not in (run.workdir / DOOR_LOG).read_bytes()
    lines = drop_file_lines(run.workdir)
    assert len(lines) == 30 and not any("Terminated" in line for line in lines)
    assert 990 <= int(lines[18]) <= 999
