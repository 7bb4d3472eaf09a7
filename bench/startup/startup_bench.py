#!/usr/bin/env python3
"""Start-up benchmark: the program's start under Xvfb against a stand-in trading front end
(trading_site.py) behind a delaying proxy (delay_proxy.py), beside a bare WebKitGTK
window (bare_webview.c) and, where Debian's chromium is installed, Chromium in app mode.
Runs alternate between the programs; the report gives medians, ratios to the bare window,
where the time goes, and the memory of each process tree once the page has settled.

    ctest --test-dir build -R e2e.prepare          # the test build and certificate
    cmake --build build --target bare_webview
    python3 bench/startup/startup_bench.py --build-dir build --runs 11 --rtt-ms 50 --warm

It runs in network and mount namespaces of its own (unshare, as root), so that its
servers and proxies cannot meet the tests' ports and its X server's socket cannot meet
another's; where none can be made, it says so and skips. The trading origin is the test
build's (its port on 127.0.0.1), the API origin the next port; each is a proxy that holds
every chunk for half the round trip (--rtt-ms) in front of a local HTTPS server.

The times, from the moment the program is started: the network process seen running
(WebKit's; Chromium's network service), for the program the moments its test build
reports (the toolkit initialised, the first load handed to the engine), the first
connection to the trading origin, the navigation's start (the page's time origin), the
document's first byte, DOMContentLoaded, and the API's answer drawn (the frame after the
page put it in). The page's clock and the program's reports give epoch times, so they
line up with the benchmark's.

Both WebKit programs run on GTK's cairo renderer without compositing
(GSK_RENDERER=cairo, WEBKIT_DISABLE_COMPOSITING_MODE=1 in the environment of both), so
that the comparison counts the start's own work; --default-rendering leaves that to them:
the program then chooses its rendering path for the display's GL as it does for users,
and the bare window keeps GTK's and WebKitGTK's defaults. The report names the path the
program was measured on (its test build's own report: GTK's renderer, the engine's
policy, the GL found and what finding out took). With --gl-path the program also runs on
the GL path (its test build takes the display's GL for hardware), as it did on every
machine before it chose.
Each run starts with an empty HOME (a first start); with --warm, each program keeps one
HOME across its runs after a start that is not counted (a later start: website data,
disk cache, shader and font caches in place). Memory is PSS and RSS summed over each
program's process tree (/proc/PID/smaps_rollup).
"""

import base64
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE_DIR / "bench"))
sys.path.insert(0, str(Path(__file__).resolve().parent))

import bench_setup  # noqa: E402

IN_NAMESPACE = "TALLOWICK_BENCH_NETWORK_NAMESPACE"


def parse_arguments():
    parser = bench_setup.argument_parser(__doc__, runs=11, runs_help="runs of each program")
    parser.add_argument("--rtt-ms", type=float, default=0.0, choices=[0.0, 50.0, 150.0],
                        help="round trip the proxies add (0, 50 or 150 ms)")
    parser.add_argument("--warm", action="store_true",
                        help="keep each program's HOME across its runs (later starts)")
    parser.add_argument("--settle", type=float, default=2.0,
                        help="seconds after the page's marks before memory is read")
    parser.add_argument("--no-chromium", action="store_true",
                        help="leave Chromium out even where it is installed")
    parser.add_argument("--default-rendering", action="store_true",
                        help="do not put both WebKit programs on the cairo renderer")
    parser.add_argument("--gl-path", action="store_true",
                        help="with --default-rendering: also run the program on the GL path (as on a "
                             "machine with a GPU)")
    parser.add_argument("--json", type=Path, help="also write the results here")
    return parser.parse_args()


