"""The store in a real terminal: the sysop's console is a tmux pane read back
with capture-pane, the caller is a pty rendered by a terminal emulator. Both
show the same texts through the main menu, a message (item 4) and the quit
(item 7). The console in a terminal of 80x24, in a smaller one and resized
during a run, and the attributes it leaves the terminal in."""

import re
import shutil

import pytest

from conftest import (DECISION, GOODBYE, MENU_TITLE, drop_file_lines, logged_texts, name_com1,
                      set_drop_file_lines)
from harness import BINARY, ROWS, TmuxDoor

SUBJECT_PROMPT = "Please Enter Subject For Message You Are Sending: "


@pytest.fixture
def tmux_door(store_dir):
    if shutil.which("tmux") is None:
        pytest.fail("tmux is not installed (./test installs it when run as root)")
    if not BINARY.exists():
        pytest.fail("%s is not built" % BINARY)
    run = TmuxDoor(store_dir)
    yield run
    run.stop()


def assert_same_text(door, rows, showing):
    """Console pane and caller show the same text on these rows (the status rows
    24 and 25 are the sysop's alone). Each side is taken as it last stood with
    showing on it, so a screen the door leaves after a pause is compared whole."""
    last = {}

    def same():
        for side, shown in (("console", door.console_rows()), ("caller", door.caller_rows())):
            if any(showing in line for line in shown):
                last[side] = shown
        console, caller = last.get("console"), last.get("caller")
        return console and caller and all(console[row - 1] == caller[row - 1] for row in rows)
    door.wait_until(same, "the same text on both with %r on them" % showing)


def test_menu_message_and_quit_read_the_same_in_tmux_and_on_the_caller(tmux_door):
    door = tmux_door
    name_com1(door.workdir)
    door.start(clock="2026-03-14T09:00:00*10")

    door.wait_both("Good Morning, Martin Keele", row=2)
    door.wait_both(MENU_TITLE, row=6)
    door.wait_both("Use + and - to move and Enter to select or type the number")
    assert_same_text(door, range(1, 24), "Use + and - to move")
    assert "Timeleft" in door.console_rows()[23]  # the sysop's status rows

    door.types(b"4")
    door.wait_both(SUBJECT_PROMPT, row=7)
    assert_same_text(door, range(1, 24), SUBJECT_PROMPT.rstrip())
    assert door.console_rows()[1] == "From : Martin Keele, Calling Vorlane BBS Node  1"

    door.types(b"shipping\r")
    door.wait_both("1>", row=7)
    door.types(b"How long to Oslo?\rend\r")
    door.wait_both(DECISION, row=9)
    assert_same_text(door, range(1, 24), DECISION.rstrip())
    # The bar's double lines reach the pane as the same glyphs the caller sees.
    assert door.console_rows()[4].startswith("\u2550" * 21 + "< Type End")

    door.types(b"s")
    door.wait_both("Saving Your Message Now!", row=10)
    assert_same_text(door, range(1, 24), "Saving Your Message Now!")
    door.wait_both(MENU_TITLE, row=6)
    assert (door.workdir / "MESSAGE.TXT").read_bytes().count(b"HOW LONG TO OSLO?\r\n") == 1

    door.types(b"7")
    door.wait_both(GOODBYE)
    door.wait_both("Have A Good Day And Enjoy!")
    door.wait_exit()
    # The last screen stays in the pane; tmux's own line about the ended pane may
    # have scrolled it, so the texts are compared in order, not by row. tmux may
    # still be drawing what the door wrote last.
    caller = [row for row in door.caller_rows() if row]

    def console_rows():
        return [row for row in door.console_rows() if row and not row.startswith("Pane is dead")]
    door.wait_until(lambda: console_rows()[:len(caller)] == caller, "the caller's last screen")
    console = console_rows()
    assert "Timeleft" in console[len(caller)]  # then the status rows


