"""A door that crashes while a BBS's caller is on its standard I/O must still
give the terminal back cooked and blocking: the BBS shares that terminal and
its open file description, and takes the caller on once the door is gone."""

import fcntl
import os
import signal
import termios

import pytest

from conftest import MENU_TITLE, name_com1


@pytest.mark.parametrize("crash", [signal.SIGSEGV, signal.SIGABRT, signal.SIGBUS,
                                   signal.SIGFPE, signal.SIGILL],
                         ids=lambda number: signal.Signals(number).name)
def test_crash_gives_the_stdio_terminal_back_as_it_was(handed_over, crash):
    run = handed_over
    name_com1(run.workdir)
    slave = run.caller_pty()
    # Our own handle on the same open file description as the door's stdio.
    shared = os.dup(slave)
    try:
        before = termios.tcgetattr(shared)
        assert before[3] & termios.ICANON and before[3] & termios.ECHO
        run.start_handed_over("stdio")
        # The line is taken over as it opens, before the door draws anything.
        run.wait_for(MENU_TITLE, screen=run.caller, row=6)
        # Taken over while it runs, so the check below sees a restore.
        assert not termios.tcgetattr(shared)[3] & termios.ICANON
        assert fcntl.fcntl(shared, fcntl.F_GETFL) & os.O_NONBLOCK

        os.kill(run.process.pid, crash)
        assert run.wait_exit() == -crash  # still a crash, by the same signal
        after = termios.tcgetattr(shared)
        assert after[3] & termios.ICANON and after[3] & termios.ECHO
        assert after[0] == before[0], "iflag"
        assert after[1] == before[1], "oflag"
        assert after[3] == before[3], "lflag"
        assert not fcntl.fcntl(shared, fcntl.F_GETFL) & os.O_NONBLOCK
    finally:
        os.close(shared)
