"""qtreset, the local set-up utility, on a copy of the shipped data: it greets
the old name, asks the new one and rewrites DOOR.SYS, and the store run
afterwards greets the new name with 999 minutes. A DOOR.SYS it cannot use is
named on the console (standard error when head-less), and nothing is written."""

import pytest

from conftest import DOOR_LOG, drop_file_lines, logged_texts, set_drop_file_lines
from harness import QTRESET, run_to_end


def snapshot(directory):
    return {p.relative_to(directory).as_posix(): p.read_bytes()
            for p in sorted(directory.rglob("*")) if p.is_file()}


def test_new_name_is_written_and_the_store_greets_it(door):
    # 57 minutes before, so that the 999 written is seen to be written.
    set_drop_file_lines(door.workdir, {19: "57"})
    before = drop_file_lines(door.workdir)
    door.start(clock="09:00:00*10", binary=QTRESET)
    door.wait_for("Good Morning, Martin Keele", row=2)
    door.wait_for("Vorlane Store (Quintaro) Local Version")
    door.wait_for("Please Enter Your Name So Quintaro Will Address It's Information Correctly!",
                  row=10)
    door.wait_for("Your Name : ", row=12)
    door.key("Anna de Bell\r")
    door.wait_for("Your Correct Name Is : Anna de Bell", row=15)
    door.wait_for("(Press < Y > If Correct Or < N > If Incorrect)   Is This Correct?", row=17)
    door.key("y")
    door.wait_for("Writing Your New Configuration File!", row=10)
    door.wait_for("Anna de Bell, Type Store To Run Quintaro.  Have A Good Day And Enjoy!", row=12)
    assert door.wait_exit() == 0

    after = drop_file_lines(door.workdir)
    assert len(after) == 30
    changed = [n for n in range(1, 31) if before[n - 1] != after[n - 1]]
    assert changed == [10, 19]
    assert after[9] == "Anna de Bell"
    assert after[18] == "999"

    # The store, started afterwards as the closing text says.
    door.console.fd = None
    store = type(door)(door.workdir)
    try:
        store.start(clock="09:00:00*10")
        store.wait_for("Good Morning, Anna de Bell", row=2)
        store.wait_for("Anna de Bell, You Have 999 Minutes To Enjoy Quintaro", row=3)
        store.key("7")
        store.wait_for("Thanks For Visiting The Vorlane Services Store On Disk!")
        assert store.wait_exit() == 0
    finally:
        store.stop()


def test_n_asks_again_and_the_name_keeps_its_case(door):
    door.start(clock="15:00:00*10", binary=QTRESET)
    door.wait_for("Good AfterNoon, Martin Keele", row=2)
    door.wait_for("Your Name : ", row=12)
    door.key("wrong\r")
    door.wait_for("Your Correct Name Is : wrong", row=15)
    door.wait_for("Is This Correct?", row=17)
    door.key("n")
    door.wait_until(lambda: door.console.find("Your Correct Name Is") is None,
                    "the dialogue started again")
    door.wait_for("Your Name : ", row=12)
    door.key("McKeele\r")
    door.wait_for("Your Correct Name Is : McKeele", row=15)
    door.key("\r")  # no answer: the question again
    door.wait_until(lambda: "Is This Correct?" in door.console.row(18),
                    "the question asked again on row 18")
    door.key("X")
    door.wait_for("McKeele, Type Store To Run Quintaro.  Have A Good Day And Enjoy!")
    assert door.wait_exit() == 0
    assert drop_file_lines(door.workdir)[9] == "McKeele"


def drop_file_elsewhere(directory):
    """The configuration names the BBS's drop file in a node folder, so the kit
    starts whatever the local DOOR.SYS is like."""
    (directory / "NODE1").mkdir()
    (directory / "NODE1" / "DOOR.SYS").write_bytes((directory / "DOOR.SYS").read_bytes())
    (directory / "QUINTARO.CFG").write_bytes(b"NODE1/DOOR.SYS\r\nVorlane BBS\r\nDale\r\nHarrow\r\n")


def short_door_sys(directory):
    drop_file_elsewhere(directory)
    lines = drop_file_lines(directory)[:12]
    (directory / "DOOR.SYS").write_bytes("".join(l + "\r\n" for l in lines).encode("cp437"))


def folder_door_sys(directory):
    drop_file_elsewhere(directory)
    (directory / "DOOR.SYS").unlink()
    (directory / "DOOR.SYS").mkdir()


@pytest.mark.parametrize("prepare, message", [
    (lambda d: (d / "DOOR.SYS").unlink(), "Could not find ( DOOR.SYS )!"),
    (lambda d: (drop_file_elsewhere(d), (d / "DOOR.SYS").unlink()),
     "Could not find ( DOOR.SYS )!"),
    (short_door_sys, "Drop file ( DOOR.SYS ) is damaged: it has 12 lines, 30 are needed"),
    (folder_door_sys, "Drop file ( DOOR.SYS ) could not be read: DOOR.SYS: not a regular file"),
], ids=["missing", "missing, the BBS's elsewhere", "12 lines", "a folder"])
def test_head_less_refusal_names_the_file_and_writes_only_the_log(store_dir, prepare, message):
    prepare(store_dir)
    before = snapshot(store_dir)
    result = run_to_end(store_dir, clock="09:00:00*20", program=QTRESET, timeout=20)
    assert message in result.stderr.decode("cp437")
    assert result.returncode != 0
    assert logged_texts(store_dir)[-1] == message
    (store_dir / DOOR_LOG).unlink()
    assert snapshot(store_dir) == before


def test_missing_door_sys_is_shown_on_the_console(door):
    drop_file_elsewhere(door.workdir)
    (door.workdir / "DOOR.SYS").unlink()
    before = snapshot(door.workdir)
    door.start(clock="09:00:00*10", binary=QTRESET)
    door.wait_for("Good Morning, Martin Keele", row=2)
    door.wait_for("Could not find ( DOOR.SYS )!")
    assert door.wait_exit() != 0
    # The message is still there after the end, and nothing asked for a name.
    assert door.console.find("Could not find ( DOOR.SYS )!")
    assert door.console.find("Your Name : ") is None
    assert logged_texts(door.workdir) == ["Could not find ( DOOR.SYS )!"]
    (door.workdir / DOOR_LOG).unlink()
    assert snapshot(door.workdir) == before
