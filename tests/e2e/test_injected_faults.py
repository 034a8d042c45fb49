"""Faults injected into real runs, each at a fixed moment: files that are FIFOs,
signals before the handlers stand, a console that hangs up without a SIGHUP, a
caller who stops reading, a file-size limit during the write-back, and a drop
file that is a link to a device."""

import os
import resource
import signal
import subprocess
import sys
import termios

import pytest

from conftest import (DOOR_LOG, GOODBYE, MENU_TITLE, door_log, drop_file_lines, name_com1,
                      set_drop_file_lines)
from harness import BINARY, run_to_end

ALTERED = "Some One Has Altered The Data File!  Restore From Archive To Continue!"

# The door as the child of a session leader that outlives the sysop's terminal
# (a shell, a BBS's wrapper): when the terminal hangs up, the leader gets the
# SIGHUP and the door gets none.
WRAPPER = """
import signal, subprocess, sys
signal.signal(signal.SIGHUP, signal.SIG_IGN)
door = subprocess.Popen(sys.argv[1:],
                        preexec_fn=lambda: signal.signal(signal.SIGHUP, signal.SIG_DFL))
print(door.pid, flush=True)
sys.exit(door.wait() & 0xFF)
"""


def cpu_seconds(pid):
    """utime + stime of every thread of the process."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/stat" % (pid, task)) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        total += int(fields[11]) + int(fields[12])
    return total / os.sysconf("SC_CLK_TCK")


def start_wrapped(door, env=None):
    """The store on a console pty that is the controlling terminal of a wrapper
    session; the door's process id."""
    slave = door.console_pty()
    door.launch([sys.executable, "-c", WRAPPER, str(BINARY), "QUINTARO.CFG"], env=env,
                head_less=False, stdin=slave, stdout=subprocess.PIPE, stderr=slave, terminal=0)
    door.let_go(slave, door.console)
    return int(door.process.stdout.readline())


def test_a_local_run_whose_console_hangs_up_ends_through_the_exit(door):
    before = (door.workdir / "DOOR.SYS").read_bytes()
    start_wrapped(door)
    door.wait_for(MENU_TITLE)
    door.hang_up_console()
    # Ended through the exit within a few seconds (no spin for ever), the drop
    # file written back.
    assert door.wait_exit(timeout=5) == 0
    after = (door.workdir / "DOOR.SYS").read_bytes()
    assert after != before
    assert len(drop_file_lines(door.workdir)) == 30


def test_a_remote_run_whose_console_hangs_up_goes_on_for_the_caller(door):
    name_com1(door.workdir)
    line = door.add_caller_line(raw=True)
    door_pid = start_wrapped(door, env={"DOOR_COM1": line})
    door.wait_for(MENU_TITLE, screen=door.caller)
    door.hang_up_console()
    # From the hang-up on: a second in which the door must sleep, not spin.
    used = cpu_seconds(door_pid)
    door.pause(1.0)
    assert cpu_seconds(door_pid) - used < 0.2, "the door spins on the gone console"
    assert not door.ended()
    door.types(b"7")
    door.wait_for(GOODBYE, screen=door.caller)
    assert door.wait_exit() == 0
    assert drop_file_lines(door.workdir)[0] == "COM1:"


@pytest.mark.parametrize("name", ["QUINTARO.DAT", "QUILIST.DAT"])
def test_a_catalogue_that_is_a_fifo_shows_the_altered_screen(door, name):
    path = door.workdir / name
    path.unlink()
    os.mkfifo(path)  # nobody ever writes it: a blocking open would hang the door
    door.start()
    door.wait_for(ALTERED)
    door.wait_for("Press Any Key To Continue!")
    door.key("x")
    door.wait_for(GOODBYE)
    assert door.wait_exit() == 0
    assert len(drop_file_lines(door.workdir)) == 30


@pytest.mark.parametrize("name, message", [
    ("QUINTARO.CFG", "QUINTARO.CFG: not a regular file"),
    ("DOOR.SYS", "DOOR.SYS: not a regular file"),
])
def test_a_configuration_or_drop_file_that_is_a_fifo_is_a_start_failure(store_dir, name,
                                                                        message):
    path = store_dir / name
    path.unlink()
    os.mkfifo(path)
    result = run_to_end(store_dir, clock="09:00:00*20")
    assert message in result.stderr.decode("cp437")
    assert result.returncode != 0
    assert path.is_fifo()


# The system calls that write, by machine: a thread asleep in one of them, on
# the stopped console, is the door held at its first draw.
WRITE_CALLS = {"x86_64": {1, 20}, "aarch64": {64, 66}}


