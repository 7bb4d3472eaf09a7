#!/usr/bin/env python3
"""Bridge payload benchmark: a 1 MiB picture travels page -> shell -> page, once as raw
bytes and once as a JSON array of numbers. Each round trip is `plugin:image|from_bytes`
with a 512 x 512 BMP (1 MiB of pixels) followed by `plugin:image|rgba`, whose answer (the
same 1 MiB of pixels) is always raw. The report gives MiB/s of payload moved (up and down),
medians over runs of the real program.

    ctest --test-dir build -R e2e.prepare          # the test build and certificate
    python3 bench/bridge/payload_bench.py --build-dir build --runs 5 --round-trips 20
"""

import statistics
import sys
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE_DIR / "bench"))

import bench_setup  # noqa: E402


def parse_arguments():
    parser = bench_setup.argument_parser(__doc__, runs=5, runs_help="runs of the program")
    parser.add_argument("--round-trips", type=int, default=20, help="timed round trips per way")
    return parser.parse_args()


ARGUMENTS = parse_arguments()
harness = bench_setup.harness_for(ARGUMENTS.build_dir)

MIB = 1 << 20

PAGE = harness.html(f"""
// A 32-bit BMP, rows bottom to top: a 54-byte header, then width x height x 4 bytes.
function bmp(width, height) {{
  const size = 54 + width * height * 4;
  const bytes = new Uint8Array(size);
  const view = new DataView(bytes.buffer);
  bytes[0] = 0x42; bytes[1] = 0x4D;
  view.setUint32(2, size, true); view.setUint32(10, 54, true); view.setUint32(14, 40, true);
  view.setInt32(18, width, true); view.setInt32(22, height, true);
  view.setUint16(26, 1, true); view.setUint16(28, 32, true); view.setUint32(34, size - 54, true);
  for (let i = 54; i < size; ++i) bytes[i] = (i * 7) & 255;
  return bytes;
}}
const picture = bmp(512, 512);

async function roundTrip(payload) {{
  const rid = await ShellBridge.call('plugin:image|from_bytes', payload);
  const rgba = await ShellBridge.call('plugin:image|rgba', {{rid}});
  if (rgba.byteLength !== {MIB}) throw new Error('rgba gave ' + rgba.byteLength + ' bytes');
  await ShellBridge.call('plugin:resources|close', {{rid}});
}}

// MiB of payload moved per second: each round trip carries 1 MiB up and 1 MiB down.
async function measure(name, payload) {{
  await roundTrip(payload());
  const start = performance.now();
  for (let i = 0; i < {ARGUMENTS.round_trips}; ++i) await roundTrip(payload());
  const seconds = (performance.now() - start) / 1000;
  await report(name, 2 * {ARGUMENTS.round_trips} / seconds);
}}

(async () => {{
  try {{
    await measure('raw bytes', () => picture);
    await measure('JSON array', () => ({{bytes: Array.from(picture)}}));
    report('done', true);
  }} catch (error) {{
    report('failed', String(error));
  }}
}})();
""")


def main() -> None:
    names = ["raw bytes", "JSON array"]
    results: dict[str, list[float]] = {name: [] for name in names}
    for run in range(ARGUMENTS.runs):
        with harness.App(pages={"/": PAGE}) as app:
            measured = {name: app.wait_report(name, timeout=600) for name in names}
            app.wait_report("done", timeout=60)
        for name, value in measured.items():
            results[name].append(value)
        print(f"run {run + 1}/{ARGUMENTS.runs}: " +
              ", ".join(f"{name} {value:.1f} MiB/s" for name, value in measured.items()),
              flush=True)
    print(f"\nMedians of {ARGUMENTS.runs} runs, {ARGUMENTS.round_trips} round trips of a 1 MiB "
          "picture each way (MiB/s of payload, up and down):")
    medians = {name: statistics.median(values) for name, values in results.items()}
    for name, value in medians.items():
        print(f"  {name:12} {value:8.1f}")
    print(f"  raw / JSON   {medians['raw bytes'] / medians['JSON array']:8.1f} x")


if __name__ == "__main__":
    main()
