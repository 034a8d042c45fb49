"""The settings as options before the configuration file (quintarl --com1
stdio,auto --console none NODE1.CFG), for a BBS that splits its command line at
blanks and runs no env: the caller gets the same bytes as with the settings in
the environment, an option wins over the variable, and an option the door
cannot read ends it with the usage and exit 2, before anything is written."""

import shutil

import pytest

from conftest import MENU_TITLE, drop_file_lines, name_com1, set_drop_file_lines
from harness import BINARY, DATA, QTRESET, Door, Screen, run_to_end

GOODBYE = "Have A Good Day And Enjoy!"

OPTIONS = {"DOOR_COM1": "--com1", "DOOR_COM2": "--com2", "DOOR_CONSOLE": "--console",
           "DOOR_CLOCK": "--clock", "DOOR_LPT1": "--lpt1"}

# Each case: the caller's line (how the BBS hands it over), the port DOOR.SYS
# names, the settings, and what else the environment holds in the options' run
# (which the options must win over). "{fd}" is the number of the door's end.
CASES = [
    pytest.param("stdio", "pty", "COM1:", {"DOOR_COM1": "stdio", "DOOR_CONSOLE": "none"}, {},
                 id="stdio"),
    pytest.param("stdio", "pty", "COM1:",
                 {"DOOR_COM1": "stdio,utf8", "DOOR_CONSOLE": "none",
                  "DOOR_CLOCK": "2026-03-14T21:00:00"}, {}, id="stdio utf8, an evening"),
    pytest.param("stdio", "socket", "COM1:", {"DOOR_COM1": "stdio,telnet", "DOOR_CONSOLE": "none"},
                 {}, id="stdio socket telnet"),
    pytest.param("fd", "socket", "COM1:", {"DOOR_COM1": "fd:{fd}", "DOOR_CONSOLE": "none"}, {},
                 id="inherited socket"),
    pytest.param("stdio", "pty", "COM2:",
                 {"DOOR_COM2": "stdio", "DOOR_CONSOLE": "none"}, {}, id="com2"),
    pytest.param("stdio", "pty", "COM1:",
                 {"DOOR_COM1": "stdio", "DOOR_CONSOLE": "none",
                  "DOOR_CLOCK": "2026-03-14T21:00:00"},
                 {"DOOR_COM1": "/nonexistent/line", "DOOR_CONSOLE": "tty",
                  "DOOR_CLOCK": "2026-03-14T09:00:00"}, id="both given"),
]


def run_to_the_menu_and_quit(run, line, kind, port, env, options, greeting):
    """One run: the caller is greeted, sees the menu, quits with 7; the bytes he
    got and the drop file written back."""
    name_com1(run.workdir)
    set_drop_file_lines(run.workdir, {1: port})
    if any(value and value.endswith(",utf8") for value in env.values()) or \
            any(word.endswith(",utf8") for word in options):
        run.caller = Screen("caller", "utf-8")  # the door's CP437 comes as UTF-8
    door_end = run.caller_pty() if kind == "pty" else run.caller_socket()
    fill = lambda text: text.replace("{fd}", str(door_end))
    env = {name: None if value is None else fill(value) for name, value in env.items()}
    run.start_handed_over(line, clock="2026-03-14T09:00:00", env=env,
                          options=[fill(word) for word in options])
    caller = run.caller
    run.wait_for(greeting + ", Martin Keele", screen=caller, row=2)
    run.wait_for(MENU_TITLE, screen=caller, row=6)
    run.wait_until(lambda: caller.cell(8, 10).reverse, "the bar on item 1")
    run.types(b"7")
    run.wait_for(GOODBYE, screen=caller)
    assert run.wait_exit() == 0, run.stderr()
    return caller.raw, drop_file_lines(run.workdir)


@pytest.mark.parametrize("line, kind, port, settings, also_in_environment", CASES)
def test_options_give_the_caller_the_bytes_the_environment_gives(
        tmp_path, line, kind, port, settings, also_in_environment):
    def fresh(name):
        directory = tmp_path / name / "store"
        shutil.copytree(DATA, directory)
        return Door(directory)

    # The harness puts the line and the console in the environment; each run
    # says what it holds there itself. The clock is a setting of every case, so
    # both runs show the same moment.
    unset = {"DOOR_COM1": None, "DOOR_COM2": None, "DOOR_CONSOLE": None}
    settings = dict({"DOOR_CLOCK": "2026-03-14T09:00:00"}, **settings)
    by_environment, by_options = fresh("environment"), fresh("options")
    evening = settings.get("DOOR_CLOCK", "").endswith("21:00:00")
    greeting = "Good Evening" if evening else "Good Morning"
    try:
        seen = run_to_the_menu_and_quit(by_environment, line, kind, port,
                                        dict(unset, **settings), [], greeting)
        options = []
        for number, (name, value) in enumerate(settings.items()):
            # Both spellings: "--com1 VALUE" and "--com1=VALUE".
            options += ([OPTIONS[name], value] if number % 2 == 0
                        else [OPTIONS[name] + "=" + value])
        environment = dict(unset, DOOR_CLOCK=None)
        environment.update(also_in_environment)
        got = run_to_the_menu_and_quit(by_options, line, kind, port, environment, options,
                                       greeting)
    finally:
        by_environment.stop()
        by_options.stop()
    assert got[0] == seen[0]
    assert got[1] == seen[1]
    # The rows of half blocks (CP437 DCh) as the caller's terminal takes them.
    utf8 = settings.get("DOOR_COM1", "").endswith(",utf8")
    assert ("\u2584".encode() in got[0]) == utf8
    assert (b"\xdc" in got[0]) != utf8


def snapshot(directory):
    return {p.name: p.read_bytes() for p in sorted(directory.iterdir())}


@pytest.mark.parametrize("program, words, reason", [
    (BINARY, ["--com3", "stdio", "QUINTARO.CFG"], "unknown option --com3"),
    (BINARY, ["--com1", "stdio,bogus", "QUINTARO.CFG"],
     '--com1 stdio,bogus: unknown line setting "bogus" (telnet, raw, utf8 or auto)'),
    (BINARY, ["--com1=fd:3,telnet,raw", "QUINTARO.CFG"],
     "--com1 fd:3,telnet,raw: telnet and raw exclude each other"),
    (BINARY, ["--console", "both", "QUINTARO.CFG"], "--console both: it must be tty or none"),
    (BINARY, ["--clock", "25:00:00", "QUINTARO.CFG"],
     "--clock 25:00:00: it must be [YYYY-MM-DDT]HH:MM:SS[*N]"),
    (BINARY, ["--lpt1", "--console", "none", "QUINTARO.CFG"], "option --lpt1 needs a value"),
    (QTRESET, ["--console=", "QUINTARO.CFG"], "option --console needs a value"),
], ids=["unknown", "line word", "contradiction", "console", "clock", "no value", "qtreset"])
def test_an_option_that_cannot_be_read_is_refused_with_the_usage_and_nothing_written(
        store_dir, program, words, reason):
    name_com1(store_dir)
    before = snapshot(store_dir)
    result = run_to_end(store_dir, words, env={"DOOR_COM1": "stdio"}, clock=None,
                        program=program)
    assert result.returncode == 2
    # Standard output is the caller's line here: nothing reached it.
    assert result.stdout == b""
    name = program.name
    stderr = result.stderr.decode("cp437")
    assert stderr.startswith("%s: %s\nUsage: %s CONFIG-FILE" % (name, reason, name))
    assert "--com1, --com2" in stderr
    # No drop file written back, no log, nothing else.
    assert snapshot(store_dir) == before
