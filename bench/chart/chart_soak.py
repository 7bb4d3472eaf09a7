#!/usr/bin/env python3
"""Chart soak benchmark: a streaming candlestick chart (candlestick_chart.js: 50 price
updates a second, the chart drawn on every animation frame) in the program and in a bare
WebKitGTK window (bench/startup/bare_webview.c), each for a while: the CPU time of the
whole process tree (in cores), its memory (PSS, RSS) and the frames the page drew a
second. Runs alternate between the programs; the report gives medians and ratios to the
bare window.

    ctest --test-dir build -R e2e.prepare          # the test build and certificate
    cmake --build build --target bare_webview
    python3 bench/chart/chart_soak.py --build-dir build --runs 3 [--gl-path]

Every program runs under a real locale (en_US.UTF-8 unless --locale says otherwise;
generated with localedef when missing): under C a bare WebKitGTK page gets
navigator.language "C", Intl throws and the chart draws nothing. Each run starts in an
empty HOME, on a session bus of its own, with the bare window given a header bar as on a
desktop (as in the start-up benchmark). With --gl-path the program also runs on the GL
path (its test build is told that the display's GL is hardware), as it did on every
machine before it chose its rendering path; with --chromium, Chromium in app mode
(Debian's chromium package) runs beside them.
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
    parser = bench_setup.argument_parser(__doc__, runs=3, runs_help="runs of each program")
    parser.add_argument("--seconds", type=float, default=20.0, help="length of a measurement")
    parser.add_argument("--warm-up", type=float, default=3.0,
                        help="seconds after the chart's first frame before measuring")
    parser.add_argument("--chromium", action="store_true",
                        help="also run Chromium in app mode (Debian's chromium package)")
    parser.add_argument("--gl-path", action="store_true",
                        help="also run the program on the GL path")
    parser.add_argument("--locale", default="en_US.UTF-8", help="LANG of every program")
    parser.add_argument("--json", type=Path, help="also write the results here")
    return parser.parse_args()


ARGUMENTS = parse_arguments()
harness = bench_setup.harness_for(ARGUMENTS.build_dir)

PAGE = harness.html(
    (Path(__file__).parent / "candlestick_chart.js").read_text("utf-8"),
    body="<canvas id='chart'></canvas>",
    head="<style>html, body { margin: 0; height: 100%; overflow: hidden; } "
         "canvas { display: block; width: 100vw; height: 100vh; }</style>")


def run_once(program: bench_setup.Program, server, display, bus) -> dict:
    home = bench_setup.new_home()
    env = bench_setup.start_environment(home, display.env(), bus.env(), program.env,
                                        locale=ARGUMENTS.locale)
    errors = tempfile.TemporaryFile()
    process = subprocess.Popen(program.command, cwd=home, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=errors)
    children = {}
    try:
        server.wait_report("ready", timeout=60)
        time.sleep(ARGUMENTS.warm_up)
        children = harness.descendants(process.pid)
        first_report = len(server.report_log)
        cpu_before = bench_setup.cpu_seconds_of_tree(harness, process.pid)
        started = time.monotonic()
        time.sleep(ARGUMENTS.seconds)
        cpu_after = bench_setup.cpu_seconds_of_tree(harness, process.pid)
        elapsed = time.monotonic() - started
        memory = bench_setup.memory_of_tree(harness, process.pid)
        children.update(harness.descendants(process.pid))
        seconds = [value for _, name, value in server.report_log[first_report:]
                   if name == "second"]
        page_errors = {s["error"] for s in seconds if s["error"]}
        if page_errors:
            raise SystemExit(f"the chart failed in {program.command[0]}: {page_errors}")
        used = {pid: after - cpu_before.get(pid, 0.0) for pid, after in cpu_after.items()}
        names = {part["pid"]: part["name"] for part in memory["processes"]}
        by_process: dict[str, float] = {}
        for pid, seconds_used in used.items():
            name = names.get(pid, "ended")
            by_process[name] = by_process.get(name, 0.0) + seconds_used / elapsed
        errors.seek(0)
        return {"cpu_cores": sum(used.values()) / elapsed, "cpu_cores_by_process": by_process,
                "frames_per_second": statistics.mean(s["frames"] for s in seconds),
                "updates_per_second": statistics.mean(s["updates"] for s in seconds),
                "rendering": bench_setup.rendering_path(errors.read().decode("utf-8", "replace")),
                **memory}
    finally:
        errors.close()
        harness.stop_process(process)
        harness.end_processes(children)
        shutil.rmtree(home, ignore_errors=True)


def main() -> None:
    programs = bench_setup.programs(harness, ARGUMENTS.build_dir, gl_path=ARGUMENTS.gl_path,
                                    chromium=ARGUMENTS.chromium)
    bench_setup.ensure_locale(ARGUMENTS.locale)
    results: dict[str, list[dict]] = {name: [] for name in programs}
    server = harness.TradingServer({"/": PAGE})
    display = harness.Display()
    bus_directory = Path(tempfile.mkdtemp(prefix="tallowick-bench-bus-"))
    bus = harness.SessionBus(bus_directory)
    try:
        names = list(programs)
        for run in range(ARGUMENTS.runs):
            for name in names[run % len(names):] + names[:run % len(names)]:
                result = run_once(programs[name], server, display, bus)
                results[name].append(result)
                print(f"run {run + 1}/{ARGUMENTS.runs} {name:12}: "
                      f"CPU {result['cpu_cores']:5.2f} cores, "
                      f"{result['frames_per_second']:5.1f} frames/s, "
                      f"{result['updates_per_second']:5.1f} updates/s, "
                      f"PSS {result['pss_kib'] / 1024:6.1f} MiB", flush=True)
    finally:
        display.close()
        server.close()
        bus.close()
        shutil.rmtree(bus_directory, ignore_errors=True)

    keys = [("cpu_cores", "process tree CPU (cores)", 1),
            ("frames_per_second", "chart frames per second", 1),
            ("updates_per_second", "price updates per second", 1),
            ("pss_kib", "process tree PSS (MiB)", 1024),
            ("rss_kib", "process tree RSS (MiB)", 1024)]
    others = [name for name in programs if name != "bare"]
    print(f"\nMedians of {ARGUMENTS.runs} interleaved runs of {ARGUMENTS.seconds:g} s each, "
          f"LANG={ARGUMENTS.locale}:")
    print(f"{'':30} " + " ".join(f"{name:>12} {'ratio':>6}" for name in others) +
          f" {'bare':>10}")
    summary = {}
    for key, label, scale in keys:
        base = statistics.median(r[key] for r in results["bare"])
        summary[key] = {"bare": base}
        cells = []
        for name in others:
            ours = statistics.median(r[key] for r in results[name])
            summary[key][name] = ours
            summary[key][name + "_ratio"] = ours / base if base else None
            cells.append(f"{ours / scale:12.2f} {ours / base if base else 0:6.2f}")
        print(f"{label:30} " + " ".join(cells) + f" {base / scale:10.2f}")
    for name in others:
        last = results[name][-1]["cpu_cores_by_process"]
        print(f"\nCPU of the last {name} run by process (cores): " +
              ", ".join(f"{process} {cores:.2f}" for process, cores in
                        sorted(last.items(), key=lambda item: -item[1]) if cores >= 0.01))
    print("\nRendering path measured:")
    for name in [name for name in others if name.startswith("tallowick")]:
        paths = {(r["rendering"]["toolkit"], r["rendering"]["engine"], r["rendering"]["gl"])
                 for r in results[name] if r["rendering"]}
        for toolkit, engine, gl in sorted(paths) or [("?", "?", "not reported")]:
            print(f"  {name}: GTK renderer {toolkit}, engine acceleration {engine}; {gl}")
    print("  bare: GTK's and WebKitGTK's defaults")
    if "chromium" in programs:
        print("  chromium: its own choice (app mode, default flags)")
    if ARGUMENTS.json:
        ARGUMENTS.json.write_text(json.dumps({"summary": summary, "runs": results}, indent=2))


if __name__ == "__main__":
    main()
