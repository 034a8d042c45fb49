"""What the end-to-end tests share beside the harness (harness.py, the runs):
the fixtures, the texts the door shows that several modules look for, the
store's files as the tests read and write them, and the calls more than one
module makes. Each test runs on a copy of the shipped data."""

import re
import shutil

import pytest

from harness import BINARY, DATA, Door, MysticNode, SynchronetNode

MENU_TITLE = "Quintaro Main Selection Menu"
MENU_PROMPT = "Use + and - to move"  # drawn last, before the bar: the menu takes keys
GOODBYE = "Thanks For Visiting The Vorlane Services Store On Disk!"
MORE = "More [Y]es, [N]o, [C]ontinous? "
PRESS = "Press [ANY KEY] to continue:"
ITEM_1 = "<1>"
BANNER = "\u2591\u2591\u2588\u2591\u2591\u2591\u2588\u2591\u2588\u2580\u2580\u2580"
DECISION = "Press < Q > To Goto Main Menu < R > To Start Over < S > Save To This Message!"
TAG_PROMPT = "Press < T > To Tag For Printer < M > For More Or < Q > To Quit!"
AFTER_TAG = "Press < M > For More Products Or < Q > To Return to Main Menu"
TAG_HEADER_FIRST = b"Products Available From Vorlane Services"
SELECTION = "Please Enter Selection: "


def pytest_configure(config):
    config.addinivalue_line(
        "markers", "pace: needs the door at full speed; ./test leaves it out of the "
        "sanitizer runs, which slow the door several times")


@pytest.fixture
def store_dir(tmp_path):
    """A copy of the shipped data: the store's working directory."""
    target = tmp_path / "store"
    shutil.copytree(DATA, target)
    return target


def running(store_dir, watched="console"):
    """A run of the built program in the store copy, stopped after the test;
    its waits read the watched screen unless told another."""
    if not BINARY.exists():
        pytest.fail("%s is not built" % BINARY)
    run = Door(store_dir, watched)
    yield run
    run.stop()


@pytest.fixture
def door(store_dir):
    """The store on the sysop's console, a caller's line when the test adds one."""
    yield from running(store_dir)


@pytest.fixture
def handed_over(store_dir):
    """The store on a caller's line a BBS hands over, the console if asked for."""
    yield from running(store_dir)


@pytest.fixture
def bbs(store_dir):
    """The store as a BBS launches it, head-less: its waits read the caller."""
    yield from running(store_dir, watched="caller")


README_NODES = {"Synchronet": SynchronetNode, "Mystic": MysticNode}


@pytest.fixture
def node(request, tmp_path):
    """Node 1 of the BBS README sets up, as the test's parameter names it:
    (BBS, how its call comes, and what else that BBS's node takes)."""
    bbs, *how = request.param
    made = README_NODES[bbs](tmp_path / "machine", *how)
    yield made
    made.stop()


def assert_drop_file_back(node, before):
    """DOOR32.SYS as the BBS wrote it; DOOR.SYS with the minutes left written
    back and every other line, and its line ends, as the BBS wrote them."""
    after = node.drop_file.read_bytes()
    if node.drop_file.name == "DOOR32.SYS":
        assert after == before
        return
    lines, old = after.split(b"\n"), before.split(b"\n")
    assert len(lines) == len(old) == 53 and lines[-1] == b"" and b"\r" not in after, after
    assert lines[:17] + lines[19:] == old[:17] + old[19:]
    minutes = int(lines[18])
    assert minutes < int(old[18]) and int(lines[17]) == 60 * minutes, lines[17:19]


DOOR_LOG = "QUINTARO.LOG"
LOG_LINE = re.compile(rb"(\d{4}-\d\d-\d\d) (\d\d:\d\d:\d\d) node (\d+): ([^\x00-\x1f\x7f]*)\r\n")


def crlf(lines):
    """Lines as a CP437 text file holds them, each ending in CR LF."""
    return b"".join(line + b"\r\n" for line in lines)


def tag_head(name, date=b"03-14-2026"):
    """The eight lines a tag file starts with, for the caller of that name."""
    return [
        b"Products Available From Vorlane Services",
        b"Post Office Box 2217",
        b"Fort Smith, AR 72902",
        b"Phone (501) 555-0163",
        b"Harlan W. Teague, Owner",
        b" ",
        b"This Information Sent To " + name + b", On " + date + b", From Quintaro.",
        b" ",
    ]


def tagged_entry(catalogue, word):
    """What tagging the first match of word appends: the match, a blank line,
    the entry's lines (two always, then up to "Simpre", at most 16), a blank."""
    lines = catalogue.split(b"\r\n")
    n = len(word)
    for at, line in enumerate(lines):
        if line[:n + 4][-n:].upper() == word.encode():
            break
    else:
        raise AssertionError("no match for %s" % word)
    entry = lines[at + 1:at + 3]
    for line in lines[at + 3:]:
        if line == b"Simpre" or len(entry) == 16:
            break
        entry.append(line)
    return [lines[at], b" "] + entry + [b" "]


def door_log(directory):
    """The door log's events as (date, time, node, text); fails on a line that
    is not one whole line of that form."""
    path = directory / DOOR_LOG
    data = path.read_bytes() if path.exists() else b""
    events, at = [], 0
    while at < len(data):
        match = LOG_LINE.match(data, at)
        assert match, "not a log line: %r" % data[at:at + 200]
        date, clock, node, text = (group.decode("cp437") for group in match.groups())
        events.append((date, clock, int(node), text))
        at = match.end()
    return events


def logged_texts(directory):
    return [text for _, _, _, text in door_log(directory)]


