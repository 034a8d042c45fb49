"""The sysop's console on terminals that are not the usual UTF-8 80x25: a C
locale gets ASCII stand-ins for the block art and rules (never blanks), and a
terminal smaller than 80x24 gets a notice until it is large enough."""

import os
import time

import pexpect
import pytest

from conftest import BINARY, COLUMNS, ROWS, ConsoleScreen, ConsoleStream

MENU_TITLE = "Quintaro Main Selection Menu"


class Console:
    def __init__(self, workdir, rows, columns, env, clock="09:00:00*10"):
        environment = dict(os.environ)
        for name in ("DOOR_CONSOLE", "DOOR_COM1", "DOOR_COM2"):
            environment.pop(name, None)
        environment.update({"TERM": "xterm-256color", "DOOR_CLOCK": clock,
                            "DOOR_LPT1": str(workdir / "printer.out")})
        environment.update(env)
        self.child = pexpect.spawn(str(BINARY), ["QUINTARO.CFG"], cwd=str(workdir),
                                   env=environment, dimensions=(rows, columns))
        self.resize(rows, columns)

    def resize(self, rows, columns):
        self.screen = ConsoleScreen(columns, rows)
        self.stream = ConsoleStream(self.screen)
        self.child.setwinsize(rows, columns)

    def pump(self, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            try:
                self.stream.feed(self.child.read_nonblocking(65536, timeout=0.05))
            except pexpect.TIMEOUT:
                pass

    def wait_for(self, predicate, what, timeout=10):
        deadline = time.monotonic() + timeout
        while not predicate():
            if time.monotonic() > deadline:
                pytest.fail("%s not seen\n%s" % (what, "\n".join(self.screen.display)))
            self.pump(0.05)

    def row(self, n):
        return self.screen.display[n - 1]

    def stop(self):
        if self.child.isalive():
            self.child.kill(9)


@pytest.fixture
def consoles(store_dir):
    started = []

    def start(*args, **kwargs):
        console = Console(store_dir, *args, **kwargs)
        started.append(console)
        return console

    yield start
    for console in started:
        console.stop()


def test_c_locale_draws_the_banner_and_rules_in_ascii(consoles):
    console = consoles(ROWS, COLUMNS, {"LANG": "C", "LC_ALL": "C"}, clock="09:00:00")
    # The welcome's banner: blocks as #, the shade between them as dots.
    console.wait_for(lambda: "#" in console.row(4), "the banner")
    for row in range(4, 7):
        text = console.row(row).strip()
        assert text and set(text) <= set('.#"_'), "\n".join(console.screen.display)
    console.wait_for(lambda: MENU_TITLE in console.row(6), "the menu")
    # The rule under the greeting: lower half blocks as underscores.
    assert set(console.row(4).strip()) == {"_"}, "\n".join(console.screen.display)
    console.child.send("7")
    console.child.expect(pexpect.EOF, timeout=10)


def test_small_terminal_gets_a_notice_until_it_grows(consoles):
    console = consoles(20, 70, {})
    notice = ["The console needs 80x25 (80x24 at least);", "this terminal is 70x20.",
              "Make it larger to go on, or press a key to end the door."]
    console.wait_for(lambda: [line.rstrip() for line in console.screen.display[:3]] == notice,
                     "the notice")
    assert all(not line.strip() for line in console.screen.display[3:]), \
        "\n".join(console.screen.display)
    console.resize(ROWS, COLUMNS)  # the door redraws at once, with no key
    console.wait_for(lambda: MENU_TITLE in console.row(6), "the whole screen")
    assert "Timeleft" in console.row(24)
    console.child.send("7")
    console.child.expect(pexpect.EOF, timeout=10)


def bar_row(screen):
    for number in range(8, 15):
        if screen.buffer[number - 1][9].reverse or screen.buffer[number - 1][9].bg not in (
                "default", "black"):
            return number
    return None


def test_local_cursor_keys_move_the_bar_and_unknown_sequences_are_no_items(consoles):
    console = consoles(ROWS, COLUMNS, {})
    console.wait_for(lambda: bar_row(console.screen) == 8, "the bar on item 1")
    console.child.send("\x1b[B")  # cursor down, as the terminal sends it
    console.wait_for(lambda: bar_row(console.screen) == 9, "the bar on item 2")
    console.child.send("\x1bOA")  # cursor up in application mode
    console.wait_for(lambda: bar_row(console.screen) == 8, "the bar on item 1 again")
    # Keys the terminal description lacks, and Delete: none is an item (7 quits).
    console.child.send("\x1b[7~\x1b[3~\x1b[57;5u")
    console.pump(0.5)
    assert console.child.isalive(), "a key sequence chose an item"
    assert bar_row(console.screen) == 8
    console.child.send("7")
    console.child.expect(pexpect.EOF, timeout=10)
