#!/usr/bin/env python3
"""Start-up benchmark: cold start of the program under Xvfb to the trading page's
DOMContentLoaded, and the memory of its whole process tree once the page has settled,
beside the same figures for a bare WebKitGTK window on the same page (bare_webview.c).
Runs alternate between the two; the report gives medians and our cost as a ratio.

    ctest --test-dir build -R e2e.prepare          # the test build and certificate
    cmake --build build --target bare_webview
    python3 bench/startup/startup_bench.py --build-dir build --runs 7 [--warm] [--gl-path]

Both run as on a desktop: on a session bus of their own (the program registers there as
the single instance), and the bare window with the header bar that GTK draws on a
desktop whose window manager lets programs decorate their windows (under a bare X server
a GtkWindow gets none, while the program always has its title bar).

Each run starts with an empty HOME (no website data, no cache), as a first start does.
With --warm, each program keeps one HOME across its runs after a start that is not
counted, as every later start of an installed program does (website data, the GL
shader cache and the font cache in place). Memory is summed over
the program and every process below it (WebKit's web and network processes and their
sandbox launchers): PSS from /proc/PID/smaps_rollup, and RSS.

The report names the rendering path each program was measured on: the program's test
build writes what GTK and the engine really used, what GL it found and what finding out
took; the bare window keeps GTK's and WebKitGTK's defaults. With --gl-path the program
runs a third time in each round on the GL path (its test build is told the display's GL
is hardware), which is what the program did on every machine before it chose; with
--chromium, Chromium in app mode (Debian's chromium package) runs beside them.
"""

import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE_DIR / "bench"))

import bench_setup  # noqa: E402


def parse_arguments():
    parser = bench_setup.argument_parser(__doc__, runs=7, runs_help="runs of each program")
    parser.add_argument("--settle", type=float, default=3.0,
                        help="seconds after the load event before memory is read")
    parser.add_argument("--warm", action="store_true",
                        help="keep each program's HOME across its runs (later starts)")
    parser.add_argument("--chromium", action="store_true",
                        help="also run Chromium in app mode (Debian's chromium package)")
    parser.add_argument("--gl-path", action="store_true",
                        help="also run the program on the GL path (as on a machine with a GPU: "
                             "the test build takes the display's GL for hardware)")
    parser.add_argument("--locale", default="C.UTF-8", help="LANG of every program")
    parser.add_argument("--json", type=Path, help="also write the results here")
    return parser.parse_args()


ARGUMENTS = parse_arguments()
harness = bench_setup.harness_for(ARGUMENTS.build_dir)

# The page reports DOMContentLoaded, then load; both carry the page's own clock.
PAGE = harness.html(
    """
    document.addEventListener('DOMContentLoaded', () =>
      report('dcl', {navigation_to_dcl_ms: performance.now()}));
    addEventListener('load', () => report('load', {navigation_to_load_ms: performance.now()}));
    """,
    body="<h1>Trading</h1><p>" + "Order book row. " * 200 + "</p>")


def run_once(program: bench_setup.Program, server: harness.TradingServer,
             display: harness.Display, bus: harness.SessionBus,
             home: Path | None = None) -> dict:
    """One start in `home`, or in a new empty HOME that is removed afterwards."""
    kept = home is not None
    home = home or bench_setup.new_home()
    env = bench_setup.start_environment(home, display.env(), bus.env(), program.env,
                                        locale=ARGUMENTS.locale)
    first_report = len(server.report_log)
    errors = tempfile.TemporaryFile()
    started = time.monotonic()
    process = subprocess.Popen(program.command, cwd=home, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=errors)
    children = {}
    try:
        dcl = server.wait_report("dcl", timeout=60)
        load = server.wait_report("load", timeout=60)
        arrived = {name: at for at, name, _ in server.report_log[first_report:]}
        time.sleep(ARGUMENTS.settle)  # a benchmark may wait for the page to settle
        children = harness.descendants(process.pid)
        memory = bench_setup.memory_of_tree(harness, process.pid)
        errors.seek(0)
        return {"start_to_dcl_ms": (arrived["dcl"] - started) * 1000,
                "start_to_load_ms": (arrived["load"] - started) * 1000,
                "rendering": bench_setup.rendering_path(errors.read().decode("utf-8", "replace")),
                **dcl, **load, **memory}
    finally:
        errors.close()
        harness.stop_process(process)
        harness.end_processes(children)
        if not kept:
            shutil.rmtree(home, ignore_errors=True)