def drop_file_lines(directory):
    """The lines of DOOR.SYS; fails when a line does not end in CR LF."""
    data = (directory / "DOOR.SYS").read_bytes()
    assert data.endswith(b"\r\n")
    lines = data[:-2].split(b"\r\n")
    assert all(b"\n" not in line and b"\r" not in line for line in lines)
    return [line.decode("cp437") for line in lines]


def set_drop_file_lines(directory, changes):
    """Rewrites DOOR.SYS with some lines (numbered from 1) replaced."""
    lines = drop_file_lines(directory)
    for number, value in changes.items():
        lines[number - 1] = value
    (directory / "DOOR.SYS").write_bytes("".join(l + "\r\n" for l in lines).encode("cp437"))


def name_com1(directory, speed="38400", graphics="GR"):
    """Makes DOOR.SYS describe a remote caller on COM1."""
    set_drop_file_lines(directory, {1: "COM1:", 2: speed, 20: graphics})


def name_drop_file(directory, name):
    """Makes QUINTARO.CFG name the drop file given."""
    lines = (directory / "QUINTARO.CFG").read_bytes().split(b"\r\n")
    lines[0] = name.encode()
    (directory / "QUINTARO.CFG").write_bytes(b"\r\n".join(lines))


def write_door32(directory, comm_type, handle, emulation=1):
    """DOOR32.SYS for a call on the line type and handle given, named in QUINTARO.CFG."""
    lines = [str(comm_type), str(handle), "115200", "Synchronet 3.20", "12", "Martin Keele",
             "mkeele", "50", "45", str(emulation), "1"]
    (directory / "DOOR32.SYS").write_bytes("".join(l + "\r\n" for l in lines).encode())
    name_drop_file(directory, "DOOR32.SYS")


def prepare_configs(folder, count, prefix="NODE", node=None):
    """PREFIXn.CFG names DOORn.SYS, a copy of the shipped DOOR.SYS for node n
    (or for the one node given, to all of them)."""
    config = (folder / "QUINTARO.CFG").read_bytes().split(b"\r\n")
    lines = drop_file_lines(folder)
    for n in range(1, count + 1):
        config[0] = b"DOOR%d.SYS" % n
        (folder / ("%s%d.CFG" % (prefix, n))).write_bytes(b"\r\n".join(config))
        lines[3] = str(node or n)
        (folder / ("DOOR%d.SYS" % n)).write_bytes(
            "".join(l + "\r\n" for l in lines).encode("cp437"))


def started_doors(folder, count, clock, prefix="NODE", node=None):
    """count stores on the folder, each with its own configuration and drop file
    (prepare_configs); stopped when the test ends."""
    if not BINARY.exists():
        pytest.fail("%s is not built" % BINARY)
    prepare_configs(folder, count, prefix, node)
    runs = []
    for n in range(1, count + 1):
        door = Door(folder)
        runs.append(door)
        # The kind word: the drop files' names do not say DOOR.SYS.
        door.start(args=("%s%d.CFG" % (prefix, n), "DOORSYS"), clock=clock)
    yield runs
    for door in runs:
        door.stop()


def use_help_and_quit(run):
    """From the menu: item 6, all pages, a key back to the menu, then 7."""
    run.wait_for(MENU_TITLE, row=6)
    run.wait_for(MENU_PROMPT)
    run.types(b"6")
    run.wait_for(MORE, row=25)
    run.types(b"c")
    run.wait_for(PRESS)
    run.types(b" ")
    run.wait_for(MENU_TITLE, row=6)
    run.wait_for(MENU_PROMPT)
    run.types(b"7")
    run.wait_for(GOODBYE)


def tag_modem(door):
    """From the main menu: a search for MODEM, and the caller tags the first match."""
    door.types(b"3")
    door.wait_for(SELECTION, screen=door.caller, row=20)
    door.types(b"modem\r")
    door.wait_for(TAG_PROMPT, screen=door.caller, row=13)
    door.types(b"t\r")


def assert_cafe_stored_as_cp437(run, store, second_cafe):
    """From the main menu: a message whose subject is "caf\u00e9" typed as UTF-8 and
    whose line is "un " and second_cafe, saved, then quit; both "\u00e9" are stored
    as the CP437 letter 82h."""
    run.wait_for(MENU_TITLE, row=6)
    run.wait_for(MENU_PROMPT)
    run.types(b"4")
    run.wait_for("Please Enter Subject For Message You Are Sending: ", row=7)
    run.types(b"caf\xc3\xa9\r")
    run.wait_for("1>", row=7)
    run.types(b"un " + second_cafe + b"\rEnd\r")
    run.wait_for("< S > Save To This Message!")
    run.types(b"s")
    run.wait_for(MENU_TITLE, row=6)
    run.wait_for(MENU_PROMPT)
    run.types(b"7")
    run.wait_for(GOODBYE)
    assert run.wait_exit() == 0
    message = (store / "MESSAGE.TXT").read_bytes()
    assert b"Message Subject : CAF\x82\r\n" in message, message
    assert b"\r\nUN CAF\x82\r\n" in message, message
    assert b"\xc3" not in message, message


# The printer menu's title, and the clock the search-and-print runs keep.
PRINTER_TITLE = "Quintaro Printer Selection Menu"
CLOCK = "2026-03-14T09:00:00*10"
# The tag file's head for the drop file's caller, and the entry a search for
# MODEM tags first.
HEADER = tag_head(b"Martin Keele")
MODEM_ENTRY = [
    b"<<< Modem 2400 Baud External With MNP 5 >>>",
    b" ",
    b"Hayes compatible 2400 bps external modem with MNP 2-5 error",
    b"correction and data compression.  Front panel status lights,",
    b"power switch, auto answer and auto dial.  Includes RS-232 cable,",
    b"power adapter and communications software.",
    b"",
    b"Price ................................. $89.00",
    b" ",
]
