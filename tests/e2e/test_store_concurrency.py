"""Six store processes on one folder, nodes 1 to 6, each with its own
configuration and drop file: at the same moments some save messages and the
others tag entries. Every message in MESSAGE.TXT and every entry in a tag file
comes out whole, never interleaved with another's, and each tag file has its
header once."""

import re

import pytest

from conftest import (AFTER_TAG, DECISION, MENU_TITLE, TAG_HEADER_FIRST, TAG_PROMPT, started_doors,
                      tagged_entry)
from harness import wait_all, wait_each

NODES = range(1, 7)
ROUNDS = 4
# The word each node searches for; each finds a different product title.
WORDS = {1: "MODEM", 2: "FLOPPY", 3: "HARD", 4: "CD ROM", 5: "TAPE", 6: "CONTROLLER"}
SENT_TO = b"This Information Sent To Martin Keele, On 03-14-2026, From Quintaro."
BAR = b"\xcd" * 21 + b"< Type End And Press Enter To Quit >" + b"\xcd" * 21
# Minutes pass five times as fast: pauses are short, the keyboard time-out is a
# real minute, long enough to wait for the slowest node.
CLOCK = "2026-03-14T10:00:00*5"


def text_line(node, round_, number):
    """75 characters that say whose line it is and which."""
    head = "NODE %d ROUND %d LINE %02d " % (node, round_, number)
    return head + "X" * (75 - len(head))


@pytest.fixture
def nodes(store_dir):
    yield from started_doors(store_dir, len(NODES), CLOCK)


def messaging(node, round_):
    """Odd nodes write messages in odd rounds, even nodes in even rounds; the
    others tag then."""
    return node % 2 == round_ % 2


def drive_to_release(doors, round_):
    """Every node to the moment before its write: a message of fifteen full
    lines at the decision, or a found entry at the tag prompt."""
    writers = dict(zip(doors, NODES))
    wait_all(doors, MENU_TITLE, row=6)
    wait_all(doors, "Use + and - to move")
    for door, node in writers.items():
        door.key("4" if messaging(node, round_) else "3")
    wait_each({door: "Please Enter Subject" if messaging(node, round_) else
               "Please Enter Selection:" for door, node in writers.items()})
    for door, node in writers.items():
        if messaging(node, round_):
            door.key("node %d round %d\r" % (node, round_))
        else:
            door.key(WORDS[node].lower() + "\r")
    messengers = [door for door, node in writers.items() if messaging(node, round_)]
    wait_all(messengers, "1>", row=7)
    for door in messengers:
        node = writers[door]
        door.key("".join(text_line(node, round_, n) + "\r" for n in range(1, 16)))
    wait_each({door: DECISION if messaging(node, round_) else TAG_PROMPT
               for door, node in writers.items()})


def release(doors, round_):
    """All six write together, then go back to the main menu."""
    writers = dict(zip(doors, NODES))
    for door, node in writers.items():
        door.key("s" if messaging(node, round_) else "t\r")
    # The saving text stands for two door seconds only; on a busy machine the
    # menu that follows it may be the first screen seen, and it too means saved.
    wait_each({door: ("Saving Your Message Now!", MENU_TITLE) if messaging(node, round_)
               else AFTER_TAG for door, node in writers.items()})
    for door, node in writers.items():
        if not messaging(node, round_):
            door.key("q")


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


def test_six_nodes_saving_and_tagging_at_once_never_interleave(nodes):
    for round_ in range(1, ROUNDS + 1):
        drive_to_release(nodes, round_)
        release(nodes, round_)
    wait_all(nodes, MENU_TITLE, row=6)
    folder = nodes[0].workdir

    messages = messages_of((folder / "MESSAGE.TXT").read_bytes())
    assert len(messages) == len(NODES) * ROUNDS // 2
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
    assert seen == {(node, round_) for node in NODES for round_ in range(1, ROUNDS + 1)
                    if messaging(node, round_)}

    catalogue = (folder / "QUINTARO.DAT").read_bytes()
    for node in NODES:
        tags = (folder / ("Quintar%d.TXT" % node)).read_bytes()
        assert tags.endswith(b"\r\n")
        lines = tags[:-2].split(b"\r\n")
        # The header once, then the node's own entry once per tag.
        assert lines.count(TAG_HEADER_FIRST) == 1 and lines[0] == TAG_HEADER_FIRST, node
        assert lines[5:8] == [b" ", SENT_TO, b" "], lines[:8]
        tagged = sum(1 for round_ in range(1, ROUNDS + 1) if not messaging(node, round_))
        assert lines[8:] == tagged_entry(catalogue, WORDS[node]) * tagged, node