# Run inside the namespaces: the loopback up, and a folder of X sockets of this run's own
# (where WebKit's sandboxed web process, which has no network of ours, finds the display by
# its socket's path) and of compiled keymaps (which an X server writes under its display
# number), so that an X server elsewhere with the same number is never the one reached.
NAMESPACE_SETUP = """
set -eu
ip link set lo up
mkdir -p /tmp/.X11-unix
mount -t tmpfs -o mode=1777,size=1m tallowick-bench-x11 /tmp/.X11-unix
if [ -d /var/lib/xkb ]; then
  copy=$(mktemp -d)
  cp -a /var/lib/xkb/. "$copy"
  mount -t tmpfs -o mode=755,size=8m tallowick-bench-xkb /var/lib/xkb
  cp -a "$copy"/. /var/lib/xkb
  rm -rf "$copy"
fi
exec "$@"
"""


def enter_network_namespace() -> None:
    """Runs this script again in new network and mount namespaces (see NAMESPACE_SETUP),
    unless it already runs in them; skips with a message where none can be made."""
    if os.environ.get(IN_NAMESPACE) == "1":
        return
    unshare = ["unshare", "--net", "--mount", "--propagation", "private"]
    probe = subprocess.run([*unshare, "true"], capture_output=True, text=True) \
        if shutil.which("unshare") and shutil.which("ip") else None
    if probe is None or probe.returncode != 0:
        reason = probe.stderr.strip() if probe else "unshare or ip is missing"
        print(f"skipped: the benchmark needs network and mount namespaces of its own "
              f"(unshare --net --mount, as root) and none could be made: {reason}")
        sys.exit(0)
    command = [*unshare, "--", "sh", "-c", NAMESPACE_SETUP, "sh",
               sys.executable, str(Path(__file__).resolve()), *sys.argv[1:]]
    sys.exit(subprocess.run(command, env={**os.environ, IN_NAMESPACE: "1"}).returncode)


enter_network_namespace()
ARGUMENTS = parse_arguments()
harness = bench_setup.harness_for(ARGUMENTS.build_dir)
import trading_site  # noqa: E402

TRADING_PORT = harness.SETTINGS["port"]
API_PORT = TRADING_PORT + 1
BACKEND_OFFSET = 10  # the servers behind the proxies
API_ORIGIN = f"https://{harness.SETTINGS['host']}:{API_PORT}"
RENDERING = {} if ARGUMENTS.default_rendering else {
    "GSK_RENDERER": "cairo", "WEBKIT_DISABLE_COMPOSITING_MODE": "1"}

# (key, label): the start's milestones, in the order they come.
MILESTONES = [
    ("network_process_ms", "network process running"),
    ("toolkit_ready_ms", "toolkit initialised (program's report)"),
    ("first_load_ms", "first load issued (program's report)"),
    ("first_connection_ms", "first connection to the trading origin"),
    ("navigation_start_ms", "navigation start (page time origin)"),
    ("document_first_byte_ms", "document's first byte"),
    ("api_connection_ms", "first connection to the API origin"),
    ("dcl_ms", "DOMContentLoaded"),
    ("api_shown_ms", "API answer drawn"),
    ("load_ms", "load event"),
]


def memory_of_tree(pid: int) -> dict:
    """PSS and RSS in KiB summed over `pid` and everything below it, with the parts."""
    return bench_setup.memory_of_tree(harness, pid)


def is_network_process(pid: int) -> bool:
    try:
        if Path(f"/proc/{pid}/comm").read_text().startswith("WebKitNetworkPr"):
            return True
        return b"network.mojom.NetworkService" in Path(f"/proc/{pid}/cmdline").read_bytes()
    except OSError:
        return False


class NetworkProcessWatch:
    """Notes when a network process first shows below `pid` (polled every 5 ms)."""

    def __init__(self, pid: int):
        self.seen_at: float | None = None
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._watch, args=(pid,), daemon=True)
        self._thread.start()

    def _watch(self, pid: int) -> None:
        while not self._stop.is_set() and self.seen_at is None:
            if any(is_network_process(child) for child in harness.descendants(pid)):
                self.seen_at = time.time()
            self._stop.wait(0.005)

    def stop(self) -> None:
        self._stop.set()
        self._thread.join()


