"""The store in a real terminal: the sysop's console is a tmux pane read back
with capture-pane, the caller is a pty rendered by a terminal emulator. Both
show the same texts through the main menu, a message (item 4) and the quit
(item 7). The console in a terminal of 80x24, in a smaller one and resized
during a run, and the attributes it leaves the terminal in."""

import os
import re
import shutil
import subprocess
import time

import pytest

from conftest import drop_file_lines, logged_texts, name_com1, set_drop_file_lines
from harness import BINARY, COLUMNS, ROWS, WAIT, Screen, close_all, drain, pump

MENU_TITLE = "Quintaro Main Selection Menu"
SUBJECT_PROMPT = "Please Enter Subject For Message You Are Sending: "
DECISION = "Press < Q > To Goto Main Menu < R > To Start Over < S > Save To This Message!"
GOODBYE = "Thanks For Visiting The Vorlane Services Store On Disk!"


class TmuxDoor:
    """The store started in a detached tmux session of its own server, with the
    caller's line a pty the test holds."""

    def __init__(self, workdir):
        self.workdir = workdir
        self.socket = str(workdir.parent / "tmux.sock")
        config = workdir.parent / "tmux.conf"
        # No status bar: the pane is the whole 80 by 25 terminal. The pane stays
        # after the door ends, so its last screen can be read.
        config.write_text("set -g status off\nset -g remain-on-exit on\n")
        self.config = str(config)
        master, slave = os.openpty()
        self.caller = Screen("caller", "cp437")
        self.caller.fd = master
        self._slave = slave
        self.line = os.ttyname(slave)
        self.started = False

    def tmux(self, *args):
        environment = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        environment.pop("TMUX", None)  # a server of our own even inside a tmux
        return subprocess.run(["tmux", "-S", self.socket, "-f", self.config, *args],
                              env=environment, capture_output=True, check=True,
                              timeout=WAIT).stdout.decode("utf-8")

    def start(self, clock, args=("QUINTARO.CFG",), then_wait=False, rows=ROWS,
              term="tmux-256color", columns=COLUMNS, then_print=""):
        """then_wait: a shell runs the door and then waits without a word, so the
        pane shows exactly what the door left on the terminal (tmux's own line
        about an ended pane would scroll it); then_print: what the shell prints
        right after the door, in the terminal's attributes as the door left them."""
        command = ["env", "-u", "DOOR_CONSOLE", "TERM=" + term, "LANG=C.UTF-8",
                   "LC_ALL=C.UTF-8", "DOOR_CLOCK=" + clock, "DOOR_COM1=" + self.line,
                   "DOOR_LPT1=" + str(self.workdir / "printer.out"), str(BINARY), *args]
        if then_wait:
            command = ["sh", "-c", 'after=$1; shift; "$@"; printf %s "$after"; touch door.ended; '
                       'exec sleep 600', "sh", then_print, *command]
        self.rows = rows
        self.tmux("new-session", "-d", "-s", "store", "-x", str(columns), "-y", str(rows),
                  "-c", str(self.workdir), *command)
        self.started = True

    def resize(self, columns, rows):
        """The terminal changes size under the running door (SIGWINCH)."""
        self.tmux("resize-window", "-t", "store", "-x", str(columns), "-y", str(rows))
        self.rows = rows

    def wait_console(self, predicate, what):
        """Waits until the pane's rows satisfy predicate."""
        deadline = time.monotonic() + WAIT
        while not predicate(self.console_rows()):
            if time.monotonic() > deadline:
                pytest.fail("%s not shown\n%s" % (what, "\n".join(self.console_rows())))
            pump([self.caller], 0.05)

    def attributes_at(self, text):
        """The attributes tmux holds for the cell where text starts, read from
        capture-pane -e, which gives each change of them as SGR codes."""
        captured = self.tmux("capture-pane", "-e", "-p", "-t", "store")
        at = captured.find(text)
        assert at >= 0, captured
        state = {}
        for codes in re.findall(r"\x1b\[([0-9;]*)m", captured[:at]):
            numbers = [int(code) for code in codes.split(";") if code] or [0]
            while numbers:
                code = numbers.pop(0)
                if code == 0:
                    state = {}
                elif code in (38, 48):  # 256 colours (5;n) or RGB (2;r;g;b)
                    width = 2 if numbers and numbers[0] == 5 else 4
                    state["fg" if code == 38 else "bg"] = numbers[:width]
                    numbers = numbers[width:]
                elif code in (39, 49):
                    state.pop("fg" if code == 39 else "bg", None)
                elif 30 <= code <= 37 or 90 <= code <= 97:
                    state["fg"] = code
                elif 40 <= code <= 47 or 100 <= code <= 107:
                    state["bg"] = code
                elif code in (22, 23, 24, 25, 27):  # each ends one attribute below
                    state.pop({22: 1, 23: 3, 24: 4, 25: 5, 27: 7}[code], None)
                    if code == 22:
                        state.pop(2, None)
                else:
                    state[code] = True
        return state

    def console_rows(self):
        """The pane's rows as tmux shows them, trailing blanks dropped."""
        text = self.tmux("capture-pane", "-p", "-t", "store")
        rows = [row.rstrip() for row in text.split("\n")[:self.rows]]
        return rows + [""] * (self.rows - len(rows))

    def cursor(self):
        """The pane's cursor as (row, column), counted from 1."""
        x, y = self.tmux("display-message", "-p", "-t", "store",
                         "#{cursor_x} #{cursor_y}").split()
        return int(y) + 1, int(x) + 1

    def caller_rows(self):
        return [row.rstrip() for row in self.caller.screen.display]

    def wait_until_caller(self, text):
        """Waits until the caller's screen shows text."""
        deadline = time.monotonic() + WAIT
        while self.caller.find(text) is None:
            if time.monotonic() > deadline:
                pytest.fail("%r not shown to the caller\n%s" % (text, self.caller.dump()))
            pump([self.caller], 0.05)

    def wait_ended(self):
        """For a door started with then_wait: waits until it has ended."""
        deadline = time.monotonic() + WAIT
        while not (self.workdir / "door.ended").exists():
            assert time.monotonic() < deadline, "the door did not end"
            pump([self.caller], 0.05)
        drain([self.caller])

    def pane_dead(self):
        return self.tmux("display-message", "-p", "-t", "store", "#{pane_dead}").strip() == "1"

    def wait_both(self, text, row=None, timeout=WAIT):
        """Waits until the console pane and the caller's screen both show text."""
        text = text.rstrip()  # rows are read without their trailing blanks
        deadline = time.monotonic() + timeout
        while True:
            pump([self.caller], 0.05)
            console, caller = self.console_rows(), self.caller_rows()
            shown = [any(text in line and (row is None or number == row)
                         for number, line in enumerate(rows, start=1))
                     for rows in (console, caller)]
            if all(shown):
                return
            if time.monotonic() > deadline:
                pytest.fail("%r not shown on both within %ss\nconsole:\n%s\n%s" % (
                    text, timeout, "\n".join(console), self.caller.dump()))

    def caller_types(self, data):
        os.write(self.caller.fd, data)

    def stop(self):
        if self.started:
            subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True)
        close_all(self._slave, self.caller.fd)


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
    deadline = time.monotonic() + WAIT
    last = {}
    while True:
        for side, shown in (("console", door.console_rows()), ("caller", door.caller_rows())):
            if any(showing in line for line in shown):
                last[side] = shown
        console, caller = last.get("console"), last.get("caller")
        if console and caller and all(console[row - 1] == caller[row - 1] for row in rows):
            return
        if time.monotonic() > deadline:
            pytest.fail("the two differ with %r on them\nconsole:\n%s\n%s" % (
                showing, "\n".join(door.console_rows()), door.caller.dump()))
        pump([door.caller], 0.05)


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
    deadline = time.monotonic() + WAIT
    while not door.pane_dead():
        assert time.monotonic() < deadline, "the door did not end"
        pump([door.caller], 0.05)
    # The last screen stays in the pane; tmux's own line about the ended pane may
    # have scrolled it, so the texts are compared in order, not by row. tmux may
    # still be drawing what the door wrote last.
    drain([door.caller])
    caller = [row for row in door.caller_rows() if row]
    deadline = time.monotonic() + WAIT
    while True:
        console = [row for row in door.console_rows() if row and not row.startswith("Pane is dead")]
        if console[:len(caller)] == caller or time.monotonic() > deadline:
            break
        time.sleep(0.05)
    assert console[:len(caller)] == caller, "\n".join(door.console_rows())
    assert "Timeleft" in console[len(caller)]  # then the status rows


