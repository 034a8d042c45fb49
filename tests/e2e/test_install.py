"""cmake --install of the tree under test into a temporary prefix: the two
programs run from there (options, and the store on the installed vendor files
at a console), and their manual pages render with man -l."""

import os
import shutil
import subprocess

import pytest

from conftest import GOODBYE, MENU_TITLE
from harness import BINARY, DATA, Door


@pytest.fixture(scope="module")
def prefix(tmp_path_factory):
    target = tmp_path_factory.mktemp("prefix")
    build = BINARY.parent
    if not (build / "cmake_install.cmake").exists():
        pytest.fail("%s is no CMake build tree" % build)
    subprocess.run(["cmake", "--install", str(build), "--prefix", str(target)], check=True,
                   stdout=subprocess.DEVNULL)
    return target


def test_install_puts_programs_pages_and_data_in_place(prefix):
    for name in ("bin/quintarl", "bin/qtreset"):
        assert os.access(prefix / name, os.X_OK), name
    for name in ("share/man/man1/quintarl.1.gz", "share/man/man1/qtreset.1.gz"):
        assert (prefix / name).is_file(), name
    shipped = sorted(p.name for p in DATA.iterdir())
    installed = sorted(p.name for p in (prefix / "share/quintaro").iterdir())
    assert installed == shipped


@pytest.mark.parametrize("program", ["quintarl", "qtreset"])
def test_installed_programs_answer_help_version_and_unknown_options(prefix, program):
    binary = str(prefix / "bin" / program)
    version = subprocess.run([binary, "--version"], capture_output=True, text=True)
    assert (version.returncode, version.stdout, version.stderr) == \
        (0, "%s Quintaro 2.0\n" % program, "")
    shown = subprocess.run([binary, "--help"], capture_output=True, text=True)
    assert shown.returncode == 0 and shown.stderr == ""
    assert shown.stdout.startswith("Usage: %s CONFIG-FILE" % program)
    assert "DOOR_COM1" in shown.stdout and "listen:HOST:PORT" in shown.stdout
    wrong = subprocess.run([binary, "--frobnicate"], capture_output=True, text=True)
    assert wrong.returncode == 2 and wrong.stdout == ""
    assert wrong.stderr.startswith("%s: unknown option --frobnicate\nUsage: " % program)
    assert "not found" not in wrong.stderr


@pytest.mark.parametrize("page, title", [("quintarl", "QUINTARL(1)"), ("qtreset", "QTRESET(1)")])
def test_man_pages_render(prefix, page, title):
    if shutil.which("man") is None:
        pytest.fail("man is not installed (./test installs man-db)")
    shown = subprocess.run(["man", "-l", str(prefix / "share/man/man1" / (page + ".1.gz"))],
                           capture_output=True, text=True,
                           env=dict(os.environ, MANPAGER="cat", PAGER="cat", MANWIDTH="80"))
    assert shown.returncode == 0, shown.stderr
    text = shown.stdout
    assert text.startswith(title), text[:200]
    for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "SEE ALSO"):
        assert "\n%s\n" % section in text, section
    if page == "quintarl":
        assert "DOOR32.SYS" in text and "listen:" in text and "SYSOP KEYS" in text


def test_installed_store_runs_on_the_installed_files(prefix, tmp_path):
    folder = tmp_path / "quintaro"
    shutil.copytree(prefix / "share/quintaro", folder)
    run = Door(folder)
    try:
        run.start(binary=prefix / "bin/quintarl")
        run.wait_for(MENU_TITLE, row=6)
        run.key("7")  # a key typed while the menu draws waits for it
        run.wait_for(GOODBYE)
        assert run.wait_exit() == 0
    finally:
        run.stop()