def median(runs: list[dict], key: str) -> float:
    return statistics.median(run[key] for run in runs)


def main() -> None:
    programs = bench_setup.programs(harness, ARGUMENTS.build_dir, gl_path=ARGUMENTS.gl_path,
                                    chromium=ARGUMENTS.chromium)
    if ARGUMENTS.locale != "C.UTF-8":
        bench_setup.ensure_locale(ARGUMENTS.locale)
    results: dict[str, list[dict]] = {name: [] for name in programs}
    server = harness.TradingServer({"/": PAGE})
    display = harness.Display()
    bus_directory = Path(tempfile.mkdtemp(prefix="tallowick-bench-bus-"))
    bus = harness.SessionBus(bus_directory)
    homes = {name: bench_setup.new_home() for name in programs} if ARGUMENTS.warm else {}
    try:
        for name, home in homes.items():
            run_once(programs[name], server, display, bus, home)  # fills the HOME, not counted
        for run in range(ARGUMENTS.runs):
            order = list(programs)[run % len(programs):] + list(programs)[:run % len(programs)]
            for name in order:
                result = run_once(programs[name], server, display, bus, homes.get(name))
                results[name].append(result)
                print(f"run {run + 1}/{ARGUMENTS.runs} {name:12}: "
                      f"DOMContentLoaded {result['start_to_dcl_ms']:7.0f} ms, "
                      f"PSS {result['pss_kib'] / 1024:6.1f} MiB, "
                      f"RSS {result['rss_kib'] / 1024:6.1f} MiB", flush=True)
    finally:
        display.close()
        server.close()
        bus.close()
        shutil.rmtree(bus_directory, ignore_errors=True)
        for home in homes.values():
            shutil.rmtree(home, ignore_errors=True)

    keys = [("start_to_dcl_ms", "start to DOMContentLoaded", "ms", 1),
            ("navigation_to_dcl_ms", "navigation to DOMContentLoaded (page clock)", "ms", 1),
            ("pss_kib", "process tree PSS", "MiB", 1024),
            ("rss_kib", "process tree RSS", "MiB", 1024)]
    kind = "later starts (kept HOME)" if ARGUMENTS.warm else "first starts (empty HOME)"
    print(f"\nMedians of {ARGUMENTS.runs} interleaved runs each, {kind}, LANG={ARGUMENTS.locale}:")
    others = [name for name in programs if name != "bare"]
    print(f"{'':46} " + " ".join(f"{name:>12} {'ratio':>6}" for name in others) +
          f" {'bare':>10}")
    summary = {}
    for key, label, unit, scale in keys:
        base = median(results["bare"], key)
        summary[key] = {"bare": base}
        cells = []
        for name in others:
            ours = median(results[name], key)
            summary[key][name] = ours
            summary[key][name + "_ratio"] = ours / base
            cells.append(f"{ours / scale:12.1f} {ours / base:6.2f}")
        print(f"{label + ' (' + unit + ')':46} " + " ".join(cells) + f" {base / scale:10.1f}")
    print("\nRendering path measured:")
    for name in [name for name in others if name.startswith("tallowick")]:
        paths = {(r["rendering"]["toolkit"], r["rendering"]["engine"], r["rendering"]["gl"])
                 for r in results[name] if r["rendering"]}
        probes = [r["rendering"]["probe_ms"] for r in results[name] if r["rendering"]]
        for toolkit, engine, gl in sorted(paths) or [("?", "?", "not reported")]:
            print(f"  {name}: GTK renderer {toolkit}, engine acceleration {engine}; {gl}")
        if probes:
            print(f"  {name}: GL probe before the first window: median "
                  f"{statistics.median(probes):.1f} ms (min {min(probes):.1f}, "
                  f"max {max(probes):.1f})")
    print("  bare: GTK's and WebKitGTK's defaults (GTK's GL renderer where GL can be made "
          "current; engine acceleration always)")
    if "chromium" in programs:
        print("  chromium: its own choice (app mode, default flags)")
    last = results["tallowick"][-1]["processes"]
    print("\nProcesses of the last tallowick run (PSS MiB): " +
          ", ".join(f"{p['name']} {p['pss_kib'] / 1024:.1f}" for p in last))
    if ARGUMENTS.json:
        ARGUMENTS.json.write_text(json.dumps({"summary": summary, "runs": results}, indent=2))


if __name__ == "__main__":
    main()
