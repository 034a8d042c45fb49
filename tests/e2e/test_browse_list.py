"""Main-menu items 1 and 2 on the shipped data, with a caller on a pty and the
sysop's console: every product record paged through to the end-of-data screen,
the quick list paged with M, a lookup of a real item number, Q back to the menu;
both screens showing the same texts."""

from conftest import MENU_PROMPT, MENU_TITLE, name_com1
from harness import DATA

RECORD_PROMPT = "Press < M > For Next Product Or < Q > To Quit!"
PAGE_PROMPT = "Preee < M > For More Product(s), < I > For Information, < Q > To Quit!"
LIST_TITLE = "<<< Quintaro Products By Item Number And Description >>>"
END_OF_DATA = "That's The End Of The Data File, Returing To Main Menu!"
NUMBER_PROMPT = "Enter The Number Of The Product You Want More Information About:"
CONTINUE_PROMPT = "Press Any Key To Continue Quick Listing Of Products!"


def catalogue_lines(name):
    return (DATA / name).read_bytes().decode("cp437").split("\r\n")


def records():
    """(title, description lines) of each product record, in file order."""
    found, current = [], None
    for line in catalogue_lines("QUINTARO.DAT"):
        if line == "El_Fin":
            break
        if line.startswith("R#"):
            current = []
        elif line == "Simpre":
            found.append((current[0], current[1:]))
        else:
            current.append(line)
    return found


def quick_list_pages():
    """The (item number, description) pairs of each page of the quick list."""
    pages, page, lines = [], [], catalogue_lines("QUILIST.DAT")
    for number, line in enumerate(lines):
        if line == "El_Fin":
            break
        if line == "Put_Pause":
            pages.append(page)
            page = []
        elif not line.startswith("<<<"):
            page.append((line, lines[number + 1]))
    return pages


def shown_rows(screen, last_row):
    """The rows that are not blank, top to bottom, without trailing blanks."""
    rows = [screen.row(n).rstrip() for n in range(1, last_row + 1)]
    return [row for row in rows if row]


def assert_same_texts(door, showing):
    """The console's text area (rows 1-23) shows what the caller's 25 rows end
    with: the caller's terminal scrolls two rows later than the text window.
    Each screen is taken as it last stood with showing on it, so a screen the
    door leaves after a pause is compared whole, whichever side got there first."""
    last = {}

    def same():
        for screen, rows in ((door.console, 23), (door.caller, 25)):
            shown = shown_rows(screen, rows)
            if any(showing in row for row in shown):
                last[screen.name] = shown
        console, caller = last.get("console"), last.get("caller")
        return console and caller and caller[-len(console):] == console
    door.wait_until(same, "the same texts on both screens with %r on them" % showing)


def at_the_menu(door):
    for screen in (door.caller, door.console):
        door.wait_for(MENU_TITLE, screen=screen, row=6)
        door.wait_for(MENU_PROMPT, screen=screen)


def prompts_seen(screen, prompt):
    return screen.raw.count(prompt.encode("cp437"))


def start_with_caller(door):
    name_com1(door.workdir)
    line = door.add_caller_line()
    door.start(env={"DOOR_COM1": line})
    at_the_menu(door)


def test_every_record_paged_to_the_end_of_data_then_the_quick_list_and_a_lookup(door):
    start_with_caller(door)

    # Item 1: each record, its title centred, its pause; answered from both sides.
    door.types(b"1")
    all_records = records()
    assert len(all_records) == 46
    for number, (title, lines) in enumerate(all_records, start=1):
        door.wait_until(lambda: prompts_seen(door.caller, RECORD_PROMPT) >= number,
                        "the pause after record %d" % number)
        last = next((line for line in reversed(lines) if line.strip()), title.strip())
        for screen in (door.caller, door.console):
            door.wait_for(last.rstrip(), screen=screen)
            door.wait_for(RECORD_PROMPT, screen=screen)
        if len(lines) < 17:  # the whole record fits: title centred on row 3
            centred = title.strip()
            column = (80 - len(centred)) // 2
            for screen in (door.caller, door.console):
                door.wait_for(centred, screen=screen, row=3)
                assert screen.find(centred) == (3, column), screen.dump()
        assert_same_texts(door, RECORD_PROMPT)
        if number % 2:
            door.types(b"m")
        else:
            door.key("m")  # the sysop's keyboard answers the same prompt
    for screen in (door.caller, door.console):
        door.wait_for(END_OF_DATA, screen=screen, row=10)
    assert door.caller.find(END_OF_DATA)[1] == (80 - len(END_OF_DATA)) // 2
    assert_same_texts(door, END_OF_DATA)
    at_the_menu(door)

    # Item 2: the first two pages with M, both screens row for row.
    pages = quick_list_pages()
    door.types(b"2")
    for page_number in (0, 1):
        first_item, first_description = pages[page_number][0]
        for screen in (door.caller, door.console):
            door.wait_for("Item Number " + first_item, screen=screen, row=4)
            door.wait_for(PAGE_PROMPT, screen=screen)  # drawn last
        for screen in (door.caller, door.console):
            assert screen.row(2).strip() == LIST_TITLE, screen.dump()
            row = 4
            for item, description in pages[page_number]:
                assert screen.row(row).rstrip() == "Item Number " + item, screen.dump()
                assert screen.row(row + 1).rstrip() == "    Description    " + description
                row += 2
        for row in range(1, 24):
            assert door.caller.row(row) == door.console.row(row), row
        if page_number == 0:
            door.types(b"M")

    # A lookup with I of an item of the second page; its record at the left margin.
    item, description = pages[1][3]
    title, lines = all_records[int(item) - 1]
    door.types(b"i")
    door.wait_for(NUMBER_PROMPT, screen=door.caller)
    door.types(item.encode() + b"\r")
    looking = "Looking Up Product Number : " + item
    door.wait_for(looking, screen=door.caller, row=10)
    door.wait_for(CONTINUE_PROMPT, screen=door.caller)
    door.wait_for(CONTINUE_PROMPT)
    for screen in (door.caller, door.console):
        assert screen.row(3).rstrip() == title.rstrip(), screen.dump()
        for offset, line in enumerate(lines):
            assert screen.row(4 + offset).rstrip() == line.rstrip(), screen.dump()
    assert_same_texts(door, CONTINUE_PROMPT)

    # Any key: the list again from its first page; Q back to the menu.
    door.key("x")
    door.wait_for("Item Number " + pages[0][0][0], screen=door.caller, row=4)
    door.wait_for(PAGE_PROMPT, screen=door.caller)
    door.wait_for(PAGE_PROMPT)
    assert_same_texts(door, PAGE_PROMPT)
    door.types(b"q")
    at_the_menu(door)
    door.types(b"7")
    assert door.wait_exit() == 0
