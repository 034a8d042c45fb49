"""Six store processes on one folder, nodes 1 to 6, each with its own
configuration and drop file: they save messages at the same moments, and every
message in MESSAGE.TXT comes out whole, never interleaved with another's."""

import re
import time

from conftest import BINARY, Door, drop_file_lines, pump

import pytest

NODES = range(1, 7)
ROUNDS = 3
MENU_TITLE = "Quintaro Main Selection Menu"
DECISION = "Press < Q > To Goto Main Menu < R > To Start Over < S > Save To This Message!"
BAR = b"\xcd" * 21 + b"< Type End And Press Enter To Quit >" + b"\xcd" * 21
# Minutes pass five times as fast: pauses are short, the keyboard time-out is a
# real minute, long enough to wait for the slowest node.
CLOCK = "2026-03-14T10:00:00*5"


def text_line(node, round_, number):
    """75 characters that say whose line it is and which."""
    head = "NODE %d ROUND %d LINE %02d " % (node, round_, number)
    return head + "X" * (75 - len(head))


def prepare_nodes(folder):
    """NODEn.CFG names DOORn.SYS, a copy of the shipped DOOR.SYS for node n."""
    config = (folder / "QUINTARO.CFG").read_bytes().split(b"\r\n")
    lines = drop_file_lines(folder)
    for node in NODES:
        config[0] = b"DOOR%d.SYS" % node
        (folder / ("NODE%d.CFG" % node)).write_bytes(b"\r\n".join(config))
        lines[3] = str(node)
        (folder / ("DOOR%d.SYS" % node)).write_bytes(
            "".join(l + "\r\n" for l in lines).encode("cp437"))


@pytest.fixture
def nodes(store_dir):
    if not BINARY.exists():
        pytest.fail("%s is not built" % BINARY)
    prepare_nodes(store_dir)
    runs = []
    for node in NODES:
        door = Door(store_dir)
        runs.append(door)
        # The kind word: the drop files' names do not say DOOR.SYS.
        door.start(args=("NODE%d.CFG" % node, "DOORSYS"), clock=CLOCK)
    yield runs
    for door in runs:
        door.stop()


def wait_all(doors, text, row=None, timeout=20):
    """Waits until every door's console shows the text, reading all of them
    meanwhile, so no door stalls on a full console while another is watched."""
    deadline = time.monotonic() + timeout
    screens = [door.console for door in doors]
    while True:
        missing = [door for door in doors
                   if not (door.console.find(text) and
                           (row is None or door.console.find(text)[0] == row))]
        if not missing:
            return
        if time.monotonic() > deadline:
            pytest.fail("%r not shown within %ss\n%s" % (text, timeout, missing[0].console.dump()))
        pump(screens, 0.05)


def settle_all(doors, seconds=0.2):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        pump([door.console for door in doors], deadline - time.monotonic())


def drive_to_decision(doors, round_):
    """Item 4, a subject and fifteen full lines on every node: each waits at the
    decision."""
    wait_all(doors, MENU_TITLE, row=6)
    settle_all(doors)
    for door in doors:
        door.key("4")
    wait_all(doors, "Please Enter Subject")
    for node, door in zip(NODES, doors):
        door.key("node %d round %d\r" % (node, round_))
    wait_all(doors, "1>", row=7)
    for node, door in zip(NODES, doors):
        door.key("".join(text_line(node, round_, n) + "\r" for n in range(1, 16)))
    wait_all(doors, DECISION)


def messages_of(data):
    """MESSAGE.TXT cut into its messages, each its list of lines."""
    assert data.endswith(b" \r\n \r\n")
    lines = data.split(b"\r\n")
    assert lines.pop() == b""
    messages = []
    while lines:
        assert lines[0] == b" ", lines[:3]
        end = lines.index(b" ", 1) + 2  # the two closing blank lines
        messages.append(lines[:end])
        del lines[:end]
    return messages


def test_six_nodes_saving_at_once_never_interleave(nodes):
    for round_ in range(1, ROUNDS + 1):
        drive_to_decision(nodes, round_)
        # All six save together.
        for door in nodes:
            door.key("s")
        wait_all(nodes, "Saving Your Message Now!")
    wait_all(nodes, MENU_TITLE, row=6)

    messages = messages_of((nodes[0].workdir / "MESSAGE.TXT").read_bytes())
    assert len(messages) == len(NODES) * ROUNDS
    seen = set()
    for message in messages:
        match = re.fullmatch(rb"From : Martin Keele, Calling Vorlane BBS Node  (\d)", message[1])
        assert match, message[:3]
        node = int(match.group(1))
        subject = re.search(rb"Message Subject : NODE (\d) ROUND (\d)$", message[2])
        assert subject and int(subject.group(1)) == node, message[2]
        round_ = int(subject.group(2))
        assert message[3] == BAR
        assert message[4] == b"Dear Dale,"
        assert message[5:20] == [text_line(node, round_, n).encode() for n in range(1, 16)]
        assert message[20:] == [b" ", b" "]
        seen.add((node, round_))
    assert seen == {(node, round_) for node in NODES for round_ in range(1, ROUNDS + 1)}
