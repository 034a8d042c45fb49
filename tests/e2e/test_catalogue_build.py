"""A vendor's own catalogue, as README's "Changing the catalogue" says: a scratch
tree configured with QUINTARO_CATALOGUE_DIR naming a copy of the shipped
catalogue with one product more builds a door that welcomes a caller on that
catalogue copied into a store's folder; after another edit the next build
accepts the edited one; its install holds that catalogue. The door as built
refuses it with the door log's line naming the file and both lengths, and a
folder without the files fails the configure with the reason."""

import os
import shutil
import subprocess
import time

import pytest

from conftest import GOODBYE, MENU_PROMPT, MENU_TITLE, logged_texts, name_com1
from harness import BINARY, DATA, REPO, readme_blocks

ALTERED = "Some One Has Altered The Data File!  Restore From Archive To Continue!"
NEW_TITLE = "<<< Tape Backup Drive 250 MB >>>"
CATALOGUE = ("QUINTARO.DAT", "QUILIST.DAT")

if os.environ.get("QUINTARL"):
    # The sanitizer runs point QUINTARL at their own trees; the catalogue build
    # is from the sources, once, in the run of the programs as built.
    pytest.skip("the catalogue build is tested in the run of the programs as built",
                allow_module_level=True)


def insert_before_last(path, marker, lines):
    """Puts CR LF lines before the file's last line that is marker."""
    text = path.read_bytes().decode("cp437")
    at = text.rindex(marker + "\r\n")
    path.write_bytes((text[:at] + "".join(l + "\r\n" for l in lines) + text[at:]).encode("cp437"))


def add_product(folder):
    """Product 47: a record before the end of data, and its quick-list pair on
    the list's last page."""
    insert_before_last(folder / "QUINTARO.DAT", "El_Fin",
                       ["R#047", NEW_TITLE, "Backs up a whole hard drive on one tape.",
                        "Price ................................. $159.00", "Simpre"])
    insert_before_last(folder / "QUILIST.DAT", "Put_Pause",
                       ["47", "<<< Tape Backup Drive 250 MB $159.00 >>>"])


README_FOLDER = "/srv/vendor/catalogue"


def readme_commands():
    """README's commands of "Changing the catalogue": configure, build, copy."""
    readme = (REPO / "README.md").read_text()
    section = readme[readme.index("\n## Changing the catalogue\n"):]
    section = section[:section.index("\n## ", 1)]
    # The blocks sit in a numbered list, indented once more.
    blocks = [[line.strip() for line in block] for block in readme_blocks(section)]
    [configure, build], [copy] = [b for b in blocks if b[0].startswith(("cmake", "cp"))]
    return configure.split(), build.split(), copy.split()


