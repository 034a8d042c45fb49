"""The door's line as a connection it makes to a BBS that listens for it, as
ENiGMA½'s socket I/O runs a door: the test listens on a loopback port as the
BBS does, writes DOOR32.SYS with handle -1 as that BBS does, and is the caller
behind the connection. The BBS keeps the caller's telnet session, so nothing
of telnet crosses the connection. README's wrapper for that BBS is run as its
menu entry starts it, in both I/O modes."""

import pytest

from conftest import (GOODBYE, MENU_PROMPT, MENU_TITLE, assert_cafe_stored_as_cp437, name_com1,
                      use_help_and_quit, write_door32)
from harness import BINARY, XtermScreen, free_port, readme_blocks, readme_section


def assert_no_telnet(caller):
    assert b"\xff" not in caller.raw, caller.raw[:200]


def test_the_door_connects_to_the_bbs_and_serves_the_caller_over_it(bbs):
    write_door32(bbs.workdir, 2, -1)
    port = bbs.listen_for_door(XtermScreen("caller", "cp437"))
    bbs.launch(env={"DOOR_COM1": "connect:127.0.0.1:%d" % port})
    bbs.take_door()
    bbs.wait_for("Good Morning, Martin Keele", row=2)
    bbs.wait_for("Martin Keele, You Have 45 Minutes To Enjoy Quintaro", row=3)
    use_help_and_quit(bbs)
    assert bbs.wait_exit() == 0
    assert_no_telnet(bbs.caller)
    assert bbs.stderr() == ""


def test_the_bbs_hanging_up_ends_the_run_through_the_exit(bbs):
    name_com1(bbs.workdir)
    original = (bbs.workdir / "DOOR.SYS").read_bytes()
    port = bbs.listen_for_door(XtermScreen("caller", "cp437"))
    bbs.launch(env={"DOOR_COM1": "connect:%d" % port})  # the loopback address
    bbs.take_door()
    bbs.wait_for(MENU_TITLE, row=6)
    bbs.hang_up_caller()
    assert bbs.wait_exit(timeout=5) == 0
    assert (bbs.workdir / "DOOR.SYS").read_bytes() != original  # written back


@pytest.mark.parametrize("drop_file", ["DOOR32.SYS of the BBS", "the shipped local DOOR.SYS"])
def test_a_refused_connection_ends_the_start_with_the_address(bbs, drop_file):
    if drop_file.startswith("DOOR32"):
        write_door32(bbs.workdir, 2, -1)
    port = free_port()  # nobody listens there
    bbs.caller = XtermScreen("caller", "cp437")
    bbs.launch(env={"DOOR_COM1": "connect:127.0.0.1:%d" % port})
    assert bbs.wait_exit() == 1
    assert ("DOOR_COM1=connect:127.0.0.1:%d: cannot connect to 127.0.0.1:%d: Connection refused"
            % (port, port)) in bbs.stderr()


def test_door32_without_a_handle_or_a_setting_names_connect(bbs):
    write_door32(bbs.workdir, 2, -1)
    bbs.caller = XtermScreen("caller", "cp437")
    bbs.launch()
    assert bbs.wait_exit() == 1
    assert "DOOR32.SYS socket handle -1: no socket; set DOOR_COM1=connect:HOST:PORT" \
        in bbs.stderr()


def readme_wrapper(store_dir):
    """README's wrapper script for ENiGMA½, with the store's folder and the
    program of the tree under test where it names the installed ones."""
    [lines] = [block for block in readme_blocks(readme_section("ENiGMA"))
               if block[0] == "#!/bin/sh"]
    text = "\n".join(lines) + "\n"
    assert "cd /opt/quintaro" in text and "/usr/local/bin/quintarl" in text, text
    text = text.replace("/opt/quintaro", str(store_dir))
    text = text.replace("/usr/local/bin/quintarl", str(BINARY))
    path = store_dir.parent / "quintaro.sh"
    path.write_text(text)
    path.chmod(0o755)
    return path


def start_readme_wrapper(bbs, io):
    """The wrapper started as the menu entry starts it, the test the caller
    behind the BBS's relay; the drop file's path."""
    wrapper = readme_wrapper(bbs.workdir)
    node_folder = bbs.workdir.parent / "node1"
    node_folder.mkdir()
    write_door32(bbs.workdir, 2, -1)  # as the BBS writes it for the call, in the node's folder
    drop_file = str(node_folder / "DOOR32.SYS")
    (bbs.workdir / "DOOR32.SYS").rename(drop_file)
    caller = XtermScreen("caller", "cp437")
    if io == "socket":
        port = bbs.listen_for_door(caller)
        bbs.launch(command=[str(wrapper), drop_file, "1", str(port)], cwd=bbs.workdir.parent,
                   head_less=False)
        bbs.take_door()
    else:
        slave = bbs.caller_pty(caller)
        bbs.launch(command=[str(wrapper), drop_file, "1"], cwd=bbs.workdir.parent,
                   head_less=False, stdin=slave, stdout=slave)
        bbs.let_go(slave, caller)
    return drop_file


@pytest.mark.parametrize("io", ["socket", "stdio"])
def test_readme_wrapper_runs_the_door_as_the_menu_entry_starts_it(bbs, io):
    drop_file = start_readme_wrapper(bbs, io)
    bbs.wait_for("Good Morning, Martin Keele", row=2)
    bbs.wait_for(MENU_TITLE, row=6)
    bbs.wait_for(MENU_PROMPT)
    bbs.types(b"7")
    bbs.wait_for(GOODBYE)
    assert bbs.wait_exit() == 0
    assert_no_telnet(bbs.caller)
    config = (bbs.workdir / "NODE1.CFG").read_bytes()
    assert config.split(b"\r\n")[0] == drop_file.encode()


@pytest.mark.parametrize("io", ["socket", "stdio"])
def test_readme_wrapper_stores_utf8_and_cp437_callers_letters_in_cp437(bbs, io):
    # ENiGMA converts the door's output for each caller but relays his keys as
    # typed: "é" comes as C3 A9 from a UTF-8 terminal, as 82h from a CP437 one.
    start_readme_wrapper(bbs, io)
    assert_cafe_stored_as_cp437(bbs, bbs.workdir, b"caf\x82")
