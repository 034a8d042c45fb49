"""The door log of a head-less run (DOOR_CONSOLE=none, the caller on a line the
BBS hands over): a lost carrier leaves its line with date, time and node, and a
store failure is logged without a copy reaching the caller when standard error
is the caller's own line."""

from conftest import GOODBYE, MENU_TITLE, door_log, drop_file_lines, logged_texts, name_com1

CLOCK = "2026-03-14T09:00:00*10"


# The caller's pty closes under the door: a lost carrier. (A hang-up signal
# from the BBS is logged the same way, see test_caller_faults.)
def test_a_caller_who_hangs_up_is_logged_head_less(handed_over):
    run = handed_over
    name_com1(run.workdir)
    run.caller_pty()
    run.start_handed_over("stdio", clock=CLOCK)
    run.wait_for(MENU_TITLE, screen=run.caller, row=6)
    run.wait_for("Use + and - to move", screen=run.caller)
    run.hang_up_caller()
    assert run.wait_exit() == 0
    [(date, clock, node, text)] = door_log(run.workdir)
    assert (date, clock[:4], node, text) == ("2026-03-14", "09:0", 1, "Carrier lost: the run ends")
    assert "Carrier lost: the run ends" in run.stderr()
    assert 990 <= int(drop_file_lines(run.workdir)[18]) <= 999  # the exit ran


def test_no_copy_of_a_logged_failure_reaches_a_caller_on_standard_error(handed_over):
    run = handed_over
    name_com1(run.workdir)
    (run.workdir / "MESSAGE.TXT").mkdir()  # the message cannot be saved
    run.caller_pty()
    run.start_handed_over("stdio", clock=CLOCK, stderr_on_line=True)
    run.wait_for(MENU_TITLE, screen=run.caller, row=6)
    run.wait_for("Use + and - to move", screen=run.caller)
    run.types(b"4")
    run.wait_for("Please Enter Subject For Message You Are Sending: ", screen=run.caller)
    run.types(b"shipping\r")
    run.wait_for("1>", screen=run.caller)
    run.types(b"How long to Oslo?\rend\r")
    run.wait_for("< S > Save To This Message!", screen=run.caller)
    run.types(b"s")
    run.wait_for("Sorry, Your Message Could Not Be Saved!", screen=run.caller)
    run.wait_for(MENU_TITLE, screen=run.caller, row=6)
    run.wait_for("Use + and - to move", screen=run.caller)
    run.types(b"7")
    run.wait_for(GOODBYE, screen=run.caller)
    assert run.wait_exit() == 0
    [logged] = logged_texts(run.workdir)
    assert logged.startswith("Message not saved: MESSAGE.TXT"), logged
    assert b"Message not saved" not in run.caller.raw
