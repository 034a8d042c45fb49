"""Tagged entries belong to the run that tagged them: a run starts without the
tag file an earlier run on its node left, and the door log says it went, so the
next caller prints only what he tagged himself, under his own name. Runs that a
BBS starts on one node at once (its mistake) still leave every entry whole."""

import pytest

from conftest import (AFTER_TAG, MENU_PROMPT, MENU_TITLE, SELECTION, TAG_PROMPT, crlf, door_log,
                      drop_file_lines, logged_texts, set_drop_file_lines, tag_head, tagged_entry)
from harness import BINARY, Door, wait_all

PRINTER_TITLE = "Quintaro Printer Selection Menu"
NOT_FOUND = "The File To Print Was Not Found!  Did You Tag Some Information?"
REMOVED = "Tag file of an earlier run removed: Quintar1.TXT"
CLOCK = "2026-03-14T09:00:00*10"


def at_menu(door):
    door.wait_for(MENU_TITLE, row=6)
    door.wait_for(MENU_PROMPT)


def tag(door, word):
    door.key("3")
    door.wait_for(SELECTION, row=20)
    door.key(word + "\r")
    door.wait_for(TAG_PROMPT)
    door.key("t\r")
    door.wait_for(AFTER_TAG, row=10)
    door.key("q")
    at_menu(door)


def print_tags(door, shown):
    """Item 1 of the printer menu; waits for what it shows, then the menu again."""
    door.key("5")
    door.wait_for(PRINTER_TITLE, row=5)
    mark = len(door.console.raw)
    door.key("1")
    door.wait_for(shown, row=10)
    door.wait_until(lambda: PRINTER_TITLE.encode() in door.console.raw[mark:],
                    "the printer menu again")
    door.key("3")
    at_menu(door)


def quit_store(door):
    door.key("7")
    assert door.wait_exit() == 0


def tags_of_the_caller_before(store_dir):
    earlier = Door(store_dir)
    try:
        earlier.start(clock=CLOCK)
        at_menu(earlier)
        tag(earlier, "modem")
        quit_store(earlier)
    finally:
        earlier.stop()
    assert b"Sent To Martin Keele" in (store_dir / "Quintar1.TXT").read_bytes()
    assert REMOVED not in logged_texts(store_dir)  # the first run found none


def a_killed_runs_empty_file(store_dir):
    (store_dir / "Quintar1.TXT").write_bytes(b"")


LEFTOVERS = [tags_of_the_caller_before, a_killed_runs_empty_file]


@pytest.mark.parametrize("leftover", LEFTOVERS, ids=[l.__name__ for l in LEFTOVERS])
def test_the_next_caller_on_the_node_prints_only_what_he_tagged(door, leftover):
    leftover(door.workdir)
    set_drop_file_lines(door.workdir, {10: "Anna Bell"})
    door.start(clock=CLOCK)
    at_menu(door)
    assert not (door.workdir / "Quintar1.TXT").exists()
    assert [(node, text) for _, _, node, text in door_log(door.workdir)] == [(1, REMOVED)]
    print_tags(door, NOT_FOUND)
    assert not (door.workdir / "printer.out").exists()

    tag(door, "floppy")
    print_tags(door, "Preparing To Print Quintar1.Txt Now!")
    catalogue = (door.workdir / "QUINTARO.DAT").read_bytes()
    own = crlf(tag_head(b"Anna Bell") + tagged_entry(catalogue, "FLOPPY"))
    assert (door.workdir / "Quintar1.TXT").read_bytes() == own
    assert (door.workdir / "printer.out").read_bytes() == own
    quit_store(door)
    assert logged_texts(door.workdir).count(REMOVED) == 1


TAGGERS = 4
STARTERS = TAGGERS  # one started beside each tag
ROUNDS = 3


def run_on_node_1(folder, n):
    """A run with a configuration and drop file of its own, on node 1."""
    config = (folder / "QUINTARO.CFG").read_bytes().split(b"\r\n")
    config[0] = b"DOOR%d.SYS" % n
    (folder / ("RUN%d.CFG" % n)).write_bytes(b"\r\n".join(config))
    lines = drop_file_lines(folder)
    (folder / ("DOOR%d.SYS" % n)).write_bytes(crlf(l.encode("cp437") for l in lines))
    door = Door(folder)
    door.start(args=("RUN%d.CFG" % n, "DOORSYS"), clock=CLOCK)
    return door


def test_runs_started_on_a_node_while_others_tag_there_leave_every_entry_whole(store_dir):
    if not BINARY.exists():
        pytest.fail("%s is not built" % BINARY)
    entry = tagged_entry((store_dir / "QUINTARO.DAT").read_bytes(), "MODEM")
    taggers = [run_on_node_1(store_dir, n) for n in range(1, TAGGERS + 1)]
    starters = []
    try:
        for round_ in range(ROUNDS):
            wait_all(taggers, MENU_TITLE, row=6)
            wait_all(taggers, MENU_PROMPT)
            for door in taggers:
                door.key("3")
            wait_all(taggers, SELECTION, row=20)
            for door in taggers:
                door.key("modem\r")
            wait_all(taggers, TAG_PROMPT)
            # The taggers' appends and the new runs' starts in among each other.
            starters = []
            for n, door in enumerate(taggers):
                starters.append(run_on_node_1(store_dir, TAGGERS + 1 + n + round_ * STARTERS))
                door.key("t\r")
            wait_all(taggers, AFTER_TAG, row=10)
            wait_all(starters, MENU_TITLE, row=6)
            path = store_dir / "Quintar1.TXT"
            if path.exists():
                data = path.read_bytes()
                assert data.endswith(b"\r\n"), round_
                lines = data[:-2].split(b"\r\n")
                assert lines[:8] == tag_head(b"Martin Keele"), (round_, lines[:9])
                tagged, rest = divmod(len(lines) - 8, len(entry))
                assert rest == 0 and 1 <= tagged <= TAGGERS, (round_, len(lines))
                assert lines[8:] == entry * tagged, round_
            door_log(store_dir)  # whole lines only
            for door in starters:
                door.key("7")
            for door in starters:
                assert door.wait_exit() == 0
                door.stop()
            starters = []
            for door in taggers:
                door.key("q")
    finally:
        for door in taggers + starters:
            door.stop()