class Proxies:
    """delay_proxy.py in front of both origins, with its log of accepted connections."""

    def __init__(self, rtt_ms: float, directory: Path):
        self.log = directory / "accepts.jsonl"
        self.log.touch()
        self._process = subprocess.Popen(
            [sys.executable, str(Path(__file__).resolve().parent / "delay_proxy.py"),
             "--rtt-ms", str(rtt_ms), "--log", str(self.log),
             f"{TRADING_PORT}:{TRADING_PORT + BACKEND_OFFSET}",
             f"{API_PORT}:{API_PORT + BACKEND_OFFSET}"],
            stdout=subprocess.PIPE, text=True)
        if self._process.stdout.readline().strip() != "ready":
            raise SystemExit("the delaying proxy did not start")

    def first_accept(self, port: int, since: float) -> float | None:
        for line in self.log.read_text().splitlines():
            entry = json.loads(line)
            if entry["port"] == port and entry["at"] >= since:
                return entry["at"]
        return None

    def close(self) -> None:
        harness.stop_process(self._process)


class RunFailed(Exception):
    """A start that did not get the page on screen (the engine's sandboxed process can
    fail to launch on a loaded machine)."""


# What each program adds to the environment.
PROGRAM_ENV = {"tallowick-gl": bench_setup.GL_PATH_ENV}


def run_with_retry(name: str, *arguments, **options) -> dict | None:
    """A run, tried again up to twice if it fails; None if it never succeeds."""
    for attempt in range(3):
        try:
            return run_once(*arguments, extra_env=PROGRAM_ENV.get(name, {}), **options)
        except RunFailed as failure:
            FAILURES.append(name)
            print(f"{name}: a start failed (attempt {attempt + 1} of 3): {failure}",
                  file=sys.stderr, flush=True)
    return None


FAILURES: list[str] = []


def run_once(command: list[str], server, proxies: Proxies, display, bus,
             home: Path | None = None, extra_env: dict[str, str] | None = None) -> dict:
    """One start in `home`, or in a new empty HOME that is removed afterwards."""
    kept = home is not None
    home = home or bench_setup.new_home()
    env = bench_setup.start_environment(home, display.env(), bus.env(), RENDERING,
                                        extra_env or {})
    command = [part.replace("{HOME}", str(home)) for part in command]
    errors = tempfile.TemporaryFile()
    started = time.time()
    process = subprocess.Popen(command, cwd=home, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=errors)
    watch = NetworkProcessWatch(process.pid)
    children = {}
    try:
        marks = None
        deadline = time.monotonic() + 60
        while marks is None and process.poll() is None and time.monotonic() < deadline:
            try:
                marks = server.wait_report("marks", timeout=0.2)
            except harness.HarnessError:
                continue
            if marks["time_origin"] < started * 1000:  # a late report of a failed start
                marks = None
        if marks is None:
            errors.seek(0)
            tail = errors.read().decode("utf-8", "replace")[-3000:]
            raise RunFailed(f"{command[0]} drew no API answer (status {process.poll()}); "
                            f"its errors:\n{tail}")
        time.sleep(ARGUMENTS.settle)
        if process.poll() is not None:
            errors.seek(0)
            tail = errors.read().decode("utf-8", "replace")[-3000:]
            raise RunFailed(f"{command[0]} ended (status {process.returncode}) before its "
                             f"memory was read; its errors:\n{tail}")
        children = harness.descendants(process.pid)
        memory = memory_of_tree(process.pid)
        errors.seek(0)
        stderr = errors.read().decode("utf-8", "replace")
        rendering = bench_setup.rendering_path(stderr)
        reported = bench_setup.start_marks(stderr)
        own = lambda name: reported[name] - started * 1000 if name in reported \
            else float("nan")  # noqa: E731
        since = lambda at: (at - started) * 1000 if at is not None else float("nan")  # noqa
        return {
            "network_process_ms": since(watch.seen_at),
            "toolkit_ready_ms": own("toolkit-ready"),
            "first_load_ms": own("first-load"),
            "first_connection_ms": since(proxies.first_accept(TRADING_PORT, started)),
            "navigation_start_ms": marks["time_origin"] - started * 1000,
            "document_first_byte_ms": marks["document_response_start"] - started * 1000,
            "api_connection_ms": since(proxies.first_accept(API_PORT, started)),
            "dcl_ms": marks["dcl"] - started * 1000,
            "api_shown_ms": marks["api_shown"] - started * 1000,
            "load_ms": marks["load"] - started * 1000,
            "bundle_transfer_size": marks.get("bundle_transfer_size"),
            "rendering": rendering,
            **memory,
        }
    finally:
        errors.close()
        watch.stop()
        harness.stop_process(process)
        harness.end_processes(children)
        if not kept:
            shutil.rmtree(home, ignore_errors=True)


