"""The sysop's keys at the main menu, where the door waits most: F8 sends the
caller back through the exit (the drop file written back), F4 and F7 show on
the status row, and F10 opens a chat after which the menu comes back. The
sysop's console is a pty rendered by a terminal emulator."""

from conftest import drop_file_lines, name_com1

MENU_TITLE = "Quintaro Main Selection Menu"
PROMPT = "Use + and - to move and Enter to select or type the number"
GOODBYE = "Thanks For Visiting The Vorlane Services Store On Disk!"
RETURN_NOTICE = "Sysop requested you return to PCBoard."
F4, F7, F8, F10 = b"\x1bOS", b"\x1b[18~", b"\x1b[19~", b"\x1b[21~"


def toggles(door):
    """The page bell and caller alarm field of status row 24."""
    return door.console.row(24)[39:44].strip()


def test_f8_at_the_main_menu_ends_the_run_through_the_exit(door):
    name_com1(door.workdir)
    line = door.add_caller_line()
    door.start(env={"DOOR_COM1": line})
    door.wait_for(PROMPT, screen=door.caller)
    door.wait_for("Timeleft", row=24)
    assert toggles(door) == "(BA)"  # DOOR.SYS lines 8 and 9 say Y

    door.settle()
    before = door.caller.raw
    door.key(F4)
    door.wait_until(lambda: toggles(door) == "(A)", "the page bell off on the status row")
    door.settle()
    assert door.caller.raw == before  # the toggle sent the caller nothing

    door.key(F8)
    door.wait_for(RETURN_NOTICE)
    door.wait_for(RETURN_NOTICE, screen=door.caller)
    door.wait_for(GOODBYE, screen=door.caller)
    assert door.wait_exit() == 0
    # The notice comes below the prompt on both screens; the menu stays whole.
    for screen in (door.console, door.caller):
        title, first, last = (screen.find(text)[0] for text in (
            MENU_TITLE, "<1>....", "<7>...."))
        assert title < first < last < screen.find(PROMPT)[0] < screen.find(RETURN_NOTICE)[0], \
            screen.dump()
    lines = drop_file_lines(door.workdir)
    assert len(lines) == 30
    assert lines[7:9] == ["N", "Y"]  # the page bell turned off, in the BBS's letters
    assert 990 <= int(lines[18]) <= 999


def test_chat_at_the_main_menu_then_the_menu_again(door):
    door.start()
    door.wait_for(PROMPT)
    door.key(F7)
    door.wait_until(lambda: toggles(door) == "(B)", "the caller alarm off on the status row")
    door.key(F10)
    door.wait_for("Sysop started chat at 09:")
    door.wait_for("Hello, Martin Keele. This is Dale Harrow.")
    door.key("hi there")
    door.wait_for("hi there")
    door.key(b"\x1b")
    # The chat's closing line is cleared at once: the menu is drawn again on its
    # rows, and answers.
    door.wait_until(lambda: door.console.find(PROMPT) and not door.console.find("chat at"),
                    "the menu drawn again")
    assert door.console.find("<1>............... View A List")[0] == 8, door.console.dump()
    door.key("7")
    door.wait_for(GOODBYE)
    assert door.wait_exit() == 0
    lines = drop_file_lines(door.workdir)
    assert lines[7:9] == ["Y", "N"]