def configure(tree, catalogue):
    """README's configure line for the tree and folder given; only the door is
    built from it, so the test framework is left out, and ccache used if here."""
    command, _, _ = readme_commands()
    assert command[:5] == ["cmake", "-S", ".", "-B", "build-vendor"], command
    assert "-DQUINTARO_CATALOGUE_DIR=" + README_FOLDER in command, command
    command = [str(tree) if word == "build-vendor" else
               word.replace(README_FOLDER, str(catalogue)) for word in command]
    command += ["-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DDOOR_UNIT_TESTS=OFF"]
    if shutil.which("ccache"):
        command.append("-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
    return subprocess.run(command, cwd=REPO, capture_output=True, text=True, timeout=120)


def build_door(tree, *targets):
    environment = dict(os.environ)
    if os.environ.get("JOBS"):  # ./test's share of a machine
        environment["CMAKE_BUILD_PARALLEL_LEVEL"] = os.environ["JOBS"]
    built = subprocess.run(["cmake", "--build", str(tree), "--target", "quintarl", *targets],
                           capture_output=True, text=True, env=environment, timeout=600)
    assert built.returncode == 0, built.stdout + built.stderr


@pytest.fixture(scope="module")
def longer(tmp_path_factory):
    """(catalogue folder, tree) of a door built for the shipped catalogue with a
    product added; only quintarl is built."""
    base = tmp_path_factory.mktemp("catalogue")
    catalogue = base / "catalogue"
    catalogue.mkdir()
    for name in CATALOGUE:
        shutil.copy(DATA / name, catalogue / name)
    add_product(catalogue)
    tree = base / "tree"
    started = time.monotonic()
    configured = configure(tree, catalogue)
    assert configured.returncode == 0, configured.stderr
    build_door(tree)
    print("catalogue tree configured and quintarl built in %.1fs" % (time.monotonic() - started))
    return catalogue, tree


def use_catalogue(store, catalogue, names=CATALOGUE):
    for name in names:
        shutil.copy(catalogue / name, store / name)


def install_by_readme(store, catalogue):
    """README's copy of the catalogue into a store's folder."""
    _, _, copy = readme_commands()
    assert copy[0] == "cp" and len(copy) == 4, copy
    sources = [word.replace(README_FOLDER, str(catalogue)) for word in copy[1:3]]
    assert sorted(os.path.basename(source) for source in sources) == sorted(CATALOGUE)
    subprocess.run(["cp"] + sources + [str(store) + "/"], check=True)


def run_to_the_menu_and_look_up_47(run, binary):
    name_com1(run.workdir)
    run.caller_pty()
    run.start_handed_over("stdio", binary=binary)
    run.wait_for("Good Morning, ", screen=run.caller)
    run.wait_for(MENU_TITLE, screen=run.caller, row=6)
    run.wait_for(MENU_PROMPT, screen=run.caller)
    run.types(b"2")
    run.wait_for("Preee < M > For More Product(s), < I > For Information, < Q > To Quit!",
                 screen=run.caller)
    run.types(b"i")
    run.wait_for("Enter The Number Of The Product You Want More Information About:",
                 screen=run.caller)
    run.types(b"47\r")
    run.wait_for("Looking Up Product Number : 47", screen=run.caller, row=10)
    run.wait_for(NEW_TITLE, screen=run.caller, row=3)
    run.wait_for("Press Any Key To Continue Quick Listing Of Products!", screen=run.caller)
    run.types(b"x")
    run.wait_for("Preee < M > For More Product(s)", screen=run.caller)
    run.types(b"q")
    run.wait_for(MENU_TITLE, screen=run.caller, row=6)
    run.wait_for(MENU_PROMPT, screen=run.caller)
    run.types(b"7")
    run.wait_for(GOODBYE, screen=run.caller)
    assert run.wait_exit() == 0
    assert ALTERED.encode() not in run.caller.raw
    assert logged_texts(run.workdir) == []


def test_a_door_built_for_a_longer_catalogue_welcomes_the_caller_on_it(longer, handed_over):
    catalogue, tree = longer
    install_by_readme(handed_over.workdir, catalogue)
    run_to_the_menu_and_look_up_47(handed_over, tree / "quintarl")


def test_an_edit_of_the_catalogue_is_built_in_by_the_next_build(longer, tmp_path, handed_over):
    catalogue, tree = longer
    saved = tmp_path / "saved"
    saved.mkdir()
    use_catalogue(saved, catalogue)
    try:
        # One line more in the description: the product file's length changes.
        insert_before_last(catalogue / "QUINTARO.DAT", "Simpre", ["Ships in two days."])
        build_door(tree)  # no configure: the build notices the file changed
        use_catalogue(handed_over.workdir, catalogue)
        run_to_the_menu_and_look_up_47(handed_over, tree / "quintarl")
    finally:
        use_catalogue(catalogue, saved)
        build_door(tree)


# The install (and so the package) holds the catalogue the door was built for,
# beside the other shipped files; the installed door runs on a copy of them.
def test_install_ships_the_catalogue_the_door_was_built_for(longer, tmp_path, handed_over):
    catalogue, tree = longer
    build_door(tree, "qtreset")  # cmake --install wants both programs
    prefix = tmp_path / "prefix"
    subprocess.run(["cmake", "--install", str(tree), "--prefix", str(prefix)], check=True,
                   stdout=subprocess.DEVNULL)
    installed = prefix / "share" / "quintaro"
    assert sorted(p.name for p in installed.iterdir()) == sorted(p.name for p in DATA.iterdir())
    for name in CATALOGUE:
        assert (installed / name).read_bytes() == (catalogue / name).read_bytes(), name
    shutil.rmtree(handed_over.workdir)
    shutil.copytree(installed, handed_over.workdir)
    run_to_the_menu_and_look_up_47(handed_over, prefix / "bin" / "quintarl")


def shipped_length(name):
    return (DATA / name).stat().st_size


# The door as built (for data/) given the longer catalogue, or only its quick
# list: the first file that differs is named in the log.
@pytest.mark.parametrize("names, logged", [
    (CATALOGUE, "QUINTARO.DAT"),
    (("QUILIST.DAT",), "QUILIST.DAT"),
])
def test_the_door_as_built_refuses_the_longer_catalogue_and_logs_why(longer, handed_over,
                                                                     names, logged):
    cache = BINARY.parent / "CMakeCache.txt"
    if cache.exists():
        assert "QUINTARO_CATALOGUE_DIR:PATH=%s\n" % DATA in cache.read_text(), \
            "%s is not built for data/" % BINARY
    catalogue, _ = longer
    run = handed_over
    use_catalogue(run.workdir, catalogue, names)
    name_com1(run.workdir)
    run.caller_pty()
    run.start_handed_over("stdio")
    run.wait_for(ALTERED, screen=run.caller)
    run.wait_for("Press Any Key To Continue!", screen=run.caller)
    run.types(b"x")
    run.wait_for(GOODBYE, screen=run.caller)
    assert run.wait_exit() == 0
    assert MENU_TITLE.encode() not in run.caller.raw
    line = "Catalogue altered: %s is %d bytes, this build expects %d bytes " \
           "(a new catalogue needs a door built for it)" % (
               logged, (catalogue / logged).stat().st_size, shipped_length(logged))
    assert logged_texts(run.workdir) == [line]
    assert line in run.stderr()  # head-less: standard error has it too


@pytest.mark.parametrize("present, missing", [((), "QUINTARO.DAT"),
                                               (("QUINTARO.DAT",), "QUILIST.DAT")])
def test_configure_without_the_catalogue_fails_with_the_reason(tmp_path, present, missing):
    folder = tmp_path / "vendor"
    folder.mkdir()
    for name in present:
        shutil.copy(DATA / name, folder / name)
    configured = configure(tmp_path / "tree", folder)
    assert configured.returncode != 0
    message = " ".join(configured.stderr.split())
    assert ("QUINTARO_CATALOGUE_DIR is %s, which holds no file %s" % (folder, missing)
            in message), configured.stderr
    assert not (tmp_path / "tree" / "build.ninja").exists()