def chromium_command(origin: str) -> list[str] | None:
    chromium = shutil.which("chromium")
    if ARGUMENTS.no_chromium or chromium is None:
        return None
    # The test certificate, trusted by its public key's hash.
    key = subprocess.run(
        ["sh", "-c", 'openssl x509 -pubkey -noout -in "$0" | openssl pkey -pubin -outform der'
         " | openssl dgst -sha256 -binary", harness.SETTINGS["certificate"]],
        capture_output=True, check=True).stdout
    return [chromium, f"--app={origin}/", "--user-data-dir={HOME}/chromium",
            "--no-first-run", "--no-default-browser-check", "--no-sandbox",
            "--window-size=1200,800", "--password-store=basic",
            f"--ignore-certificate-errors-spki-list={base64.b64encode(key).decode()}"]


def median(runs: list[dict], key: str) -> float:
    values = [run[key] for run in runs if run[key] == run[key]]  # not NaN
    return statistics.median(values) if values else float("nan")


def report(results: dict[str, list[dict]]) -> dict:
    names = list(results)
    kind = "later starts (kept HOME)" if ARGUMENTS.warm else "first starts (empty HOME)"
    rendering = "default rendering" if ARGUMENTS.default_rendering else \
        "WebKit programs on GSK_RENDERER=cairo, WEBKIT_DISABLE_COMPOSITING_MODE=1"
    print(f"\nMedians of {ARGUMENTS.runs} interleaved runs each, {kind}, "
          f"{ARGUMENTS.rtt_ms:g} ms round trip; {rendering}; load: "
          f"{os.getloadavg()[0]:.1f} {os.getloadavg()[1]:.1f} {os.getloadavg()[2]:.1f}")
    header = f"{'ms from the program start':42}" + "".join(f"{n:>11}" for n in names)
    others = [n for n in names if n != "bare"]
    header += "".join(f"{n[:6] + '/bare':>13}" for n in others)
    print(header)
    summary = {}
    rows = MILESTONES + [("pss_kib", "process tree PSS (MiB)"),
                         ("rss_kib", "process tree RSS (MiB)")]
    for key, label in rows:
        scale = 1024 if key.endswith("_kib") else 1
        values = {n: median(results[n], key) for n in names}
        summary[key] = dict(values)
        line = f"{label:42}" + "".join(f"{values[n] / scale:11.0f}" if scale == 1 else
                                       f"{values[n] / scale:11.1f}" for n in names)
        for n in others:
            ratio = values[n] / values["bare"] if values["bare"] else float("nan")
            summary[key][f"{n}/bare"] = ratio
            line += f"{ratio:13.2f}"
        print(line)
    for n in names:
        fetched = [run["bundle_transfer_size"] or 0 for run in results[n]]
        print(f"{n}: script bundle bytes over the network, median of its runs: "
              f"{statistics.median(fetched or [0]):.0f}")
    report_rendering(results)
    return summary