def test_a_start_up_failure_stays_on_row_1_of_a_terminal_of_25_rows(tmux_door):
    door = tmux_door
    door.start(clock="09:00:00", args=("NOSUCH.CFG",), then_wait=True)
    door.wait_exit()
    rows = door.console_rows()
    assert rows[0] == "Configuration file ( NOSUCH.CFG ) not found!", "\n".join(rows)
    assert door.cursor() == (2, 1)  # the shell's prompt goes on the next line


def quit_and_read_the_last_screen(door, rows, term):
    name_com1(door.workdir)
    door.start(clock="2026-03-14T09:00:00*10", then_wait=True, rows=rows, term=term)
    door.wait_both(MENU_TITLE, row=6)
    door.types(b"7")
    door.wait_both(GOODBYE)
    door.wait_exit()
    return door.console_rows(), door.caller_rows()


# The run's last screen fills a terminal of 25 rows, status rows and all: it
# scrolls by one line, so that the shell's prompt starts on a line of its own
# below the status rows instead of on them. Where the terminal has an alternate
# screen the door paints the last screen anew; vt100 has none.
TERMINALS = ["tmux-256color", "vt100"]


@pytest.mark.parametrize("term", TERMINALS)
def test_after_a_quit_the_prompt_starts_below_the_last_screen(tmux_door, term):
    door = tmux_door
    console, caller = quit_and_read_the_last_screen(door, ROWS, term)
    assert console[:22] == caller[1:23], "\n".join(console)
    assert "Timeleft" in console[22] and console[23].strip(), "\n".join(console)
    assert console[24] == ""
    assert door.cursor() == (25, 1)


@pytest.mark.parametrize("term", TERMINALS)
def test_in_a_taller_terminal_the_last_screen_keeps_its_rows(tmux_door, term):
    door = tmux_door
    console, caller = quit_and_read_the_last_screen(door, 30, term)
    assert console[:23] == caller[:23], "\n".join(console)
    assert "Timeleft" in console[23] and console[24].strip(), "\n".join(console)
    assert console[25:] == [""] * 5
    assert door.cursor() == (26, 1)


FOLDED_HINT = "80x24: the two status rows were shown as one; a terminal of 80x25 shows both."
# Both status rows' fields in one row: caller, speed, toggles, time left, then
# the time in, the exit flags and the clock.
FOLDED_STATUS = re.compile(
    r"^1  \(38400\) Martin Keele +\(BA\) \(GR\) Timeleft : +\d+ +09:00 09:\d\d$")


def reads(rows, text):
    """The rows, read as one text with their line breaks as blanks, hold text."""
    return text in " ".join(row.strip() for row in rows if row.strip())


def both_status_rows(rows):
    return "Timeleft" in rows[23] and "Quintaro 2.0" in rows[24]


def wait_for_menu(door):
    door.wait_both("Good Morning, Martin Keele", row=2)
    door.wait_both(MENU_TITLE, row=6)
    door.wait_both("Use + and - to move and Enter to select or type the number")


@pytest.mark.parametrize("rows", [24, 25])
def test_the_store_shows_at_once_in_80x24_as_in_80x25(tmux_door, rows):
    door = tmux_door
    name_com1(door.workdir)
    door.start(clock="2026-03-14T09:00:00*10", rows=rows, then_wait=True)
    wait_for_menu(door)
    assert_same_text(door, range(1, 24), "Use + and - to move")
    console = door.console_rows()
    if rows == 24:
        assert FOLDED_STATUS.match(console[23]), "\n".join(console)
    else:
        assert re.match(r"^1  \(38400\) Martin Keele +\(BA\) +\(GR\) +Timeleft : +\d+$",
                        console[23]), "\n".join(console)
        assert re.match(r"^ Lintelry 3.2 +Quintaro 2.0 +09:00 09:\d\d$", console[24])

    door.types(b"7")
    door.wait_both(GOODBYE)
    door.wait_exit()
    console = door.console_rows()
    # Said once, below the last screen, only where the rows were folded.
    hints = sum(FOLDED_HINT in row for row in console)
    assert hints == (1 if rows == 24 else 0), "\n".join(console)
    if rows == 24:
        assert FOLDED_STATUS.match(console[21]) and console[22] == FOLDED_HINT, "\n".join(console)
        assert door.cursor() == (24, 1)


