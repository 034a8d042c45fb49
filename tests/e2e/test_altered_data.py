"""A catalogue file that is not the shipped one, and the sysop's keys and the
keyboard time-out at the key prompt of that screen."""

from conftest import GOODBYE, door_log, drop_file_lines

ALTERED = "Some One Has Altered The Data File!  Restore From Archive To Continue!"
F4 = b"\x1bOS"
F10 = b"\x1b[21~"


def alter_quick_list(directory):
    with open(directory / "QUILIST.DAT", "ab") as quick_list:
        quick_list.write(b"x")


def test_one_byte_longer_catalogue_shows_the_altered_screen(door):
    alter_quick_list(door.workdir)
    original = (door.workdir / "DOOR.SYS").read_bytes()
    door.start()
    door.wait_for(ALTERED)
    door.wait_for("You May Down Load The File QUINTAR.ARJ From Vorlane BBS (")
    door.wait_for("Press Any Key To Continue!")
    assert not door.console.find("Good Morning")
    door.key("x")
    door.wait_for(GOODBYE)
    assert door.wait_exit() == 0
    assert not door.console.find("Quintaro Main Selection Menu")
    assert (door.workdir / "DOOR.SYS").read_bytes() != original
    assert len(drop_file_lines(door.workdir)) == 30


def test_sysop_chat_and_page_bell_at_a_prompt(door):
    alter_quick_list(door.workdir)
    door.start(clock="09:00:00*2")
    door.wait_for("Press Any Key To Continue!")
    door.wait_for("Timeleft", row=24)
    toggles = door.console.row(24)[39:44]
    assert "B" in toggles  # the shipped DOOR.SYS says Y on line 8

    door.key(F4)
    door.wait_until(lambda: "B" not in door.console.row(24)[39:44], "the page bell gone")
    door.key(F4)
    door.wait_until(lambda: "B" in door.console.row(24)[39:44], "the page bell shown")

    door.key(F10)
    door.wait_for("Sysop started chat at 09:")
    door.wait_for("Hello, Martin Keele. This is Dale Harrow.")
    door.key(b"\x1b")
    door.wait_for("Sysop ended chat at 09:")
    # The chat is over once it says so: the next key answers the prompt.
    door.key("x")
    door.wait_for(GOODBYE)
    assert door.wait_exit() == 0
    assert len(drop_file_lines(door.workdir)) == 30


def test_keyboard_time_out_ends_the_run(door):
    alter_quick_list(door.workdir)
    door.start(clock="09:00:00*60")  # five minutes of door time in five seconds
    door.wait_for("Press Any Key To Continue!")
    door.wait_for("Sorry, but your keyboard time has expired!", timeout=15)
    # Five minutes on the door's clock after the prompt's start at 09:00, not sooner.
    clocks = [clock for _, clock, _, text in door_log(door.workdir) if "Keyboard time-out" in text]
    assert len(clocks) == 1 and clocks[0] >= "09:05:00", door_log(door.workdir)
    door.wait_for(GOODBYE)
    assert door.wait_exit() == 0
    lines = drop_file_lines(door.workdir)
    assert 990 <= int(lines[18]) <= 999