def writing_blocked(pid):
    import platform

    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/syscall" % (pid, task)) as found:
                call = found.read().split()[0]
        except (OSError, IndexError):
            continue
        if call.isdigit() and int(call) in WRITE_CALLS[platform.machine()]:
            return True
    return False


def signal_pending(pid, number):
    """Whether signal number waits, blocked, for the process as a whole."""
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("ShdPnd:"):
                return bool(int(line.split()[1], 16) & (1 << (number - 1)))
    return False


@pytest.mark.parametrize("number", [signal.SIGTERM, signal.SIGHUP])
def test_a_signal_before_the_handlers_stand_ends_the_run_through_the_exit(door, number):
    """The console's output is stopped before the door starts, so the door stops
    at its first draw, before its signal handlers stand; the signal comes then."""
    before = (door.workdir / "DOOR.SYS").read_bytes()
    slave = door.console_pty()
    termios.tcflow(slave, termios.TCOOFF)
    door.launch(head_less=False, stdin=slave, stdout=slave, stderr=slave, terminal=0)
    pid = door.process.pid
    door.wait_until(lambda: door.ended() or writing_blocked(pid),
                    "the door held at its first draw", read=False)
    assert not door.ended()
    door.signal(number)
    door.wait_until(lambda: door.ended() or signal_pending(pid, number),
                    "signal %d held for the door's handlers" % number, read=False)
    # Neither the signal's default action nor the terminal library's own
    # handler (which would end the door at once) may act before the door's.
    assert not door.ended(), "ended by signal %d before its handlers stood" % number
    termios.tcflow(slave, termios.TCOON)
    door.let_go(slave, door.console)
    assert door.wait_exit() == 0, door.console.dump()
    assert (door.workdir / "DOOR.SYS").read_bytes() != before
    assert len(drop_file_lines(door.workdir)) == 30


def stalled_caller_run(door, clock):
    """A caller on a pty who stops reading at the main menu (the terminal's
    output stopped) and goes on pressing keys that move the menu bar: far more
    output than the line holds."""
    name_com1(door.workdir)
    set_drop_file_lines(door.workdir, {18: "120", 19: "2"})
    line = door.add_caller_line()
    door.start(env={"DOOR_COM1": line}, clock=clock)
    door.wait_for(MENU_TITLE, screen=door.caller)
    door.wait_for("Use + and - to move", screen=door.caller)
    termios.tcflow(door.caller_slave, termios.TCOOFF)
    door.types(b"+-" * 300)


def test_a_caller_who_stops_reading_is_still_stopped_at_time_up(door):
    stalled_caller_run(door, "09:00:00*30")  # the two minutes last 4 seconds
    door.wait_for("Sorry, but your time is up!", timeout=15)
    door.wait_for(GOODBYE)
    assert door.wait_exit() == 0
    lines = drop_file_lines(door.workdir)
    assert lines[17:19] == [" 0 ", " 0 "]


@pytest.mark.pace  # F8 comes before the time-up only at full speed
def test_the_sysops_f8_ends_a_run_whose_caller_stopped_reading(door):
    stalled_caller_run(door, "09:00:00*10")
    # The status row's clock goes on to the next minute with the caller's keys
    # and their held output in: the door waits for a key again.
    door.wait_until(lambda: door.console.row(25).split()[-1:] == ["09:01"],
                    "the console's clock at the next minute")
    door.key(b"\x1b[19~")  # F8
    door.wait_for("Sysop requested you return to PCBoard.", timeout=15)
    door.wait_for(GOODBYE)
    assert door.wait_exit() == 0
    assert len(drop_file_lines(door.workdir)) == 30


def test_a_file_size_limit_during_the_write_back_keeps_the_drop_file_and_says_so(store_dir):
    """No time left, so the run ends at once and writes DOOR.SYS back; a file-size
    limit below its length stops the new copy part way (EFBIG: the door ignores
    SIGXFSZ), and the old file stays with nothing left beside it."""
    set_drop_file_lines(store_dir, {18: "0", 19: "0"})
    before = (store_dir / "DOOR.SYS").read_bytes()
    entries = sorted(os.listdir(store_dir))
    def small_files():
        resource.setrlimit(resource.RLIMIT_FSIZE, (100, 100))
    result = run_to_end(store_dir, clock="09:00:00", preexec=small_files)
    assert result.returncode == 0
    assert b"Could not write back ( DOOR.SYS ): " in result.stderr
    assert b"File too large" in result.stderr
    assert (store_dir / "DOOR.SYS").read_bytes() == before
    # The door log under the same limit holds whole lines only (those that fit).
    door_log(store_dir)
    (store_dir / DOOR_LOG).unlink(missing_ok=True)
    assert sorted(os.listdir(store_dir)) == entries
