"""What README tells a sysop about the store's folder, checked against the
shipped files: Synchronet's install-xtrn.ini holds README's SCFG settings, and
README's copy commands fill a folder and upgrade it (run twice, never nesting
the folder, the sysop's files kept, the shipped ones replaced)."""

import configparser
import re
import subprocess

import pytest


from harness import DATA, REPO, readme_blocks, readme_section

SCFG_SETTING = re.compile(r"(\S.*?) {2,}(\S.*)")

# README's SCFG answers as the installer's flag names; a setting README gives
# that is not here makes the comparison fail, so the two cannot drift apart.
FLAGS = {
    ("Multiple Concurrent Users", "Yes"): {"XTRN_MULTIUSER"},
    ("Native Executable", "Yes"): {"XTRN_NATIVE"},
    ("I/O Method", "Standard"): {"XTRN_STDIO"},
    ("Program Uses WWIV Color Codes", "No"): set(),
    ("Echo Keyboard Input", "No"): {"XTRN_NOECHO"},
    ("Place Drop File In", "Node Directory"): set(),
}
DROP_FILE_TYPES = {
    "GAP (extended) DOOR.SYS (52 lines)": "XTRN_DOOR_SYS",
    "GAP (original) DOOR.SYS (31 lines)": "XTRN_GAP",
    "Mystic DOOR32.SYS": "XTRN_DOOR32",
}
SYSOP_FILES = {"MESSAGE.TXT": b"a message\r\n", "Quintar1.TXT": b"tagged\r\n",
               "QUINTARO.LOG": b"2026-03-14 21:07:45 node 1: Carrier lost: the run ends\r\n",
               "NODE1.CFG": b"/sbbs/node1/DOOR.SYS\r\nMy BBS\r\nSysop\r\nName\r\n",
               "PRINTER.TXT": b"printed\r\n"}
SYSOP_NAME = re.compile(r"MESSAGE\.TXT|QUINTAR\d*\.TXT|QUINTARO\.LOG|NODE\d+\.CFG|PRINTER\.TXT"
                        r"|DOOR32\.SYS|PCBOARD\.SYS|CALLINFO\.BBS|DORINFO\d\.DEF", re.IGNORECASE)


def synchronet_settings():
    """README's first block of SCFG settings (standard I/O) as a dict."""
    for block in readme_blocks(readme_section("Synchronet")):
        found = [SCFG_SETTING.fullmatch(line) for line in block]
        if all(found):
            return dict(match.groups() for match in found)
    pytest.fail("README's Synchronet section has no SCFG settings")


def test_install_xtrn_ini_holds_readmes_synchronet_settings():
    parser = configparser.ConfigParser(interpolation=None)  # %# is Synchronet's
    parser.read_string((DATA / "install-xtrn.ini").read_text(encoding="ascii"))
    assert parser.sections() == ["prog:QUINTARO"]
    program = parser["prog:QUINTARO"]
    settings = synchronet_settings()

    assert program["cmd"] == settings.pop("Command Line")
    # The installer makes the folder it is run on, the store's, the start-up one.
    assert "startup_dir" not in program
    section = readme_section("Synchronet")
    store = re.search(r"store's folder, here `(/[^`]+)`", section).group(1)
    assert settings.pop("Start-up Directory") == store
    assert program["type"] == DROP_FILE_TYPES[settings.pop("BBS Drop File Type")]
    # The installer has no word for this one: README says to check it in SCFG.
    assert settings.pop("Translate Character Set") == "No"
    assert '"Translate Character Set", which must read No' in " ".join(section.split())

    expected = set()
    for answer in settings.items():
        assert answer in FLAGS, "README's %r has no flag in install-xtrn.ini" % (answer,)
        expected |= FLAGS[answer]
    flags = {flag.strip() for flag in program["settings"].split("|")}
    assert flags == expected


def readme_copy_commands():
    """Every copy command README prints, as (section, command)."""
    readme = (REPO / "README.md").read_text()
    commands = re.findall(r"(?m)^ {4}(mkdir -p \S+ && cp -r \S+ \S+)$", readme)
    commands += re.findall(r"`(mkdir -p \S+ && cp -r \S+ \S+)`", readme)
    assert len(set(commands)) >= 2, commands  # Synchronet's and Mystic's at least
    return sorted(set(commands))


