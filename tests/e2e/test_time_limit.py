"""The caller's time limit at the main menu and at a prompt, on a fast clock."""

from conftest import drop_file_lines, set_drop_file_lines

TIME_UP = "Sorry, but your time is up!"


def test_time_running_out_at_the_main_menu_ends_the_run_with_no_time_left(door):
    set_drop_file_lines(door.workdir, {19: "3"})
    door.start(clock="09:00:00*120")  # three door minutes in a second and a half
    door.wait_for("Use + and - to move and Enter to select or type the number")
    row, _ = door.wait_for(TIME_UP)
    assert row > door.console.find("Use + and -")[0], "the notice goes below the menu"
    assert door.console.find("<4>... Enter A Message")
    assert door.wait_exit() == 0
    lines = drop_file_lines(door.workdir)
    assert int(lines[18]) == 0
    assert int(lines[17]) == 0


def test_warnings_at_a_prompt_come_once_each_then_the_time_is_up(door):
    with open(door.workdir / "QUILIST.DAT", "ab") as quick_list:
        quick_list.write(b"x")
    set_drop_file_lines(door.workdir, {19: "4"})  # up before the keyboard time-out
    door.start(clock="09:00:00*60")
    door.wait_for("Press Any Key To Continue!")
    door.wait_for(TIME_UP, timeout=15)
    assert door.wait_exit() == 0
    text = door.console.text()
    assert "You have 5 minutes remaining." not in text
    for warning in ("You have 3 minutes remaining.", "You have 1 minute remaining."):
        assert text.count(warning) == 1, warning
    assert "keyboard time" not in text
    assert text.count(TIME_UP) == 1
    assert int(drop_file_lines(door.workdir)[18]) == 0
