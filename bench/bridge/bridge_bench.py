#!/usr/bin/env python3
"""Bridge benchmark: sequential small round trips page -> shell -> page
(`plugin:app|version`) over the call scheme and over the message channel, each beside the
engine's bare channel of the same kind answering the same size (raw_channels.c), in the
same page, turn about. The report gives microseconds per call (medians over runs) and our
cost as a ratio.

    ctest --test-dir build -R e2e.prepare          # the test build and certificate
    cmake --build build --target bare_channels raw_channels_beside
    python3 bench/bridge/bridge_bench.py --build-dir build --runs 5 --calls 2000

The bare channels join the program through raw_channels_beside, loaded with LD_PRELOAD:
the program measured is the test build as it is. The trading page calls over the call
scheme, then moves to a page whose Content-Security-Policy blocks that scheme, where the
calls go over the message channel; there a bare message as long as the shell's also runs
(what the message's size costs by itself). On the first page a copy of the shell's page
scripts (the bridge object, its transport and core, under other global names) also calls the
bare scheme: what the page side costs by itself, the rest of the gap being the shell's side.

With --bare-program, each run also starts a program with nothing of ours (bare_channels.c),
which runs its bare channels and the same copy of the page scripts over its bare scheme.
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
    # This machine's speed moves within seconds; short turns give each way of calling the
    # same share of fast and slow moments.
    parser.add_argument("--turns", type=int, default=100,
                        help="turns in which the ways of calling on one page take their calls")
    parser.add_argument("--bare-program", action="store_true",
                        help="also run the bare channels in a program of their own")
    return parser.parse_args()


ARGUMENTS = parse_arguments()
harness = bench_setup.harness_for(ARGUMENTS.build_dir)

# measureInTurns(names, onces): warm-up calls of each, then `calls` sequential calls of each,
# in turns, so that none gains from coming later in the page's life, from a faster moment of
# the machine or from its place in the turn; reports µs per call for each. measure(name,
# once) does the same for one way of calling.
MEASURE = f"""
async function measureInTurns(names, onces, calls = {ARGUMENTS.calls}, warmUp = {ARGUMENTS.warm_up}) {{
  for (const once of onces) for (let i = 0; i < warmUp; ++i) await once();
  const elapsed = onces.map(() => 0);
  const turns = Math.min({ARGUMENTS.turns}, calls);
  for (let turn = 0; turn < turns; ++turn) {{
    const count = Math.floor(calls * (turn + 1) / turns) - Math.floor(calls * turn / turns);
    // Each turn starts with the next way, so that every way takes every place in turn.
    for (let j = 0; j < onces.length; ++j) {{
      const k = (turn + j) % onces.length;
      const start = performance.now();
      for (let i = 0; i < count; ++i) await onces[k]();
      elapsed[k] += performance.now() - start;
    }}
  }}
  for (let k = 0; k < names.length; ++k) await report(names[k], elapsed[k] * 1000 / calls);
}}

function measure(name, once) {{ return measureInTurns([name], [once]); }}

// Calls that carry a 1 MiB binary payload: fewer of them.
const bytesCalls = Math.max(20, Math.floor({ARGUMENTS.calls} / 50));
const megabyte = new Uint8Array(1024 * 1024).map((_, i) => i & 255);
"""

# The bare channels, as a page calls them.
RAW_CALLS = """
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
function rawMessage(padding = '') {
  return new Promise((resolve) => {
    const id = next++;
    waiting.set(id, resolve);
    window.webkit.messageHandlers.raw.postMessage(String(id) + padding);
  });
}
// A bare message as long as the shell's for the same call: what the message's size costs.
const shellMessageSize = ('01234567890123456789' + location.origin + '\\n' +
    JSON.stringify({cmd: 'plugin:app|version', callback: 4294967295, error: 4294967295,
                    options: {callSchemeBlocked: true}, payload: {}, raw: false})).length;