def test_no_shipped_file_has_a_name_of_the_sysops():
    shipped = [path.name for path in DATA.iterdir()]
    assert [name for name in shipped if SYSOP_NAME.fullmatch(name)] == []


def test_readme_names_every_shipped_file_an_upgrade_replaces():
    section = readme_section("The store's folder and upgrades")
    replaced = section[:section.index("Every other file")]
    named = set(re.findall(r"`([^`]+)`", replaced))
    assert named == {path.name for path in DATA.iterdir()}


@pytest.mark.parametrize("command", readme_copy_commands())
def test_readme_copy_command_installs_and_upgrades_without_nesting(command, tmp_path):
    source_path, target_path = re.fullmatch(
        r"mkdir -p (\S+) && cp -r (\S+)/\. (\S+)/", command).group(2, 3)
    assert command.startswith("mkdir -p %s " % target_path)
    machine = tmp_path / "machine"
    source, target = machine / source_path.lstrip("/"), machine / target_path.lstrip("/")
    source.mkdir(parents=True)
    for path in DATA.iterdir():
        (source / path.name).write_bytes(path.read_bytes())
    run = command.replace(source_path, str(source)).replace(target_path, str(target))

    subprocess.run(["/bin/sh", "-c", run], check=True)
    assert sorted(p.name for p in target.iterdir()) == sorted(p.name for p in DATA.iterdir())

    # A season of calls, then a new release with a changed help file.
    for name, data in SYSOP_FILES.items():
        (target / name).write_bytes(data)
    (source / "QUIHELP").write_bytes(b"the new release's help\r\n")
    subprocess.run(["/bin/sh", "-c", run], check=True)

    assert not (target / target.name).exists(), "the copy nested the folder"
    assert sorted(p.name for p in target.iterdir()) == \
        sorted([p.name for p in DATA.iterdir()] + list(SYSOP_FILES))
    for name, data in SYSOP_FILES.items():
        assert (target / name).read_bytes() == data, name
    for path in source.iterdir():
        assert (target / path.name).read_bytes() == path.read_bytes(), path.name


# examples/ (shipped in the package's documentation) beside README's blocks.
EXAMPLES = [
    ("synchronet/scfg-standard-io.txt", "Synchronet", 1),
    ("synchronet/NODE1.CFG", "Synchronet", 2),
    ("synchronet/scfg-socket.txt", "Synchronet", 3),
    ("mystic/DG-data.txt", "Mystic", 0),
    ("mystic/NODE1.CFG", "Mystic", 1),
    ("mystic/DG-data-auto.txt", "Mystic", 2),
    ("enigma/quintaro.sh", "ENiGMA", 1),
    ("enigma/menu-entry.hjson", "ENiGMA", 3),
    ("enigma/menu-entry-stdio.hjson", "ENiGMA", 4),
    ("enigma/doors-menu-command.hjson", "ENiGMA", 5),
]


def test_examples_are_readmes_blocks():
    listed = {name for name, _, _ in EXAMPLES}
    present = {str(path.relative_to(REPO / "examples"))
               for path in (REPO / "examples").rglob("*") if path.is_file()}
    assert present == listed
    for name, title, index in EXAMPLES:
        block = readme_blocks(readme_section(title))[index]
        assert (REPO / "examples" / name).read_text().splitlines() == block, name


def test_readme_iconv_line_shows_a_cp437_message_as_utf8(tmp_path):
    [command] = [line for block in readme_blocks((REPO / "README.md").read_text())
                 for line in block if line.startswith("iconv ")]
    message = b" \r\nDear Dale,\r\nUN CAF\x82 \xcd\xcd\xcd\r\n"
    (tmp_path / "MESSAGE.TXT").write_bytes(message)
    shown = subprocess.run(["/bin/sh", "-c", command], cwd=tmp_path, capture_output=True,
                           check=True).stdout
    assert shown.decode("utf-8") == message.decode("cp437")
