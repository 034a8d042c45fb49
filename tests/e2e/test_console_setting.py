"""The console setting: a value the door does not know ends the start naming it;
DOOR_CONSOLE=tty uses the terminal on standard I/O when the door has no
controlling terminal (a BBS that started it in a session of its own), or says
why it cannot."""

import fcntl
import os
import signal
import struct
import subprocess
import termios
import time

from conftest import DOOR_LOG, logged_texts
from harness import BINARY, COLUMNS, ROWS, WAIT, Screen, close_all, pump


def snapshot(directory):
    return {p.name: p.read_bytes() for p in sorted(directory.iterdir())}


def test_an_unknown_console_setting_ends_the_start_naming_it(store_dir):
    before = snapshot(store_dir)
    env = dict(os.environ, DOOR_CONSOLE="curses", DOOR_CLOCK="09:00:00")
    result = subprocess.run([str(BINARY), "QUINTARO.CFG"], cwd=store_dir, env=env,
                            stdin=subprocess.DEVNULL, capture_output=True, timeout=WAIT)
    assert result.returncode == 1
    assert b'DOOR_CONSOLE is "curses": it must be tty or none' in result.stderr
    assert b"Good Morning" not in result.stdout + result.stderr
    assert logged_texts(store_dir) == ['DOOR_CONSOLE is "curses": it must be tty or none']
    (store_dir / DOOR_LOG).unlink()
    assert snapshot(store_dir) == before


def start_in_own_session(store_dir, stdio):
    """The door in a new session (no controlling terminal) with stdio as its
    standard input and output; DOOR.SYS of the shipped data is a local call."""
    env = dict(os.environ, DOOR_CONSOLE="tty", TERM="xterm-256color", LANG="C.UTF-8",
               LC_ALL="C.UTF-8", DOOR_CLOCK="09:00:00*10")
    for name in ("DOOR_COM1", "DOOR_COM2"):
        env.pop(name, None)
    return subprocess.Popen([str(BINARY), "QUINTARO.CFG"], cwd=store_dir, env=env,
                            stdin=stdio, stdout=stdio, stderr=subprocess.PIPE,
                            start_new_session=True)


def test_tty_uses_the_terminal_on_standard_io_without_a_controlling_one(store_dir):
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
    door = start_in_own_session(store_dir, slave)
    console = Screen("console", "utf-8")
    console.fd = master
    try:
        deadline = time.monotonic() + WAIT
        while console.find("Vorlane Store (Quintaro) Local Version") is None:
            assert door.poll() is None, door.stderr.read().decode()
            assert time.monotonic() < deadline, console.dump()
            pump([console], 0.1)
    finally:
        door.send_signal(signal.SIGTERM)
        door.wait(timeout=WAIT)
        close_all(master, slave)


def test_tty_without_any_terminal_says_why(store_dir):
    door = start_in_own_session(store_dir, subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + WAIT
        stderr = b""
        os.set_blocking(door.stderr.fileno(), False)
        while b"Local console not available: no terminal" not in stderr:
            assert time.monotonic() < deadline, stderr
            time.sleep(0.05)
            stderr += door.stderr.read() or b""
    finally:
        door.send_signal(signal.SIGTERM)
        door.wait(timeout=WAIT)
