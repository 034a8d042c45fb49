"""README's ENiGMA½ section followed as printed, as a sysop would: its commands
run as root on a machine below a scratch folder (the copy, the chown for the
BBS's user, the wrapper saved where README says and made executable with
README's command), then the wrapper started as ENiGMA starts the menu entry:
as that user (here the unprivileged nobody), with the entry's args, in the
folder that holds it, the caller on a pty (io: stdio) or behind the port the BBS
listens on (io: socket). Without the chown the door cannot start, and the
caller is shown why."""

import os
import pwd
import re
import shutil
import subprocess
import tempfile
from pathlib import Path

import pytest

from conftest import GOODBYE, MENU_PROMPT, MENU_TITLE
from harness import BINARY, DATA, Door, XtermScreen, readme_blocks, readme_section

SECTION = readme_section("ENiGMA")
BLOCKS = readme_blocks(SECTION)
NOT_FOUND = "Configuration file ( NODE1.CFG ) not found!"


@pytest.fixture
def machine():
    """A folder every user may enter, as / is: the BBS's user must reach the store."""
    root = Path(tempfile.mkdtemp(prefix="enigma-machine-", dir="/tmp"))
    root.chmod(0o755)
    yield root
    shutil.rmtree(root)


def on_machine(text, machine):
    """README's text with the machine's folders for the absolute paths it names
    and the built program for the installed one."""
    text = text.replace("/usr/local/bin/quintarl", str(BINARY))
    return re.sub(r"(?<![\w.])/(opt|usr/local/share)/", lambda m: str(machine) + m.group(0), text)


def bbs_user():
    """The user README says ENiGMA runs as, and the unprivileged one standing in."""
    found = re.search(r"as the user ENiGMA runs as \(here `(\w+)`\)", " ".join(SECTION.split()))
    assert found, "README names no user for ENiGMA"
    return found.group(1), pwd.getpwnam("nobody")


def run_as_root(command, machine):
    subprocess.run(["/bin/sh", "-e", "-c", on_machine(command, machine)], check=True)


def follow_readme(machine, chown=True):
    """The section's set-up as root; the wrapper's path on the machine."""
    share = machine / "usr/local/share/quintaro"
    shutil.copytree(DATA, share)
    name, nobody = bbs_user()
    [setup] = [block for block in BLOCKS if block[0].startswith("mkdir -p ")]
    for command in setup:
        if command.startswith("chown "):
            assert command.startswith("chown -R %s: " % name), command
            if not chown:
                continue
            command = command.replace("%s:" % name, "%s:" % nobody.pw_name)
        run_as_root(command, machine)
    saved = re.search(r"Save this as `(/[^`]+)`", " ".join(SECTION.split()))
    assert saved, "README says not where to save the wrapper"
    wrapper = Path(on_machine(saved.group(1), machine))
    [script] = [block for block in BLOCKS if block[0] == "#!/bin/sh"]
    wrapper.write_text(on_machine("\n".join(script) + "\n", machine))
    [chmod] = [block for block in BLOCKS if block[0].startswith("chmod ")]
    for command in chmod:
        run_as_root(command, machine)
    return wrapper


def menu_entry(io):
    """The entry README gives for io: its cmd and args."""
    [entry] = [block for block in BLOCKS
               if block[0] == "doorQuintaro: {" and "io: %s" % io in [l.strip() for l in block]]
    text = "\n".join(entry)
    cmd = re.search(r"^\s*cmd: (\S+)$", text, re.M).group(1)
    args = re.findall(r'"([^"]+)"', re.search(r"^\s*args: \[(.*)\]$", text, re.M).group(1))
    assert re.search(r"^\s*dropFileType: DOOR32$", text, re.M), text
    return cmd, args


def drop_file(machine, nobody):
    """DOOR32.SYS as ENiGMA writes it for node 1, in its own drop folder."""
    folder = machine / "enigma/drop/node1"
    folder.mkdir(parents=True)
    lines = ["2", "-1", "115200", "ENiGMA 0.0.14", "12", "Martin Keele", "mkeele", "50", "45",
             "1", "1"]
    path = folder / "DOOR32.SYS"
    path.write_bytes("".join(line + "\r\n" for line in lines).encode())
    for made in (machine / "enigma", machine / "enigma/drop", folder, path):
        os.chown(made, nobody.pw_uid, nobody.pw_gid)
    return path


def enigma_call(machine, io, wrapper):
    """The wrapper run as ENiGMA runs the entry, the test the caller: the run,
    the drop file and the BBS's user."""
    _, nobody = bbs_user()
    cmd, args = menu_entry(io)
    assert Path(on_machine(cmd, machine)) == wrapper
    drop = drop_file(machine, nobody)
    run = Door(wrapper.parent, watched="caller")
    caller = XtermScreen("caller", "cp437")
    env = {k: v for k, v in os.environ.items() if not k.startswith("DOOR_")}
    env["DOOR_CLOCK"] = "09:00:00*10"
    values = {"{dropFilePath}": str(drop), "{node}": "1"}
    if io == "socket":
        values["{srvPort}"] = str(run.listen_for_door(caller))
    argv = [str(wrapper)] + [values[arg] for arg in args]

    def as_the_bbs_user():
        os.setgroups([])
        os.setgid(nobody.pw_gid)
        os.setuid(nobody.pw_uid)

    if io == "stdio":  # the pty is the door's terminal, as ENiGMA's pty is
        slave = run.caller_pty(caller)
        run.launch(command=argv, environment=env, stdin=slave, stdout=slave, stderr=slave,
                   terminal=0, preexec=as_the_bbs_user)
        run.let_go(slave, caller)
    else:
        run.launch(command=argv, environment=env, stderr=subprocess.DEVNULL,
                   preexec=as_the_bbs_user)
        run.take_door()
    return run, drop, nobody


@pytest.mark.parametrize("io", ["socket", "stdio"])
def test_readme_enigma_steps_run_the_door_as_the_bbs_user(machine, io):
    wrapper = follow_readme(machine)
    call, drop, nobody = enigma_call(machine, io, wrapper)
    try:
        call.wait_for("Good Morning, Martin Keele")
        call.wait_for(MENU_TITLE)
        call.wait_for(MENU_PROMPT)
        call.types(b"7")
        call.wait_for(GOODBYE)
        assert call.wait_exit() == 0
    finally:
        call.stop()
    config = wrapper.parent / "NODE1.CFG"
    assert config.read_bytes().split(b"\r\n")[0] == str(drop).encode()
    assert config.stat().st_uid == nobody.pw_uid


@pytest.mark.parametrize("io", ["socket", "stdio"])
def test_without_the_chown_the_caller_is_shown_why_the_door_cannot_start(machine, io):
    wrapper = follow_readme(machine, chown=False)
    call, drop, nobody = enigma_call(machine, io, wrapper)
    try:
        call.wait_for(NOT_FOUND)
        if io == "stdio":  # the shell's own message is on the same pty, and stays
            assert b"cannot create NODE1.CFG" in call.caller.raw, call.caller.dump()
        assert not call.ended(), "the door ended before the caller could read why"
        call.types(b" ")
        assert call.wait_exit() == 1
    finally:
        call.stop()
    assert not (wrapper.parent / "NODE1.CFG").exists()