def test_a_start_up_failure_stays_on_row_1_of_a_terminal_of_25_rows(tmux_door):
    door = tmux_door
    door.start(clock="09:00:00", args=("NOSUCH.CFG",), then_wait=True)
    door.wait_ended()
    rows = door.console_rows()
    assert rows[0] == "Configuration file ( NOSUCH.CFG ) not found!", "\n".join(rows)
    assert door.cursor() == (2, 1)  # the shell's prompt goes on the next line


def quit_and_read_the_last_screen(door, rows, term):
    name_com1(door.workdir)
    door.start(clock="2026-03-14T09:00:00*10", then_wait=True, rows=rows, term=term)
    door.wait_both(MENU_TITLE, row=6)
    door.types(b"7")
    door.wait_both(GOODBYE)
    door.wait_ended()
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
    door.wait_ended()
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
    door.wait_console(lambda rows: reads(rows, "this terminal is 60x20."), "the reason")
    rows = door.console_rows()
    assert rows[:3] == ["The console needs 80x25 (80x24 at least);", "this terminal is 60x20.",
                        "Make it larger to go on, or press a key to end the door."], "\n".join(rows)
    if remote:
        door.wait_until_caller(MENU_TITLE)
    door.tmux("send-keys", "-t", "store", key)
    door.wait_ended()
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
    door.resize(80, 24)
    door.wait_console(lambda rows: FOLDED_STATUS.match(rows[23]), "the folded status row")
    assert door.console_rows()[5].strip() == MENU_TITLE
    door.resize(60, 20)
    door.wait_console(lambda rows: reads(rows, "this terminal is 60x20."), "the reason")
    door.resize(30, 3)
    door.wait_console(lambda rows: reads(rows, "this terminal is 30x3."), "the reason")
    door.resize(80, 25)
    door.wait_console(lambda rows: "Timeleft" in rows[23] and "Quintaro 2.0" in rows[24],
                      "both status rows")
    assert_same_text(door, range(1, 24), "Use + and - to move")
    # The door ran on for the caller all the while, and still answers him.
    door.types(b"7")
    door.wait_both(GOODBYE)
    door.wait_ended()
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
    door.wait_ended()
    assert door.attributes_at("after the door") == {}, "\n".join(door.console_rows())
    # Every status row's field is on the last screen, none overwritten.
    assert any(line.startswith(" Lintelry 3.2") for line in door.console_rows())
