"""What the benchmarks that start the program share: the end-to-end harness of a
configured build tree (its test build, certificate and trading server), and a HOME and
environment of its own for each start."""

import argparse
import importlib
import os
import re
import subprocess
import sys
import tempfile
import typing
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


def start_environment(home: Path, *extra: dict[str, str],
                      locale: str = "C.UTF-8") -> dict[str, str]:
    """The environment of one start in `home` (XDG directories inside it, `locale`), with
    the display's, the bus's and any other variables in `extra`."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(home),
           "XDG_DATA_HOME": str(home / ".local" / "share"),
           "XDG_CACHE_HOME": str(home / ".cache"), "XDG_CONFIG_HOME": str(home / ".config"),
           "XDG_RUNTIME_DIR": str(home / ".runtime"), "LANG": locale}
    for variables in extra:
        env.update(variables)
    return env


def ensure_locale(name: str = "en_US.UTF-8") -> str:
    """`name` ("language_TERRITORY.UTF-8"), generated with localedef when the system lacks
    it. Pages that format with Intl need a real locale: under C a bare WebKitGTK page gets
    navigator.language "C", and Intl throws."""
    wanted = name.lower().replace("-", "")  # locale -a lists "en_US.utf8"
    present = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    if any(entry.lower().replace("-", "") == wanted for entry in present):
        return name
    language, charset = name.split(".", 1)
    result = subprocess.run(["localedef", "-i", language, "-f", charset, name],
                            capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"the locale {name} is missing and cannot be generated "
                 f"(localedef: {result.stderr.strip()}); install the locales package")
    return name


# What a test build writes to standard error once its web view is mapped.
RENDERING_REPORT = re.compile(
    r'tallowick-test rendering: toolkit=(\S+) engine=(\S+) gl="([^"]*)" probe_ms=([0-9.]+)')


def rendering_path(stderr: str) -> dict | None:
    """The rendering path a test build of the program reported: GTK's renderer, the
    engine's acceleration policy, the GL the probe found and what the probe took (ms)."""
    match = RENDERING_REPORT.search(stderr)
    if not match:
        return None
    return {"toolkit": match.group(1), "engine": match.group(2), "gl": match.group(3),
            "probe_ms": float(match.group(4))}


# The moments of the start that a test build of the program reports on standard error.
START_MARK = re.compile(r"tallowick-test start: (\S+) at_ms=([0-9.]+)")


def start_marks(stderr: str) -> dict[str, float]:
    """The start's moments a test build reported ("toolkit-ready", "first-load"), in
    milliseconds since the epoch; empty for any other program."""
    return {match.group(1): float(match.group(2)) for match in START_MARK.finditer(stderr)}


def memory_of_tree(harness: ModuleType, pid: int) -> dict:
    """PSS and RSS in KiB summed over `pid` and everything below it, with the parts."""
    parts = []
    for member in [pid, *harness.descendants(pid)]:
        try:
            name = Path(f"/proc/{member}/comm").read_text().strip()
            fields = {}
            for line in Path(f"/proc/{member}/smaps_rollup").read_text().splitlines()[1:]:
                key, value = line.split(":", 1)
                fields[key] = int(value.split()[0])
        except OSError:
            continue  # ended meanwhile
        parts.append({"pid": member, "name": name, "pss_kib": fields.get("Pss", 0),
                      "rss_kib": fields.get("Rss", 0)})
    return {"pss_kib": sum(p["pss_kib"] for p in parts),
            "rss_kib": sum(p["rss_kib"] for p in parts), "processes": parts}


def cpu_seconds_of_tree(harness: ModuleType, pid: int) -> dict[int, float]:
    """CPU time (user + system, in seconds) of `pid` and each process below it."""
    ticks = os.sysconf("SC_CLK_TCK")
    found = {}
    for member in [pid, *harness.descendants(pid)]:
        try:
            fields = Path(f"/proc/{member}/stat").read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        found[member] = (int(fields[11]) + int(fields[12])) / ticks  # utime, stime
    return found



class Program(typing.NamedTuple):
    """A program to measure: its command line and what it adds to the environment."""
    command: list[str]
    env: dict[str, str] = {}


# What a test build of the program is told to make it take the display's GL for hardware.
GL_PATH_ENV = {"TALLOWICK_TEST_GL_RENDERER": "a GPU (stand-in)"}
CHROMIUM = Path("/usr/lib/chromium/chromium")


def programs(harness: ModuleType, build_dir: Path, *, gl_path: bool = False,
             chromium: bool = False) -> dict[str, Program]:
    """The program (its test build), the bare WebKitGTK window (bench/startup/bare_webview.c)
    and, when asked, the program on the GL path and Chromium in app mode, all on the trading
    server's page. Exits with what to build when a program is missing."""
    tallowick = harness.SETTINGS["builds"]["app"]
    bare = str(build_dir.resolve() / "bench" / "startup" / "bare_webview")
    needed = [(tallowick, "ctest --test-dir BUILD -R e2e.prepare"),
              (bare, "cmake --build BUILD --target bare_webview")]
    if chromium:
        needed.append((str(CHROMIUM), "apt-get install chromium"))
    for path, how in needed:
        if not os.access(path, os.X_OK):
            sys.exit(f"{path} is missing: {how}")
    address = harness.SETTINGS["origin"] + "/"
    found = {"tallowick": Program([tallowick]),
             "bare": Program([bare, "--title-bar", address, harness.SETTINGS["certificate"]])}
    if gl_path:
        found["tallowick-gl"] = Program([tallowick], GL_PATH_ENV)
    if chromium:
        found["chromium"] = Program(chromium_command(address, harness.SETTINGS["certificate"]))
    return found


def chromium_command(address: str, certificate: str) -> list[str]:
    """Chromium in app mode on `address`, a 1200 x 800 window, trusting only the local
    server's key; its profile goes to the HOME of the start (XDG_CONFIG_HOME)."""
    der = subprocess.run(
        ["sh", "-c", f"openssl x509 -in '{certificate}' -pubkey -noout | "
                     "openssl pkey -pubin -outform der | openssl dgst -sha256 -binary | base64"],
        capture_output=True, text=True, check=True).stdout.strip()
    command = [str(CHROMIUM), f"--app={address}", "--window-size=1200,800",
               f"--ignore-certificate-errors-spki-list={der}", "--no-first-run",
               "--no-default-browser-check", "--password-store=basic",
               "--disable-background-networking"]
    if os.geteuid() == 0:
        command.append("--no-sandbox")  # Chromium refuses to run as root with its sandbox
    return command
