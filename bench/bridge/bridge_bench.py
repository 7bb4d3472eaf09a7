#!/usr/bin/env python3
"""Bridge benchmark: sequential small round trips page -> shell -> page
(`plugin:app|version`) over the call scheme and over the message channel, each beside the
engine's bare channel of the same kind answering the same size (bare_channels.c). Runs of
the program and of the bare program alternate; the report gives microseconds per call
(medians over runs) and our cost as a ratio.

    ctest --test-dir build -R e2e.prepare          # the test build and certificate
    cmake --build build --target bare_channels
    python3 bench/bridge/bridge_bench.py --build-dir build --runs 5 --calls 2000

In the program, the trading page calls over the call scheme, then moves to a page whose
Content-Security-Policy blocks that scheme, where the calls go over the message channel.
The bare program also runs the shell's own page scripts (the bridge object, its transport
and core) over its bare scheme: that row is what the page-side code costs by itself.
"""

import os
import shutil
import statistics
import subprocess
import sys
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE_DIR / "bench"))

import bench_setup  # noqa: E402


def parse_arguments():
    parser = bench_setup.argument_parser(__doc__, runs=5, runs_help="runs of each program")
    parser.add_argument("--calls", type=int, default=2000, help="timed calls per channel and run")
    # A page's first few thousand calls are slower (the engine still compiles the code they
    # run): 200 untimed calls left the first figure of a page ~15 % above the next one.
    parser.add_argument("--warm-up", type=int, default=3000, help="untimed calls first")
    return parser.parse_args()


ARGUMENTS = parse_arguments()
harness = bench_setup.harness_for(ARGUMENTS.build_dir)

# measureInTurns(names, onces): warm-up calls of each, then `calls` sequential calls of each,
# in turns of a tenth, so that none gains from coming later in the page's life; reports µs
# per call for each. measure(name, once) does the same for one way of calling.
MEASURE = f"""
async function measureInTurns(names, onces) {{
  for (const once of onces) for (let i = 0; i < {ARGUMENTS.warm_up}; ++i) await once();
  const elapsed = onces.map(() => 0);
  const turns = 10;
  for (let turn = 0; turn < turns; ++turn) {{
    const count = Math.floor({ARGUMENTS.calls} * (turn + 1) / turns) -
                  Math.floor({ARGUMENTS.calls} * turn / turns);
    for (let k = 0; k < onces.length; ++k) {{
      const start = performance.now();
      for (let i = 0; i < count; ++i) await onces[k]();
      elapsed[k] += performance.now() - start;
    }}
  }}
  for (let k = 0; k < names.length; ++k) await report(names[k], elapsed[k] * 1000 / {ARGUMENTS.calls});
}}

function measure(name, once) {{ return measureInTurns([name], [once]); }}
"""

SCHEME_PAGE = harness.html(MEASURE + """
(async () => {
  await measure('shell scheme', () => ShellBridge.call('plugin:app|version'));
  location.href = '/channel';
})();
""")

CHANNEL_PAGE = harness.html(MEASURE + """
(async () => {
  await ShellBridge.call('plugin:app|version');  // the one call that finds the scheme blocked
  await measure('shell channel', () => ShellBridge.call('plugin:app|version'));
  report('done', true);
})();
""")


def shell_page_scripts() -> str:
    """The shell's page scripts that make a call, sending to the bare program's scheme."""
    folder = SOURCE_DIR / "shell" / "core" / "bridge" / "js"
    text = "".join((folder / name).read_text("utf-8")
                   for name in ["message_channel.js", "bridge_object.js", "transport.js", "core.js"])
    for placeholder, value in [("@LAUNCH_KEY@", "01234567890123456789"),
                               ("tallowick-bridge://localhost/", "bench-raw://localhost/")]:
        if placeholder not in text:
            sys.exit(f"the transport script has no {placeholder!r}: update this benchmark")
        text = text.replace(placeholder, value)
    return text


