"""A hang-up signal counts as a lost carrier: the run ends through the door exit."""

import signal

from conftest import drop_file_lines


def test_sighup_ends_the_run_with_the_drop_file_written_back(door):
    original = (door.workdir / "DOOR.SYS").read_bytes()
    door.start()
    door.wait_for("Quintaro Main Selection Menu")
    door.signal(signal.SIGHUP)
    door.wait_exit()
    assert (door.workdir / "DOOR.SYS").read_bytes() != original
    lines = drop_file_lines(door.workdir)
    assert len(lines) == 30
    assert 990 <= int(lines[18]) <= 999
