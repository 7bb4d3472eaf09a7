"""Front-end packages from the npm registry, for pages that test the program with the
libraries trading sites use. They are installed into the build tree (SETTINGS["npm_prefix"],
under build/e2e/), never into the source tree, and installed again only when the wanted
major version is missing.

    script = npm_packages.file("lightweight-charts", 5,
                               "dist/lightweight-charts.standalone.production.js")

npm itself is needed: scripts/install-deps.sh installs it where the machine has none.
Without it the test fails and says so; it is never skipped.
"""

from __future__ import annotations

import fcntl
import json
import shutil
import subprocess
from pathlib import Path

from harness import SETTINGS, HarnessError

INSTALL_TIMEOUT = 300.0  # seconds; a bound for a slow registry, never a pause


def _installed_major(package_dir: Path) -> int | None:
    try:
        version = json.loads((package_dir / "package.json").read_text("utf-8"))["version"]
        return int(str(version).split(".", 1)[0])
    except (OSError, ValueError, KeyError):
        return None


def file(package: str, major: int, path: str) -> Path:
    """The file `path` of `package` at version `major`.x, installed first if needed."""
    prefix = Path(SETTINGS["npm_prefix"])
    package_dir = prefix / "node_modules" / package
    prefix.mkdir(parents=True, exist_ok=True)
    # Both lanes of tests share the prefix: one installs at a time.
    with open(prefix / ".install-lock", "w", encoding="ascii") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        _install(prefix, package_dir, package, major)
    wanted = package_dir / path
    if not wanted.is_file():
        raise HarnessError(f"{package}@{major} has no file {path} (looked at {wanted})")
    return wanted


def _install(prefix: Path, package_dir: Path, package: str, major: int) -> None:
    if _installed_major(package_dir) != major:
        npm = shutil.which("npm")
        if npm is None:
            raise HarnessError(
                f"npm is needed to install the page library {package}@{major} for this test, "
                "and no npm command was found: run scripts/install-deps.sh (it installs "
                "Debian's npm where the machine has none)")
        command = [npm, "install", "--prefix", str(prefix), "--no-audit", "--no-fund",
                   "--loglevel=error", f"{package}@{major}"]
        try:
            result = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True,
                                    text=True, timeout=INSTALL_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"{' '.join(command)} did not finish within "
                               f"{INSTALL_TIMEOUT:g} s") from None
        if result.returncode != 0:
            raise HarnessError(f"{' '.join(command)} failed ({result.returncode}):\n"
                               f"{result.stdout}{result.stderr}")
        if _installed_major(package_dir) != major:
            raise HarnessError(f"npm did not install {package}@{major} into {package_dir}")