RAW_PAGE = harness.html(shell_page_scripts() + MEASURE + """
const waiting = new Map();
let next = 1;
window.rawAnswer = (id, value) => { const resolve = waiting.get(id); waiting.delete(id); resolve(value); };
function rawScheme() {
  return fetch('bench-raw://localhost/plugin%3Aapp%7Cversion', {
    method: 'POST', body: '{}',
    headers: {'Content-Type': 'application/json', 'Tallowick-Callback': '1',
              'Tallowick-Error': '2', 'Tallowick-Launch-Key': '01234567890123456789'}})
    .then((response) => { response.headers.get('Tallowick-Status'); return response.json(); });
}
function rawMessage() {
  return new Promise((resolve) => {
    const id = next++;
    waiting.set(id, resolve);
    window.webkit.messageHandlers.raw.postMessage(String(id));
  });
}
function rawReply() { return window.webkit.messageHandlers.rawreply.postMessage('{}'); }
(async () => {
  await measureInTurns(['raw scheme', 'page scripts, raw scheme'],
                       [rawScheme, () => ShellBridge.call('plugin:app|version')]);
  await measure('raw message + evaluate', rawMessage);
  await measure('raw message with reply', rawReply);
  report('done', true);
})();
""")


def run_once(command: list[str], server: harness.TradingServer, display: harness.Display,
             names: list[str]) -> dict:
    home = bench_setup.new_home()
    env = bench_setup.start_environment(home, display.env())
    process = subprocess.Popen(command, cwd=home, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    children = {}
    try:
        results = {name: server.wait_report(name, timeout=300) for name in names}
        server.wait_report("done", timeout=60)
        children = harness.descendants(process.pid)
        return results
    finally:
        harness.stop_process(process)
        harness.end_processes(children)
        shutil.rmtree(home, ignore_errors=True)


def main() -> None:
    tallowick = harness.SETTINGS["builds"]["app"]
    bare = str(ARGUMENTS.build_dir.resolve() / "bench" / "bridge" / "bare_channels")
    for path, how in [(tallowick, "ctest --test-dir BUILD -R e2e.prepare"),
                      (bare, "cmake --build BUILD --target bare_channels")]:
        if not os.access(path, os.X_OK):
            sys.exit(f"{path} is missing: {how}")
    origin = harness.SETTINGS["origin"]
    programs = {
        "tallowick": ([tallowick], ["shell scheme", "shell channel"]),
        "bare": ([bare, origin + "/raw", harness.SETTINGS["certificate"]],
                 ["raw scheme", "page scripts, raw scheme", "raw message + evaluate",
                  "raw message with reply"]),
    }
    channel_page = harness.Page(CHANNEL_PAGE,
                                headers=[("Content-Security-Policy", "connect-src 'self'")])
    server = harness.TradingServer({"/": SCHEME_PAGE, "/channel": channel_page, "/raw": RAW_PAGE})
    display = harness.Display()
    results: dict[str, list[float]] = {}
    try:
        for run in range(ARGUMENTS.runs):
            order = list(programs) if run % 2 == 0 else list(reversed(programs))
            for name in order:
                command, names = programs[name]
                measured = run_once(command, server, display, names)
                for key, value in measured.items():
                    results.setdefault(key, []).append(value)
                print(f"run {run + 1}/{ARGUMENTS.runs} {name:9}: " +
                      ", ".join(f"{k} {v:.0f} µs" for k, v in measured.items()), flush=True)
    finally:
        display.close()
        server.close()

    med = {key: statistics.median(values) for key, values in results.items()}
    print(f"\nMedians of {ARGUMENTS.runs} interleaved runs, {ARGUMENTS.calls} sequential "
          "calls each (µs per call):")
    for key, value in med.items():
        print(f"  {key:26} {value:8.0f}")
    # Each run's programs follow each other, so a ratio within a run is not moved by the
    # machine's speed drifting between runs; the median of those is the steadier figure.
    for label, ours, raw in [("call scheme:     shell / raw scheme           ", "shell scheme",
                              "raw scheme"),
                             ("message channel: shell / raw message + evaluate", "shell channel",
                              "raw message + evaluate"),
                             ("page scripts:    page scripts / raw scheme     ",
                              "page scripts, raw scheme", "raw scheme")]:
        paired = statistics.median(o / r for o, r in zip(results[ours], results[raw]))
        print(f"  {label} = {med[ours] / med[raw]:.2f} (medians), "
              f"{paired:.2f} (median of the runs' own ratios)")


if __name__ == "__main__":
    main()