def report_rendering(results: dict[str, list[dict]]) -> None:
    """The rendering path each run of the program reported, and what its GL probe took."""
    print("Rendering path measured:")
    for name in [n for n in results if n.startswith("tallowick")]:
        reported = [run["rendering"] for run in results[name] if run["rendering"]]
        for toolkit, engine, gl in sorted({(r["toolkit"], r["engine"], r["gl"])
                                           for r in reported}) or [("?", "?", "not reported")]:
            print(f"  {name}: GTK renderer {toolkit}, engine acceleration {engine}; {gl}")
        if reported:
            probes = [r["probe_ms"] for r in reported]
            print(f"  {name}: GL probe before the first window: median "
                  f"{statistics.median(probes):.1f} ms (min {min(probes):.1f}, "
                  f"max {max(probes):.1f})")
    print("  bare: " + ("GTK's and WebKitGTK's defaults" if ARGUMENTS.default_rendering
                        else "GSK_RENDERER=cairo, WEBKIT_DISABLE_COMPOSITING_MODE=1"))


def main() -> None:
    tallowick = harness.SETTINGS["builds"]["app"]
    bare = str(ARGUMENTS.build_dir.resolve() / "bench" / "startup" / "bare_webview")
    for path, how in [(tallowick, "ctest --test-dir BUILD -R e2e.prepare"),
                      (bare, "cmake --build BUILD --target bare_webview")]:
        if not os.access(path, os.X_OK):
            sys.exit(f"{path} is missing: {how}")
    origin = harness.SETTINGS["origin"]
    programs = {
        "tallowick": [tallowick],
        "bare": [bare, "--title-bar", origin + "/", harness.SETTINGS["certificate"]],
    }
    if ARGUMENTS.gl_path:
        programs["tallowick-gl"] = [tallowick]
    chromium = chromium_command(origin)
    if chromium:
        programs["chromium"] = chromium
    else:
        print("Chromium is left out (not installed, or --no-chromium)")
    trading_pages, api_pages = trading_site.pages(harness, API_ORIGIN)
    results: dict[str, list[dict]] = {name: [] for name in programs}
    work = Path(tempfile.mkdtemp(prefix="tallowick-bench-net-"))
    server = harness.TradingServer(trading_pages, port=TRADING_PORT + BACKEND_OFFSET)
    api_server = harness.TradingServer(api_pages, port=API_PORT + BACKEND_OFFSET)
    proxies = Proxies(ARGUMENTS.rtt_ms, work)
    display = harness.Display()
    bus = harness.SessionBus(work / "bus")
    homes = {name: bench_setup.new_home() for name in programs} if ARGUMENTS.warm else {}
    try:
        for name, home in homes.items():
            run_with_retry(name, programs[name], server, proxies, display, bus, home)
        for run in range(ARGUMENTS.runs):
            order = list(programs)[run % len(programs):] + list(programs)[:run % len(programs)]
            for name in order:
                result = run_with_retry(name, programs[name], server, proxies, display, bus,
                                        homes.get(name))
                if result is None:
                    if name in ("tallowick", "bare"):
                        raise SystemExit(f"{name} failed three starts in a row")
                    print(f"{name} is left out: three starts in a row failed")
                    del programs[name]
                    del results[name]
                    continue
                results[name].append(result)
                print(f"run {run + 1}/{ARGUMENTS.runs} {name:12}: "
                      f"DOMContentLoaded {result['dcl_ms']:6.0f} ms, "
                      f"API drawn {result['api_shown_ms']:6.0f} ms, "
                      f"PSS {result['pss_kib'] / 1024:6.1f} MiB", flush=True)
    finally:
        display.close()
        proxies.close()
        server.close()
        api_server.close()
        bus.close()
        shutil.rmtree(work, ignore_errors=True)
        for home in homes.values():
            shutil.rmtree(home, ignore_errors=True)
    summary = report(results)
    if FAILURES:
        print("Failed starts, tried again: " + ", ".join(
            f"{name} {FAILURES.count(name)}" for name in sorted(set(FAILURES))))
    if ARGUMENTS.json:
        ARGUMENTS.json.write_text(json.dumps({"summary": summary, "runs": results}, indent=2))


if __name__ == "__main__":
    main()
