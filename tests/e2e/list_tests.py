"""Lists the tests of end-to-end test files, one "<module> <name>" per line, for
tests/e2e/CMakeLists.txt to make one CTest test of each: "<class>.<method>" for each test
of a class without a fixture of its own, "<class>" for a class with one (setUpClass: its
tests share what it made, e.g. one run of the program).

    list_tests.py <settings.json> test_menu.py test_engine.py ...

It loads the files as unittest does (nothing runs). A file that cannot be loaded is listed
as "<module> *", one test for the whole file, so that its error shows when it runs.
"""

from __future__ import annotations

import os
import sys
import unittest
from pathlib import Path


def names(suite: unittest.TestSuite) -> list[str]:
    found: list[str] = []
    for test in suite:
        if isinstance(test, unittest.TestSuite):
            found.extend(name for name in names(test) if name not in found)
            continue
        cls = type(test)
        if cls.__name__ == "_FailedTest":
            continue
        shared = (cls.setUpClass.__func__ is not unittest.TestCase.setUpClass.__func__
                  or cls.tearDownClass.__func__ is not unittest.TestCase.tearDownClass.__func__)
        name = cls.__name__ if shared else f"{cls.__name__}.{test._testMethodName}"
        if name not in found:
            found.append(name)
    return found


def main() -> int:
    sys.path.insert(0, str(Path(__file__).parent))
    # The harness and some fixtures read the settings when imported.
    os.environ["TALLOWICK_E2E_SETTINGS"] = sys.argv[1]
    for file in sorted(sys.argv[2:]):
        module = Path(file).stem
        try:
            suite = unittest.defaultTestLoader.loadTestsFromName(module)
            listed = names(suite)
        except Exception:  # noqa: BLE001 - any error shows when the file runs
            listed = []
        if not listed or unittest.defaultTestLoader.errors:
            listed = ["*"]
            unittest.defaultTestLoader.errors.clear()
        for name in listed:
            print(module, name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
