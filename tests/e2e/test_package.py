"""The Debian package, built as README's Install section says in a scratch tree
of its own (a Release build of the two programs, then cpack): its name, its
contents and fields, lintian's verdict, and the programs unpacked from it
running the store head-less on a copy of the shipped files it holds."""

import json
import os
import re
import shutil
import subprocess

import pytest

from conftest import GOODBYE, MENU_PROMPT, MENU_TITLE, drop_file_lines, name_com1
from harness import DATA, REPO, Door, readme_blocks
BBS_EXAMPLES = ["synchronet/NODE1.CFG", "synchronet/install-xtrn.ini",
                "synchronet/scfg-standard-io.txt", "synchronet/scfg-socket.txt",
                "mystic/NODE1.CFG", "mystic/DG-data.txt", "mystic/DG-data-auto.txt",
                "enigma/quintaro.sh", "enigma/menu-entry.hjson"]

if os.environ.get("QUINTARL"):
    # The sanitizer runs point QUINTARL at their own trees; the package is built
    # from the sources, once, by the run of the programs as built.
    pytest.skip("the package is tested in the run of the programs as built",
                allow_module_level=True)


def install_section_commands():
    """README's package commands as shell lines, continuations joined."""
    readme = (REPO / "README.md").read_text()
    section = readme[readme.index("\n## Install\n"):]
    section = section[:section.index("\n## ", 1)]
    [block] = [b for b in readme_blocks(section) if any("cpack" in line for line in b)]
    return re.sub(r"\\\n\s*", "", "\n".join(block)).splitlines()


@pytest.fixture(scope="module")
def package(tmp_path_factory):
    tree = tmp_path_factory.mktemp("package") / "build-deb"
    commands = install_section_commands()
    assert commands[-1].startswith("apt install ./build-deb/quintaro_"), commands
    environment = dict(os.environ)
    environment.pop("CMAKE_CXX_COMPILER_LAUNCHER", None)
    if os.environ.get("JOBS"):  # ./test's share of a machine
        environment["CMAKE_BUILD_PARALLEL_LEVEL"] = os.environ["JOBS"]
    for command in commands[:-1]:  # not installed into this machine
        subprocess.run(["/bin/sh", "-ec", command.replace("build-deb", str(tree))], cwd=REPO,
                       env=environment, check=True, stdout=subprocess.DEVNULL)
    built = sorted(tree.glob("*.deb"))
    assert len(built) == 1, built
    return tree, built[0]


@pytest.fixture(scope="module")
def version(package):
    """The version the built program says it is."""
    tree, _ = package
    shown = subprocess.run([str(tree / "quintarl"), "--version"], capture_output=True,
                           text=True, check=True).stdout
    return re.fullmatch(r"quintarl Quintaro (\S+)\n", shown).group(1)


def test_package_is_named_by_the_programs_version_and_the_machine(package, version):
    _, deb = package
    arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                          check=True).stdout.strip()
    assert deb.name == "quintaro_%s_%s.deb" % (version, arch)
    fields = {name: subprocess.run(["dpkg-deb", "-f", str(deb), name], capture_output=True,
                                   text=True, check=True).stdout.strip()
              for name in ("Package", "Version", "Maintainer", "Section", "Depends",
                           "Recommends", "Description")}
    assert fields["Package"] == "quintaro" and fields["Version"] == version
    assert fields["Section"] == "comm"
    assert re.fullmatch(r".+ <[^@\s]+@[^@\s]+>", fields["Maintainer"]), fields["Maintainer"]
    # Worked out from the programs' libraries, not written by hand.
    assert "libc6 (>=" in fields["Depends"] and "libncursesw6" in fields["Depends"], fields
    assert fields["Recommends"] == "lrzsz"  # sz, for the download README's lines turn on
    assert fields["Description"].startswith("BBS door: ")