const shellSizePadding = ' '.repeat(shellMessageSize - 4);
function rawMessageAtShellSize() { return rawMessage(shellSizePadding); }
function rawReply() { return window.webkit.messageHandlers.rawreply.postMessage('{}'); }
function rawSchemeBytes() {
  return fetch('bench-raw://localhost/plugin%3Apath%7Cjoin', {
    method: 'POST', body: megabyte,
    headers: {'Content-Type': 'application/octet-stream', 'Tallowick-Callback': '1',
              'Tallowick-Error': '2', 'Tallowick-Launch-Key': '01234567890123456789'}})
    .then((response) => { response.headers.get('Tallowick-Status'); return response.json(); });
}
// The engine turns a typed array posted on its channel into a plain object of a million
// members (seconds a call); the cheapest form it carries whole is a text of one character
// per byte, made here once.
let megabyteText = null;
function rawReplyBytes() {
  if (megabyteText === null) {
    megabyteText = '';
    for (let at = 0; at < megabyte.length; at += 8192) {
      megabyteText += String.fromCharCode.apply(null, megabyte.subarray(at, at + 8192));
    }
  }
  return window.webkit.messageHandlers.rawreply.postMessage(megabyteText);
}
// A call with the megabyte as its payload: path|join refuses raw bytes, after it has them.
function shellBytes() { return ShellBridge.call('plugin:path|join', megabyte).catch(() => null); }
"""

def shell_page_scripts() -> str:
    """A copy of the shell's page scripts that make a call, sending to the bare scheme; its
    globals are named BenchCopyOf<name> and its events bench-copy-<name>, so that it can sit
    beside the shell's own. The shell's own world's script runs in the page's world here."""
    folder = SOURCE_DIR / "shell" / "core" / "bridge" / "js"
    text = "".join((folder / name).read_text("utf-8")
                   for name in ["shell_world.js", "message_channel.js", "bridge_object.js",
                                "transport.js", "core.js"])
    for placeholder, value in [("@LAUNCH_KEY@", "01234567890123456789"),
                               ("tallowick-bridge://localhost/", "bench-raw://localhost/"),
                               ("window.webkit.messageHandlers.shell",
                                "window.webkit.messageHandlers.raw"),
                               ("tallowick-shell-", "bench-copy-")]:
        if placeholder not in text:
            sys.exit(f"the page scripts have no {placeholder!r}: update this benchmark")
        text = text.replace(placeholder, value)
    for name in ["ShellBridge", "ShellChannel", "ShellDispatchEvent", "ShellEvents",
                 "isTallowickShell"]:
        text = text.replace(name, "BenchCopyOf" + name)
    return text


SCHEME_PAGE = harness.html(MEASURE + RAW_CALLS + shell_page_scripts() + """
(async () => {
  await measureInTurns(['shell scheme', 'raw scheme beside', 'page scripts copy, raw scheme beside'],
                       [() => ShellBridge.call('plugin:app|version'), rawScheme,
                        () => BenchCopyOfShellBridge.call('plugin:app|version')]);
  await measureInTurns(['shell scheme, 1 MiB', 'raw scheme beside, 1 MiB'],
                       [shellBytes, rawSchemeBytes], bytesCalls, 5);
  location.href = '/channel';
})();
""")

CHANNEL_PAGE = harness.html(MEASURE + RAW_CALLS + """
(async () => {
  await ShellBridge.call('plugin:app|version');  // the one call that finds the scheme blocked
  await measureInTurns(['shell channel', 'raw message + evaluate beside',
                        "raw message at the shell's size + evaluate beside",
                        'raw message with reply beside'],
                       [() => ShellBridge.call('plugin:app|version'), rawMessage,
                        rawMessageAtShellSize, rawReply]);
  await measureInTurns(['shell channel, 1 MiB', 'raw message with reply beside, 1 MiB'],
                       [shellBytes, rawReplyBytes], bytesCalls, 5);
  report('done', true);
})();
""")


RAW_PAGE = harness.html(shell_page_scripts() + MEASURE + RAW_CALLS + """
(async () => {
  await measureInTurns(['raw scheme', 'page scripts copy, raw scheme'],
                       [rawScheme, () => BenchCopyOfShellBridge.call('plugin:app|version')]);
  await measure('raw message + evaluate', rawMessage);
  await measure('raw message with reply', rawReply);
  report('done', true);
})();
""")


def run_once(command: list[str], preload: str | None, server: harness.TradingServer,
             display: harness.Display, names: list[str]) -> dict:
    home = bench_setup.new_home()
    env = bench_setup.start_environment(home, display.env(),
                                        {"LD_PRELOAD": preload} if preload else {})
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


# (label, ours, raw): the ratios reported, where both were measured.
RATIOS = [
    ("call scheme:     shell / raw scheme beside            ", "shell scheme", "raw scheme beside"),
    ("message channel: shell / raw message with reply beside", "shell channel",
     "raw message with reply beside"),
    ("message channel: shell / raw message + evaluate beside", "shell channel",
     "raw message + evaluate beside"),
    ("1 MiB, scheme:   shell / raw scheme beside            ", "shell scheme, 1 MiB",
     "raw scheme beside, 1 MiB"),
    ("1 MiB, channel:  shell / raw message with reply beside", "shell channel, 1 MiB",
     "raw message with reply beside, 1 MiB"),
    ("message channel: shell / raw message at its size + evaluate beside", "shell channel",
     "raw message at the shell's size + evaluate beside"),
    ("message size:    raw message at the shell's size / raw message beside",
     "raw message at the shell's size + evaluate beside", "raw message + evaluate beside"),
    ("page side:       page scripts copy / raw scheme beside", "page scripts copy, raw scheme beside",
     "raw scheme beside"),
    ("bare program:    shell scheme / raw scheme            ", "shell scheme", "raw scheme"),
    ("bare program:    shell channel / raw message + evaluate", "shell channel",
     "raw message + evaluate"),
    ("bare program:    page scripts copy / raw scheme       ", "page scripts copy, raw scheme",
     "raw scheme"),
]


def main() -> None:
    tallowick = harness.SETTINGS["builds"]["app"]
    bridge_dir = ARGUMENTS.build_dir.resolve() / "bench" / "bridge"
    bare = str(bridge_dir / "bare_channels")
    preload = str(bridge_dir / "libraw_channels_beside.so")
    needed = [(tallowick, "ctest --test-dir BUILD -R e2e.prepare"),
              (preload, "cmake --build BUILD --target raw_channels_beside")]
    if ARGUMENTS.bare_program:
        needed.append((bare, "cmake --build BUILD --target bare_channels"))
    for path, how in needed:
        if not os.path.exists(path):
            sys.exit(f"{path} is missing: {how}")
    origin = harness.SETTINGS["origin"]
    programs = {
        "tallowick": ([tallowick], preload,
                      ["shell scheme", "raw scheme beside",
                       "page scripts copy, raw scheme beside", "shell channel",
                       "raw message + evaluate beside",
                       "raw message at the shell's size + evaluate beside",
                       "shell scheme, 1 MiB", "raw scheme beside, 1 MiB",
                       "raw message with reply beside", "shell channel, 1 MiB",
                       "raw message with reply beside, 1 MiB"]),
    }
    if ARGUMENTS.bare_program:
        programs["bare"] = ([bare, origin + "/raw", harness.SETTINGS["certificate"]], None,
                            ["raw scheme", "page scripts copy, raw scheme", "raw message + evaluate",
                             "raw message with reply"])
    channel_page = harness.Page(CHANNEL_PAGE,
                                headers=[("Content-Security-Policy", "connect-src 'self'")])
    server = harness.TradingServer({"/": SCHEME_PAGE, "/channel": channel_page, "/raw": RAW_PAGE})
    display = harness.Display()
    results: dict[str, list[float]] = {}
    try:
        for run in range(ARGUMENTS.runs):
            order = list(programs) if run % 2 == 0 else list(reversed(programs))
            for name in order:
                command, preloaded, names = programs[name]
                measured = run_once(command, preloaded, server, display, names)
                for key, value in measured.items():
                    results.setdefault(key, []).append(value)
                print(f"run {run + 1}/{ARGUMENTS.runs} {name:9}: " +
                      ", ".join(f"{k} {v:.0f} µs" for k, v in measured.items()), flush=True)
    finally:
        display.close()
        server.close()

    med = {key: statistics.median(values) for key, values in results.items()}
    print(f"\nMedians of {ARGUMENTS.runs} runs, {ARGUMENTS.calls} sequential calls each "
          "(µs per call):")
    for key, value in med.items():
        print(f"  {key:30} {value:8.0f}")
    # A ratio within a run is not moved by the machine's speed drifting between runs; the
    # median of those is the steadier figure.
    for label, ours, raw in RATIOS:
        if ours not in results or raw not in results:
            continue
        paired = statistics.median(o / r for o, r in zip(results[ours], results[raw]))
        print(f"  {label} = {med[ours] / med[raw]:.3f} (medians), "
              f"{paired:.3f} (median of the runs' own ratios)")

if __name__ == "__main__":
    main()
