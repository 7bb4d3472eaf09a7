"""Front-end packages from the npm registry, for pages that test the program with the
libraries trading sites use. scripts/install-deps.sh installs them, at the versions and
with the integrity hashes of tests/e2e/npm/package-lock.json, into tests/e2e/npm/node_modules
(SETTINGS["npm_prefix"]); the tests only read them, and never reach the registry.

    script = npm_packages.file("lightweight-charts", 5,
                               "dist/lightweight-charts.standalone.production.js")

A test whose package is missing fails and names the command that installs it; it is never
skipped.
"""

from __future__ import annotations

import json
from pathlib import Path

from harness import SETTINGS, HarnessError

INSTALL_COMMAND = "scripts/install-deps.sh"


def _installed_version(package_dir: Path) -> str | None:
    try:
        return str(json.loads((package_dir / "package.json").read_text("utf-8"))["version"])
    except (OSError, ValueError, KeyError):
        return None


def file(package: str, major: int, path: str) -> Path:
    """The file `path` of the installed `package`, which must be at version `major`.x."""
    prefix = Path(SETTINGS["npm_prefix"])
    package_dir = prefix / "node_modules" / package
    version = _installed_version(package_dir)
    if version is None:
        raise HarnessError(
            f"the page library {package} is not installed in {prefix / 'node_modules'}: run "
            f"{INSTALL_COMMAND} (it installs the versions of {prefix / 'package-lock.json'})")
    if version.split(".", 1)[0] != str(major):
        raise HarnessError(
            f"{package} {version} is installed in {package_dir}, the test needs {major}.x: "
            f"run {INSTALL_COMMAND}, or pin another version in {prefix / 'package.json'}")
    wanted = package_dir / path
    if not wanted.is_file():
        raise HarnessError(f"{package} {version} has no file {path} (looked at {wanted})")
    return wanted
