"""README's try-out, run as README prints it, on a fresh copy of the shipped
files: the store started with the listener in one terminal, a stock telnet
client in another. The caller's terminal decodes UTF-8 and answers the door's
cursor-position request, as today's terminals do; the shipped DOOR.SYS
describes a local run, and the caller is served all the same."""

import os
import re
import shutil
import socket

import pexpect
import pytest

from conftest import BANNER, GOODBYE, MENU_PROMPT, MENU_TITLE
from harness import BINARY, REPO, Door, XtermScreen, readme_section

README_PORT = 2323


def readme_tryout():
    """The two commands of README's try-out: the door's and the caller's."""
    section = readme_section("A local run")
    door = re.search(r"^    (DOOR_COM1=listen:\S+ quintarl QUINTARO\.CFG)$", section, re.M).group(1)
    caller = re.search(r"^    (telnet [^#\n]*?)\s*(#.*)?$", section, re.M).group(1)
    return door, caller


def port_taken(port):
    with socket.socket() as probe:
        try:
            probe.bind(("127.0.0.1", port))
        except OSError:
            return True
    return False


def shipped_store(tmp_path):
    store = tmp_path / "store"
    shutil.copytree(REPO / "data", store)
    return store


def tryout_environment(tmp_path):
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("DOOR_CONSOLE", "DOOR_COM1", "DOOR_COM2", "DOOR_CLOCK")}
    environment.update({"TERM": "xterm-256color",
                        "PATH": "%s:%s" % (BINARY.parent, environment.get("PATH", "")),
                        "DOOR_LPT1": str(tmp_path / "printer.out")})
    return environment


def test_readme_tryout_on_the_shipped_files(tmp_path):
    if shutil.which("telnet") is None:
        pytest.fail("telnet is not installed (./test installs inetutils-telnet)")
    if not BINARY.exists():
        pytest.fail("%s is not built" % BINARY)
    door_command, caller_command = readme_tryout()
    assert str(README_PORT) in door_command and str(README_PORT) in caller_command
    if port_taken(README_PORT):  # another run on this machine has it: the same on a free one
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        door_command = door_command.replace(str(README_PORT), str(port))
        caller_command = caller_command.replace(str(README_PORT), str(port))
    else:
        port = README_PORT
    store = shipped_store(tmp_path)
    environment = tryout_environment(tmp_path)
    door = Door(store)
    telnet = None
    try:
        door.start(command=["/bin/sh", "-c", door_command], environment=environment)
        door.wait_for("Waiting for a caller on 127.0.0.1:%d" % port)
        telnet = pexpect.spawn("/bin/sh", ["-c", caller_command], cwd=str(tmp_path),
                               env=dict(environment, TERM="xterm"), dimensions=(25, 80))
        caller = XtermScreen("caller", "utf-8", answers=True)  # a UTF-8 terminal on its pty
        door.caller = caller
        caller.fd = telnet.child_fd
        door.wait_for(BANNER, screen=caller)
        door.wait_for(MENU_TITLE, screen=caller)
        door.wait_for(MENU_TITLE)
        door.wait_for(MENU_PROMPT, screen=caller)
        door.types(b"7")
        door.wait_for(GOODBYE, screen=caller)
        assert door.wait_exit() == 0, door.console.dump()
        assert "\ufffd" not in caller.text() and "\u251c" not in caller.text(), caller.dump()
        # telnet's own last line is in the terminal's colours, not the door's last.
        door.wait_for("Connection closed by foreign host.", screen=caller)
        row, column = caller.find("Connection closed by foreign host.")
        for offset in range(len("Connection closed")):
            cell = caller.cell(row, column + offset)
            assert (cell.fg, cell.bg, cell.bold) == ("default", "default", False), caller.dump()
    finally:
        door.caller = None  # the descriptor is telnet's, closed with it
        if telnet is not None:
            telnet.close(force=True)
        door.stop()


def test_tryout_on_an_address_in_use_says_so_and_ends(tmp_path):
    """The shipped drop file describes a local run; the listener that cannot
    listen still ends the start with its reason, rather than a local run."""
    door_command, _ = readme_tryout()
    with socket.socket() as taken:
        taken.bind(("127.0.0.1", 0))
        taken.listen(1)
        port = taken.getsockname()[1]
        door_command = door_command.replace(str(README_PORT), str(port))
        door = Door(shipped_store(tmp_path))
        try:
            door.start(command=["/bin/sh", "-c", door_command],
                       environment=tryout_environment(tmp_path))
            door.wait_for("Error -1  opening comm port")
            assert door.wait_exit() == 1, door.console.dump()
            shown = "".join(door.console.screen.display)  # the reason wraps at column 80
            assert "cannot listen on 127.0.0.1:%d: Address already in use" % port in shown, \
                door.console.dump()
        finally:
            door.stop()
