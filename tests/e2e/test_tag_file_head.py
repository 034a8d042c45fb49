"""Several store processes on one node number (local runs of several users on
one folder, or a BBS that gives two callers the same node) tag entries at the
same moment into one tag file: each round starts with no file, and the file
comes out with its head once, at its start, and every entry whole. A file left
empty by a run killed between creating it and writing it gets the head too."""

import signal

import pytest

from conftest import (AFTER_TAG, MENU_TITLE, TAG_HEADER_FIRST, TAG_PROMPT, started_doors,
                      tagged_entry)
from harness import wait_all

RUNS = 8
CLOCK = "2026-03-14T10:00:00*5"  # minutes five times as fast, as beside the other nodes
ROUNDS = 5


@pytest.fixture
def runs(store_dir):
    yield from started_doors(store_dir, RUNS, CLOCK, prefix="RUN", node=1)


def tag_file_lines(folder):
    data = (folder / "Quintar1.TXT").read_bytes()
    assert data.endswith(b"\r\n")
    return data[:-2].split(b"\r\n")


def test_runs_tagging_into_one_file_at_once_write_its_head_once(runs):
    folder = runs[0].workdir
    entry = tagged_entry((folder / "QUINTARO.DAT").read_bytes(), "MODEM")
    for round_ in range(ROUNDS):
        (folder / "Quintar1.TXT").unlink(missing_ok=True)
        if round_ == ROUNDS - 1:
            (folder / "Quintar1.TXT").write_bytes(b"")  # a killed run's empty file
        wait_all(runs, MENU_TITLE, row=6)
        wait_all(runs, "Use + and - to move")  # drawn last: the menu takes keys
        for door in runs:
            door.key("3")
        wait_all(runs, "Please Enter Selection:")
        for door in runs:
            door.key("modem\r")
        wait_all(runs, TAG_PROMPT)
        # Released one after another, 50 ms apart: eight writers at the very
        # same moment outlast DOS's sharing retries (three, 50 ms apart), and
        # the last is refused as locked by another node, as DOS refuses it.
        for door in runs:
            door.key("t\r")
            door.pause(0.05)
        wait_all(runs, AFTER_TAG)
        lines = tag_file_lines(folder)
        assert lines[0] == TAG_HEADER_FIRST, (round_, lines[:3])
        assert lines.count(TAG_HEADER_FIRST) == 1, round_
        assert lines[8:] == entry * RUNS, round_
        for door in runs:
            door.key("q")
    for door in runs:
        door.signal(signal.SIGTERM)
