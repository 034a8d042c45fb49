"""The console setting: a value the door does not know ends the start naming it;
DOOR_CONSOLE=tty uses the terminal on standard I/O when the door has no
controlling terminal (a BBS that started it in a session of its own), or says
why it cannot."""

import subprocess

from conftest import DOOR_LOG, logged_texts
from harness import run_to_end


def snapshot(directory):
    return {p.name: p.read_bytes() for p in sorted(directory.iterdir())}


def test_an_unknown_console_setting_ends_the_start_naming_it(store_dir):
    before = snapshot(store_dir)
    result = run_to_end(store_dir, env={"DOOR_CONSOLE": "curses"}, clock="09:00:00")
    assert result.returncode == 1
    assert b'DOOR_CONSOLE is "curses": it must be tty or none' in result.stderr
    assert b"Good Morning" not in result.stdout + result.stderr
    assert logged_texts(store_dir) == ['DOOR_CONSOLE is "curses": it must be tty or none']
    (store_dir / DOOR_LOG).unlink()
    assert snapshot(store_dir) == before


def start_in_own_session(door, stdio):
    """The door in a new session (no controlling terminal) with stdio as its
    standard input and output; DOOR.SYS of the shipped data is a local call."""
    door.launch(env={"DOOR_CONSOLE": "tty", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"},
                head_less=False, stdin=stdio, stdout=stdio)


def test_tty_uses_the_terminal_on_standard_io_without_a_controlling_one(door):
    slave = door.console_pty()
    start_in_own_session(door, slave)
    door.let_go(slave, door.console)
    door.wait_until(lambda: door.console.find("Vorlane Store (Quintaro) Local Version")
                    or door.ended(), "the local screen")
    assert not door.ended(), door.stderr()


def test_tty_without_any_terminal_says_why(door):
    start_in_own_session(door, subprocess.DEVNULL)
    door.wait_until(lambda: "Local console not available: no terminal" in door.stderr(),
                    "the reason on standard error")
