"""Lists the test classes of end-to-end test files, one "<module> <class>" per line, for
tests/e2e/CMakeLists.txt to make one CTest test of each.

    list_tests.py <settings.json> test_menu.py test_engine.py ...

It loads the files as unittest does (nothing runs). A file that cannot be loaded is listed
as "<module> *", one test for the whole file, so that its error shows when it runs.
"""

from __future__ import annotations

import os
import sys
import unittest
from pathlib import Path


def classes(suite: unittest.TestSuite) -> list[str]:
    found: list[str] = []
    for test in suite:
        if isinstance(test, unittest.TestSuite):
            found.extend(name for name in classes(test) if name not in found)
        elif type(test).__name__ not in found:
            found.append(type(test).__name__)
    return found


def main() -> int:
    sys.path.insert(0, str(Path(__file__).parent))
    # The harness and some fixtures read the settings when imported.
    os.environ["TALLOWICK_E2E_SETTINGS"] = sys.argv[1]
    for file in sorted(sys.argv[2:]):
        module = Path(file).stem
        try:
            suite = unittest.defaultTestLoader.loadTestsFromName(module)
            names = [n for n in classes(suite) if n != "_FailedTest"]
        except Exception:  # noqa: BLE001 - any error shows when the file runs
            names = []
        if not names or unittest.defaultTestLoader.errors:
            names = ["*"]
            unittest.defaultTestLoader.errors.clear()
        for name in names:
            print(module, name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
