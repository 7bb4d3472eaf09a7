"""The newcomers' demo (scripts/demo.sh) works with the real program: its stand-in site
and driver (tools/demo/) run against the test build, whose trading origin and trusted
certificate are the ones the demo's server is given here. Without a display the driver
saves a screenshot once the page has the shell's answers and has painted a window event,
then quits the program, which ends with status 0."""

import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from harness import SETTINGS

SOURCE = Path(__file__).resolve().parents[2]
DEMO_TIMEOUT = 180  # seconds: a bound on the whole run, never a pause


class Demo(unittest.TestCase):
    def test_the_demo_page_runs_in_the_program_and_is_photographed(self):
        with tempfile.TemporaryDirectory(prefix="tallowick-demo-") as folder:
            picture = Path(folder) / "demo.png"
            environment = {name: value for name, value in os.environ.items()
                           if name not in ("DISPLAY", "WAYLAND_DISPLAY",
                                           "DBUS_SESSION_BUS_ADDRESS")}
            run = subprocess.run(
                [sys.executable, str(SOURCE / "tools/demo/run_demo.py"),
                 "--program", SETTINGS["builds"]["app"],
                 "--tls", str(Path(SETTINGS["certificate"]).parent),
                 "--port", str(SETTINGS["port"]), "--state", str(Path(folder) / "state"),
                 "--screenshot", str(picture)],
                capture_output=True, text=True, timeout=DEMO_TIMEOUT, env=environment)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            self.assertIn("the page ran in Tallowick", run.stdout)
            self.assertIn(f"screenshot saved to {picture}", run.stdout)
            size = subprocess.run(["identify", "-format", "%w %h", str(picture)],
                                  capture_output=True, text=True, check=True).stdout.split()
            self.assertGreater(int(size[0]), 600)
            self.assertGreater(int(size[1]), 400)
            # The demo kept its website data in its own folder.
            self.assertTrue((Path(folder) / "state/data").is_dir())


if __name__ == "__main__":
    unittest.main()
