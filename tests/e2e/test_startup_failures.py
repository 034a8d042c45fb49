"""Start-up failures of a head-less door: the message on standard error, a
failing exit code, and nothing written."""

import os
import subprocess

import pytest

from conftest import BINARY


def snapshot(directory):
    return {p.name: p.read_bytes() for p in sorted(directory.iterdir())}


@pytest.mark.parametrize("args, prepare, messages", [
    ([], None, ["No configuration file given!", "Example: DOOR DOORCONF.CFG"]),
    (["NOSUCH.CFG"], None, ["Configuration file ( NOSUCH.CFG ) not found!"]),
    (["QUINTARO.CFG"], lambda d: (d / "DOOR.SYS").unlink(), ["Could not find ( DOOR.SYS )!"]),
], ids=["no argument", "no configuration file", "no drop file"])
def test_start_up_failure_is_reported_and_writes_nothing(store_dir, args, prepare, messages):
    if prepare:
        prepare(store_dir)
    before = snapshot(store_dir)
    env = dict(os.environ, DOOR_CONSOLE="none", DOOR_CLOCK="09:00:00")
    result = subprocess.run([str(BINARY)] + args, cwd=store_dir, env=env,
                            stdin=subprocess.DEVNULL, capture_output=True, timeout=10)
    stderr = result.stderr.decode("cp437")
    for message in messages:
        assert message in stderr
    assert result.returncode != 0
    assert snapshot(store_dir) == before
