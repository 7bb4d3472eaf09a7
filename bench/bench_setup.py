"""What the benchmarks that start the program share: the end-to-end harness of a
configured build tree (its test build, certificate and trading server), and a HOME and
environment of its own for each start."""

import argparse
import importlib
import os
import sys
import tempfile
from pathlib import Path
from types import ModuleType

SOURCE_DIR = Path(__file__).resolve().parents[1]


def argument_parser(doc: str, runs: int, runs_help: str) -> argparse.ArgumentParser:
    """The options every such benchmark has: --build-dir and --runs; described by the
    first paragraph of `doc`."""
    parser = argparse.ArgumentParser(description=doc.split("\n\n")[0])
    parser.add_argument("--build-dir", type=Path, default=SOURCE_DIR / "build")
    parser.add_argument("--runs", type=int, default=runs, help=runs_help)
    return parser


def harness_for(build_dir: Path) -> ModuleType:
    """The harness (tests/e2e/harness.py) set up for `build_dir`, which must have been
    configured with its tests."""
    settings = build_dir.resolve() / "e2e" / "settings.json"
    if not settings.exists():
        sys.exit(f"{settings} is missing: configure {build_dir} with tests on")
    os.environ["TALLOWICK_E2E_SETTINGS"] = str(settings)
    sys.path.insert(0, str(SOURCE_DIR / "tests" / "e2e"))
    return importlib.import_module("harness")


def new_home() -> Path:
    """An empty HOME with a private runtime directory; the caller removes it."""
    home = Path(tempfile.mkdtemp(prefix="tallowick-bench-"))
    (home / ".runtime").mkdir(mode=0o700)
    return home


def start_environment(home: Path, *extra: dict[str, str]) -> dict[str, str]:
    """The environment of one start in `home` (XDG directories inside it, the C.UTF-8
    locale), with the display's, the bus's and any other variables in `extra`."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(home),
           "XDG_DATA_HOME": str(home / ".local" / "share"),
           "XDG_CACHE_HOME": str(home / ".cache"), "XDG_CONFIG_HOME": str(home / ".config"),
           "XDG_RUNTIME_DIR": str(home / ".runtime"), "LANG": "C.UTF-8"}
    for variables in extra:
        env.update(variables)
    return env
