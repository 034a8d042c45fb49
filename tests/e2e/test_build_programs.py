"""The two programs configure on a machine without the test framework, as ./run
builds them on a fresh machine; the unit-test programs are then left out."""

import subprocess

from harness import REPO


def test_programs_configure_without_the_test_framework(tmp_path):
    tree = tmp_path / "tree"
    configure = subprocess.run(
        ["cmake", "-S", str(REPO), "-B", str(tree), "-G", "Ninja",
         "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"],
        capture_output=True, text=True, timeout=120)
    assert configure.returncode == 0, configure.stderr
    targets = subprocess.run(["ninja", "-C", str(tree), "-t", "targets", "all"],
                             capture_output=True, text=True, timeout=60).stdout
    names = {line.split(":")[0] for line in targets.splitlines()}
    assert {"quintarl", "qtreset"} <= names
    assert not {name for name in names if name.endswith("_tests")}
