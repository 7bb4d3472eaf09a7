#!/usr/bin/env python3
"""Tight-loop benchmark: 10,000 bridge calls made at once, on the call scheme and on the
message channel, with a key pressed while they run. The report gives, per channel, the
median time from the loop's last answer to the key's handling (goal: within 100 ms) and
how long the loop took. It runs the end-to-end test's own page through the test harness,
so it needs the test build:

    ctest --test-dir build -R e2e.prepare
    python3 bench/bridge/tight_loop_bench.py --build-dir build --runs 5
"""

import argparse
import os
import statistics
import sys
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parents[2]


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", default="build")
    parser.add_argument("--runs", type=int, default=5, help="runs of each channel")
    arguments = parser.parse_args()
    settings = Path(arguments.build_dir).resolve() / "e2e" / "settings.json"
    if not settings.exists():
        print(f"{settings} is missing: run ctest --test-dir {arguments.build_dir} "
              "-R e2e.prepare first", file=sys.stderr)
        return 2
    os.environ["TALLOWICK_E2E_SETTINGS"] = str(settings)
    sys.path.insert(0, str(SOURCE_DIR / "tests" / "e2e"))
    from harness import App, Page  # noqa: E402  (needs the settings above)
    from test_bridge import TIGHT_LOOP_PAGE  # noqa: E402

    channels = {"call scheme": [], "message channel": []}
    csp = [("Content-Security-Policy", "connect-src 'self'")]
    for run in range(arguments.runs):
        for name, page in [("call scheme", Page(TIGHT_LOOP_PAGE)),
                           ("message channel", Page(TIGHT_LOOP_PAGE, headers=csp))]:
            with App(pages={"/": page}) as app:
                app.wait_report("ready")
                app.key("g")
                app.wait_report("loop", timeout=120)
                app.key("h")
                app.key("x")
                report = app.wait_report("loop", timeout=120)
                start = next(k["at"] for k in report["keys"] if k["key"] == "h")
                late = [k["at"] for k in report["keys"] if k["key"] == "x"]
                key_ms = late[0] - report["ended"] if late else float("inf")
                loop_ms = report["ended"] - start
                channels[name].append((max(key_ms, 0.0), loop_ms))
                print(f"run {run + 1}/{arguments.runs} {name:16}: key {key_ms:7.1f} ms after "
                      f"the loop, loop {loop_ms:7.1f} ms", flush=True)
                app.key("ctrl+q")
                app.wait_exit()
    print(f"\nMedians of {arguments.runs} runs; load: {' '.join(map(str, os.getloadavg()))}")
    for name, rows in channels.items():
        key = statistics.median(r[0] for r in rows)
        loop = statistics.median(r[1] for r in rows)
        verdict = "met" if key <= 100 else "not met"
        print(f"{name:16}: key handled {key:6.1f} ms after the loop (goal <= 100 ms: "
              f"{verdict}); loop of 10,000 calls {loop:7.1f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
