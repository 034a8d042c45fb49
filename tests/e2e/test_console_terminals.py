"""The sysop's console on terminals that are not the usual UTF-8 80x25: a C
locale gets ASCII stand-ins for the block art and rules (never blanks), and a
terminal smaller than 80x24 gets a notice until it is large enough."""

import pytest

from conftest import MENU_TITLE
from harness import COLUMNS, ROWS


@pytest.fixture
def console(door):
    """The store on a console of the test's size, with its environment."""
    def start(rows, columns, env, clock="09:00:00*10"):
        door.start(rows=rows, columns=columns, env=env, clock=clock)
        return door
    return start


def test_c_locale_draws_the_banner_and_rules_in_ascii(console):
    door = console(ROWS, COLUMNS, {"LANG": "C", "LC_ALL": "C"}, clock="09:00:00")
    # The welcome's banner, rows 4 to 6: blocks as #, the shade between them as dots.
    door.wait_until(lambda: "#" in door.console.row(4) and door.console.row(6).strip(),
                    "the banner's three rows")
    for row in range(4, 7):
        text = door.console.row(row).strip()
        assert text and set(text) <= set('.#"_'), "\n".join(door.console.screen.display)
    door.wait_until(lambda: MENU_TITLE in door.console.row(6), "the menu")
    # The rule under the greeting: lower half blocks as underscores.
    assert set(door.console.row(4).strip()) == {"_"}, "\n".join(door.console.screen.display)
    door.key("7")
    door.wait_exit()


def test_small_terminal_gets_a_notice_until_it_grows(console):
    door = console(20, 70, {})
    notice = ["The console needs 80x25 (80x24 at least);", "this terminal is 70x20.",
              "Make it larger to go on, or press a key to end the door."]
    door.wait_until(
        lambda: [line.rstrip() for line in door.console.screen.display[:3]] == notice,
        "the notice")
    assert all(not line.strip() for line in door.console.screen.display[3:]), \
        "\n".join(door.console.screen.display)
    door.resize(ROWS, COLUMNS)  # the door redraws at once, with no key
    door.wait_until(lambda: MENU_TITLE in door.console.row(6), "the whole screen")
    assert "Timeleft" in door.console.row(24)
    door.key("7")
    door.wait_exit()


def bar_row(screen):
    for number in range(8, 15):
        if screen.buffer[number - 1][9].reverse or screen.buffer[number - 1][9].bg not in (
                "default", "black"):
            return number
    return None


def test_local_cursor_keys_move_the_bar_and_unknown_sequences_are_no_items(console):
    door = console(ROWS, COLUMNS, {})
    door.wait_until(lambda: bar_row(door.console.screen) == 8, "the bar on item 1")
    door.key("\x1b[B")  # cursor down, as the terminal sends it
    door.wait_until(lambda: bar_row(door.console.screen) == 9, "the bar on item 2")
    door.key("\x1bOA")  # cursor up in application mode
    door.wait_until(lambda: bar_row(door.console.screen) == 8, "the bar on item 1 again")
    # Keys the terminal description lacks, and Delete: none is an item (7 quits).
    # Then cursor down: the bar on item 2 shows that the three before it were
    # read, and that none moved the bar.
    door.key("\x1b[7~\x1b[3~\x1b[57;5u\x1b[B")
    door.wait_until(lambda: bar_row(door.console.screen) == 9, "the bar on item 2 again")
    assert not door.ended(), "a key sequence chose an item"
    door.key("7")
    door.wait_exit()
