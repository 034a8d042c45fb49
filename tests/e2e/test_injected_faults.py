"""Faults injected into real runs, each at a fixed moment: files that are FIFOs,
signals before the handlers stand, a console that hangs up without a SIGHUP, a
caller who stops reading, a kill during the write-back, and a drop file that is
a link to a device."""

import os
import subprocess
import time

import pytest

from conftest import BINARY, drop_file_lines

ALTERED = "Some One Has Altered The Data File!  Restore From Archive To Continue!"
GOODBYE = "Thanks For Visiting The Vorlane Services Store On Disk!"


def head_less_run(directory, args=("QUINTARO.CFG",), timeout=10):
    env = dict(os.environ, DOOR_CONSOLE="none", DOOR_CLOCK="09:00:00*20")
    env.pop("DOOR_COM1", None)
    return subprocess.run([str(BINARY)] + list(args), cwd=directory, env=env,
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)


@pytest.mark.parametrize("name", ["QUINTARO.DAT", "QUILIST.DAT"])
def test_a_catalogue_that_is_a_fifo_shows_the_altered_screen(door, name):
    path = door.workdir / name
    path.unlink()
    os.mkfifo(path)  # nobody ever writes it: a blocking open would hang the door
    door.start()
    door.wait_for(ALTERED)
    door.wait_for("Press Any Key To Continue!")
    door.key("x")
    door.wait_for(GOODBYE)
    assert door.wait_exit() == 0
    assert len(drop_file_lines(door.workdir)) == 30


@pytest.mark.parametrize("name, message", [
    ("QUINTARO.CFG", "QUINTARO.CFG: not a regular file"),
    ("DOOR.SYS", "DOOR.SYS: not a regular file"),
])
def test_a_configuration_or_drop_file_that_is_a_fifo_is_a_start_failure(store_dir, name,
                                                                        message):
    path = store_dir / name
    path.unlink()
    os.mkfifo(path)
    result = head_less_run(store_dir)
    assert message in result.stderr.decode("cp437")
    assert result.returncode != 0
    assert path.is_fifo()