def test_package_build_links_with_link_time_optimisation(package):
    tree, _ = package
    commands = json.loads((tree / "compile_commands.json").read_text())
    store = [entry["command"] for entry in commands if entry["file"].endswith("store/main.cpp")]
    assert store and all("-flto" in command for command in store), store


def test_package_holds_programs_pages_store_files_and_documentation(package):
    _, deb = package
    listing = subprocess.run(["dpkg-deb", "-c", str(deb)], capture_output=True, text=True,
                             check=True).stdout
    entries = {}
    for line in listing.splitlines():
        mode, path = line.split()[0], line.split()[-1]
        entries[path[1:] if path.startswith("./") else path] = mode
    expected = {"/usr/bin/quintarl": "-rwxr-xr-x", "/usr/bin/qtreset": "-rwxr-xr-x",
                "/usr/share/man/man1/quintarl.1.gz": "-rw-r--r--",
                "/usr/share/man/man1/qtreset.1.gz": "-rw-r--r--",
                "/usr/share/doc/quintaro/README.md": "-rw-r--r--",
                "/usr/share/doc/quintaro/changelog.gz": "-rw-r--r--",
                "/usr/share/doc/quintaro/copyright": "-rw-r--r--"}
    expected.update({"/usr/share/quintaro/" + path.name: "-rw-r--r--" for path in DATA.iterdir()})
    expected.update({"/usr/share/doc/quintaro/examples/" + name: "-rw-r--r--"
                     for name in BBS_EXAMPLES})
    assert {path: entries.get(path) for path in expected} == expected


def test_lintian_reports_no_error(package):
    _, deb = package
    if shutil.which("lintian") is None:
        pytest.fail("lintian is not installed (./test installs it)")
    checked = subprocess.run(["lintian", str(deb)], capture_output=True, text=True)
    errors = [line for line in checked.stdout.splitlines() if line.startswith("E:")]
    assert errors == [], checked.stdout
    assert checked.returncode == 0, checked.stdout + checked.stderr


@pytest.fixture(scope="module")
def unpacked(package, tmp_path_factory):
    _, deb = package
    root = tmp_path_factory.mktemp("unpacked")
    subprocess.run(["dpkg-deb", "-x", str(deb), str(root)], check=True)
    return root


def test_unpacked_files_name_the_packages_paths(unpacked, version):
    for name in ("usr/share/quintaro/install-xtrn.ini",
                 "usr/share/doc/quintaro/examples/synchronet/scfg-standard-io.txt"):
        text = (unpacked / name).read_text()
        assert "/usr/bin/quintarl" in text and "/usr/local/" not in text, name
    with_news = subprocess.run(["gzip", "-dc", str(unpacked / "usr/share/doc/quintaro/changelog.gz")],
                               capture_output=True, text=True, check=True).stdout
    assert with_news.startswith("quintaro (%s) unstable; urgency=medium\n" % version), \
        with_news[:80]
    # The release notes are this version's.
    news = (unpacked / "usr/share/doc/quintaro/NEWS").read_text()
    assert news.startswith("Quintaro %s (" % version), news[:80]
    assert "  " + news.splitlines()[2] in with_news
    assert (unpacked / "usr/share/doc/quintaro/copyright").read_bytes() == \
        (REPO / "LICENSE").read_bytes()


def test_unpacked_store_runs_head_less_for_a_caller(unpacked, tmp_path):
    store = tmp_path / "quintaro"
    shutil.copytree(unpacked / "usr/share/quintaro", store)
    name_com1(store)
    door = Door(store)
    try:
        door.caller_pty()
        door.start_handed_over("stdio", binary=unpacked / "usr/bin/quintarl",
                               env={"DOOR_LPT1": None})
        door.wait_for(MENU_TITLE, screen=door.caller)
        door.wait_for(MENU_PROMPT, screen=door.caller)
        door.types(b"7")
        door.wait_for(GOODBYE, screen=door.caller)
        assert door.wait_exit() == 0, door.stderr()
    finally:
        door.stop()
    assert len(drop_file_lines(store)) == 30