# Ctrl-C or any key; in a local run, and with a caller on the line, who is sent
# back with the good-bye (in his own colours after it).
@pytest.mark.parametrize("key,remote", [("C-c", False), ("x", False), ("C-c", True)])
def test_a_smaller_terminal_says_why_and_a_key_ends_the_door_through_the_exit(
        tmux_door, key, remote):
    door = tmux_door
    if remote:
        name_com1(door.workdir)
    set_drop_file_lines(door.workdir, {18: "1"})  # seconds left: the write-back's to set
    door.start(clock="2026-03-14T09:00:00*10", rows=20, columns=60, then_wait=True)
    door.wait_until(lambda: reads(door.console_rows(), "this terminal is 60x20."), "the reason")
    rows = door.console_rows()
    assert rows[:3] == ["The console needs 80x25 (80x24 at least);", "this terminal is 60x20.",
                        "Make it larger to go on, or press a key to end the door."], "\n".join(rows)
    if remote:
        door.wait_for(MENU_TITLE)
    door.tmux("send-keys", "-t", "store", key)
    door.wait_exit()
    rows = door.console_rows()
    assert rows[1] == "this terminal is 60x20.", "\n".join(rows)  # left readable
    lines = drop_file_lines(door.workdir)
    assert lines[0] == ("COM1:" if remote else "COM0:") and 990 <= int(lines[18]) <= 999
    assert int(lines[17]) == int(lines[18]) * 60  # written back by the exit
    assert "The sysop ended the run at a console too small to show it" in logged_texts(door.workdir)
    if remote:
        assert door.caller.raw.endswith(b"Have A Good Day And Enjoy!\r\n\x1b[0m"), \
            door.caller.raw[-80:]


def test_a_resize_during_the_run_folds_says_why_and_comes_back(tmux_door):
    door = tmux_door
    name_com1(door.workdir)
    door.start(clock="2026-03-14T09:00:00*10", then_wait=True)
    wait_for_menu(door)
    door.resize(24, 80)
    door.wait_until(lambda: FOLDED_STATUS.match(door.console_rows()[23]), "the folded status row")
    assert door.console_rows()[5].strip() == MENU_TITLE
    door.resize(20, 60)
    door.wait_until(lambda: reads(door.console_rows(), "this terminal is 60x20."), "the reason")
    door.resize(3, 30)
    door.wait_until(lambda: reads(door.console_rows(), "this terminal is 30x3."), "the reason")
    door.resize(25, 80)
    door.wait_until(lambda: both_status_rows(door.console_rows()), "both status rows")
    assert_same_text(door, range(1, 24), "Use + and - to move")
    # The door ran on for the caller all the while, and still answers him.
    door.types(b"7")
    door.wait_both(GOODBYE)
    door.wait_exit()
    assert drop_file_lines(door.workdir)[0] == "COM1:"


@pytest.mark.parametrize("term", TERMINALS)
def test_the_local_terminal_is_left_in_its_own_attributes(tmux_door, term):
    door = tmux_door
    name_com1(door.workdir)
    door.start(clock="2026-03-14T09:00:00*10", then_wait=True, term=term,
               then_print="after the door")
    wait_for_menu(door)
    door.types(b"7")
    door.wait_both(GOODBYE)
    door.wait_exit()
    assert door.attributes_at("after the door") == {}, "\n".join(door.console_rows())
    # Every status row's field is on the last screen, none overwritten.
    assert any(line.startswith(" Lintelry 3.2") for line in door.console_rows())
