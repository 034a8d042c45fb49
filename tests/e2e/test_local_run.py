"""A local run on the shipped data: welcome, status rows, main menu, quit."""

from conftest import GOODBYE, drop_file_lines

MENU_ITEMS = [
    "<1>............... View A List Of Products With Descriptions  <",
    "<2>...................... View A Quick List Of Products Only  <",
    "<3>..Search For Products By Description And Tag For Printing  <",
    "<4>... Enter A Message Or Comment About A Product Or Service  <",
    "<5>.......... Print Your Tagged Information To Lacal Printer  <",
    "<6>............................... Quintaro Help Information  <",
    "<7>................. Ouit Quintaro And Return To Vorlane BBS  <",
]


def bar_row(screen):
    """The menu row drawn in reverse video (the lightbar), or None."""
    for number in range(8, 15):
        cell = screen.cell(number, 10)
        if cell.data != " " and (cell.reverse or cell.bg not in ("default", "black")):
            return number
    return None


def test_local_run_welcome_menu_and_quit(door):
    door.start(clock="09:00:00*10")
    screen = door.console
    door.wait_for("Good Morning, Martin Keele", row=2)
    door.wait_for("Vorlane Store (Quintaro) Local Version")
    # The sysop's status rows.
    door.wait_for("Timeleft", row=24)
    assert "(Local)" in screen.row(24)
    assert "Martin Keele" in screen.row(24)
    # The banner is drawn in colour: white, blue and red lines.
    colours = {screen.cell(row, 40).fg for row in range(4, 19)}
    assert len(colours - {"default"}) >= 3, screen.dump()

    door.wait_for("Quintaro Main Selection Menu", row=6)
    door.wait_for("Martin Keele, You Have 999 Minutes To Enjoy Quintaro", row=3)
    for number, item in enumerate(MENU_ITEMS, start=8):
        door.wait_for(item, row=number)
    door.wait_for("Use + and - to move and Enter to select or type the number")
    door.wait_until(lambda: bar_row(screen) == 8, "the bar on item 1")

    door.key("+")
    door.wait_until(lambda: bar_row(screen) == 9, "the bar on item 2")
    door.key("+")
    door.wait_until(lambda: bar_row(screen) == 10, "the bar on item 3")
    door.key("-")
    door.key("-")
    door.key("-")  # from item 1 the bar wraps to the last item
    door.wait_until(lambda: bar_row(screen) == 14, "the bar on item 7")
    door.key("\r")

    door.wait_for(GOODBYE)
    door.wait_for("Have A Good Day And Enjoy!")
    assert door.wait_exit() == 0
    # The last screen stays readable after the program ended: nothing cleared
    # it or left an alternate screen after the good-bye was drawn.
    assert screen.find(GOODBYE)
    after = screen.raw[screen.raw.rfind(GOODBYE.encode()):]
    for wipe in (b"\x1b[2J", b"\x1b[?1049l", b"\x1b[?47l", b"\x1b[J"):
        assert wipe not in after, wipe

    lines = drop_file_lines(door.workdir)
    assert len(lines) == 30
    assert lines[0] == "COM0:"
    assert lines[9] == "Martin Keele"
    minutes = int(lines[18])
    assert 990 <= minutes <= 999
    assert int(lines[17]) == minutes * 60
    assert lines[19] == "GR"


def test_digit_chooses_quit(door):
    door.start(clock="14:00:00*10")
    door.wait_for("Good AfterNoon, Martin Keele", row=2)
    door.wait_for(MENU_ITEMS[6])
    door.key("7")
    door.wait_for(GOODBYE)
    assert door.wait_exit() == 0
