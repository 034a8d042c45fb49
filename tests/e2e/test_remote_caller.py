"""A caller on a serial line (a pty named as COM1): the same screens on the
caller's terminal, ANSI colour only for a caller with graphics, carrier loss."""

from conftest import GOODBYE, MENU_PROMPT, MENU_TITLE, drop_file_lines, set_drop_file_lines


def remote_drop_file(directory, graphics):
    set_drop_file_lines(directory, {1: "COM1:", 2: "38400", 20: graphics})


def test_caller_sees_the_welcome_in_colour_and_carrier_loss_ends_the_run(door):
    remote_drop_file(door.workdir, "GR")
    line = door.add_caller_line()
    door.start(env={"DOOR_COM1": line})
    for screen in (door.console, door.caller):
        door.wait_for("Good Morning, Martin Keele", screen=screen, row=2)
        door.wait_for("Vorlane Store (Quintaro) Local Version", screen=screen)
    # The banner rows read the same on both sides.
    for row in range(4, 19):
        assert door.caller.row(row) == door.console.row(row), row
    colours = {door.caller.cell(row, 40).fg for row in range(4, 19)}
    assert len(colours - {"default"}) >= 3, door.caller.dump()
    # The rest of the console's frame may still be on its way.
    door.wait_for("(38400)", screen=door.console, row=24)
    door.wait_for(MENU_TITLE, screen=door.caller, row=6)
    for screen in (door.caller, door.console):
        door.wait_for("Use + and - to move", screen=screen, row=15)
    for row in range(1, 16):
        assert door.caller.row(row) == door.console.row(row), row
    # The caller moves the lightbar from the first item to the second.
    assert door.caller.cell(8, 10).reverse
    door.types(b"+")
    door.wait_until(lambda: door.caller.cell(9, 10).reverse and not door.caller.cell(8, 10).reverse,
                    "the caller's bar on item 2")

    door.hang_up_caller()
    door.wait_for("Carrier Dropped...")
    assert door.wait_exit() == 0
    lines = drop_file_lines(door.workdir)
    assert lines[0] == "COM1:"
    assert 990 <= int(lines[18]) <= 999


def test_caller_without_graphics_gets_no_escape_byte(door):
    remote_drop_file(door.workdir, "NG")
    line = door.add_caller_line()
    door.start(env={"DOOR_COM1": line, "DOOR_CONSOLE": "none"})
    door.wait_for("Good Morning, Martin Keele", screen=door.caller)
    door.wait_for(MENU_TITLE, screen=door.caller)
    door.types(b"7")  # a key typed while the menu draws waits for it
    door.wait_for(GOODBYE, screen=door.caller)
    door.wait_for("Have A Good Day And Enjoy!", screen=door.caller)
    assert door.wait_exit() == 0
    assert b"\x1b" not in door.caller.raw
    assert b"\r\n" in door.caller.raw
    lines = drop_file_lines(door.workdir)
    assert lines[19] == "NG"


def test_an_ansi_caller_is_left_in_his_own_colours_after_the_goodbye(door):
    remote_drop_file(door.workdir, "GR")
    line = door.add_caller_line()
    door.start(env={"DOOR_COM1": line, "DOOR_CONSOLE": "none"})
    door.wait_for(MENU_TITLE, screen=door.caller)
    door.wait_for(MENU_PROMPT, screen=door.caller)
    door.types(b"7")
    door.wait_for("Have A Good Day And Enjoy!", screen=door.caller)
    assert door.wait_exit() == 0  # and the ended door's last bytes taken in
    # The good-bye's bytes as they were, then the reset, the last bytes sent.
    assert door.caller.raw.endswith(b"Have A Good Day And Enjoy!\r\n\x1b[0m"), door.caller.raw[-120:]
