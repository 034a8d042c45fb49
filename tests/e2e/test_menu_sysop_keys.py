"""The sysop's keys at the main menu, where the door waits most: F8 sends the
caller back through the exit (the drop file written back), F4 and F7 show on
the status row, and F10 opens a chat after which the menu comes back. The
sysop's console is a pty rendered by a terminal emulator."""

import termios

import pytest

from conftest import GOODBYE, MENU_TITLE, drop_file_lines, name_com1

PROMPT = "Use + and - to move and Enter to select or type the number"
RETURN_NOTICE = "Sysop requested you return to PCBoard."
F4, F7, F8, F10 = b"\x1bOS", b"\x1b[18~", b"\x1b[19~", b"\x1b[21~"


def bar_on(screen, label):
    found = screen.find(label)
    return found is not None and screen.cell(*found).reverse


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

    # The bar is drawn after the prompt: the menu's last bytes to the caller.
    door.wait_until(lambda: bar_on(door.caller, "<1>...."), "the bar on item 1")
    before = door.caller.raw
    door.key(F4)
    door.wait_until(lambda: toggles(door) == "(A)", "the page bell off on the status row")
    door.pause(0.3)  # a while in which the caller must get nothing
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


# A caller who holds his output: his terminal stopped it (XOFF), so the door's
# writes to the line are refused from now on, as when he stops reading.
ANSWER = 0.5  # seconds in which the console answers a sysop key all the same
BROWSER_PROMPT = "Press < M > For Next Product Or < Q > To Quit!"


def hold_output(door, held):
    termios.tcflow(door.caller_slave, termios.TCOOFF if held else termios.TCOON)


def last_row(screen, text):
    """The lowest row that shows text, 0 when none does."""
    rows = [n for n in range(1, 26) if text in screen.row(n)]
    return rows[-1] if rows else 0


def after(raw, *texts):
    """The texts appear in the byte stream in this order."""
    at = 0
    for text in texts:
        at = raw.find(text.encode("cp437"), at)
        if at < 0:
            return False
    return True


@pytest.mark.parametrize("place", ["menu", "prompt"])
def test_sysop_keys_answer_at_once_while_the_caller_holds_his_output(door, place):
    name_com1(door.workdir)
    line = door.add_caller_line()
    door.start(env={"DOOR_COM1": line})
    door.wait_for(PROMPT, screen=door.caller)
    door.wait_until(lambda: toggles(door) == "(BA)", "the toggles on the status row")
    # His output stops, and he goes on with keys whose output is more than the
    # line holds: bar moves, and for the prompt product pages after them, so that
    # the line is full while the browser's pages go out.
    hold_output(door, True)
    door.types(b"+" * 600 if place == "menu" else b"+" * 350 + b"1" + b"M" * 20)
    # The status row's clock goes on to the next minute: the door waits for a key
    # again, not for the caller.
    door.wait_until(lambda: door.console.row(25).split()[-1] == "09:01",
                    "the console's clock at the next minute")
    if place == "prompt":
        door.wait_for(BROWSER_PROMPT)

    door.key(F10)
    door.wait_for("Sysop started chat at 09:", timeout=ANSWER)
    door.wait_for("Hello, Martin Keele. This is Dale Harrow.", timeout=ANSWER)
    door.key("hi")
    door.wait_for("Dale Harrow. hi", timeout=ANSWER)
    door.key(F4)
    door.wait_until(lambda: toggles(door) == "(A)", "F4 in the chat", timeout=ANSWER)
    door.key(b"\x1b")
    if place == "menu":
        door.wait_until(lambda: door.console.find(PROMPT) and not door.console.find("chat at"),
                        "the menu drawn again", timeout=ANSWER)
    else:
        door.wait_for("Sysop ended chat at 09:", timeout=ANSWER)
        door.wait_until(lambda: last_row(door.console, BROWSER_PROMPT) >
                        last_row(door.console, "Sysop ended chat at"),
                        "the prompt again", timeout=ANSWER)
    door.key(F7)
    door.wait_until(lambda: toggles(door) == "()", "F7 after the chat", timeout=ANSWER)
    assert not door.caller.find("chat at"), door.caller.dump()

    # He reads again: the chat, then the screen it left.
    hold_output(door, False)
    if place == "menu":
        door.wait_until(lambda: after(door.caller.raw, "Sysop started chat at 09:",
                                      "Dale Harrow. ", "i", "Sysop ended chat at 09:",
                                      MENU_TITLE, "<7>....", PROMPT),
                        "the chat and the menu again")
        # All that is checked here is drawn before the prompt, which is in.
        assert door.caller.find(MENU_TITLE) == (6, 26), door.caller.dump()
        assert door.caller.find("Minutes To Enjoy Quintaro")[0] == 3
        assert door.caller.row(4).strip() == "\u2584" * 78  # the rule
        assert not door.caller.find("chat at")
    else:
        door.wait_until(lambda: after(door.caller.raw, BROWSER_PROMPT,
                                      "Sysop started chat at 09:0", "Dale Harrow. ", "i",
                                      "Sysop ended chat at 09:", BROWSER_PROMPT),
                        "the chat and the prompt again")

    # F8 with his output held again: the notice and the good-bye at once on the
    # console, and the run ends through the exit. The prompt is in (above), so
    # the door waits for a key.
    hold_output(door, True)
    door.key(F8)
    door.wait_for(RETURN_NOTICE, timeout=ANSWER)
    door.wait_for(GOODBYE, timeout=ANSWER)
    hold_output(door, False)
    assert door.wait_exit() == 0
    lines = drop_file_lines(door.workdir)
    assert len(lines) == 30
    assert lines[7:9] == ["N", "N"]  # both toggles off, written back
