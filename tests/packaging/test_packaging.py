"""The program as the desktop sees it once installed: the launcher entry and the AppStream
description are valid and agree with the program, `cmake --install` puts each file where
the desktop looks for it, and the Debian package holds the same files and depends on the
libraries the program links.

Run through ctest (-L packaging), which says where the source and build folders are.
"""

import configparser
import os
import struct
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
from pathlib import Path

SOURCE = Path(os.environ["TALLOWICK_SOURCE_DIR"])
BUILD = Path(os.environ["TALLOWICK_BUILD_DIR"])
VERSION = os.environ["TALLOWICK_PROJECT_VERSION"]
CMAKE = os.environ["TALLOWICK_CMAKE"]
CPACK = os.environ["TALLOWICK_CPACK"]

IDENTIFIER = "com.tallowick.desktop"
DATA = SOURCE / "data"
ICONS = SOURCE / "icons"
# The icon theme's sizes, with the rendered icon each one installs.
THEME_ICONS = {32: "32x32.png", 128: "128x128.png", 256: "128x128@2x.png"}
DESKTOP_FILE = DATA / f"{IDENTIFIER}.desktop"
METAINFO_FILE = DATA / f"{IDENTIFIER}.metainfo.xml"
COPYRIGHT_FILE = DATA / "copyright"

# Every file an install puts under its prefix, and where it comes from.
INSTALLED = {
    "bin/tallowick": None,
    f"share/applications/{IDENTIFIER}.desktop": DESKTOP_FILE,
    f"share/metainfo/{IDENTIFIER}.metainfo.xml": METAINFO_FILE,
    **{f"share/icons/hicolor/{size}x{size}/apps/{IDENTIFIER}.png": ICONS / rendered
       for size, rendered in THEME_ICONS.items()},
    f"share/icons/hicolor/scalable/apps/{IDENTIFIER}.svg": ICONS / "icon.svg",
    "share/tallowick/shell-bridge.d.ts": DATA / "shell-bridge.d.ts",
    # Where Debian's policy puts a package's copyright notice: named by the package.
    "share/doc/tallowick/copyright": COPYRIGHT_FILE,
}


def run(*command: str, cwd: Path | None = None) -> subprocess.CompletedProcess:
    return subprocess.run(list(command), cwd=cwd, capture_output=True, text=True, timeout=300)


def desktop_entry(path: Path) -> configparser.SectionProxy:
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str  # keys are case-sensitive
    parser.read(path, encoding="utf-8")
    return parser["Desktop Entry"]


def png_size(path: Path) -> tuple[int, int]:
    """Width and height from the PNG's header chunk."""
    data = path.read_bytes()[:24]
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise AssertionError(f"{path} is not a PNG file")
    return struct.unpack(">II", data[16:24])


def copyright_paragraphs(text: str) -> list[dict[str, str]]:
    """The paragraphs of a machine-readable copyright file (Debian's copyright-format 1.0):
    fields, each with its continuation lines (those starting with a space) joined to it."""
    paragraphs = []
    for block in text.strip("\n").split("\n\n"):
        fields: dict[str, str] = {}
        name = None
        for line in block.splitlines():
            if line.startswith((" ", "\t")):
                if name is None:
                    raise AssertionError(f"a continuation line before any field: {line!r}")
                fields[name] += "\n" + line[1:]
            else:
                name, colon, value = line.partition(":")
                if not colon or name in fields:
                    raise AssertionError(f"not a new field: {line!r}")
                fields[name] = value.strip()
        paragraphs.append(fields)
    return paragraphs


def files_under(root: Path) -> set[str]:
    return {str(path.relative_to(root)) for path in root.rglob("*") if not path.is_dir()}


class DesktopFiles(unittest.TestCase):
    def test_validators_accept_them(self):
        for name, command in [
            ("desktop-file-validate", ["desktop-file-validate", str(DESKTOP_FILE)]),
            # --no-net: the URLs are not fetched (tests reach no network).
            ("appstreamcli", ["appstreamcli", "validate", "--no-net", "--pedantic",
                              str(METAINFO_FILE)]),
        ]:
            with self.subTest(name):
                result = run(*command)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                # desktop-file-validate passes files it only warns about.
                self.assertNotIn("warning", (result.stdout + result.stderr).lower())

    def test_launcher_entry_names_the_program_and_its_icon(self):
        entry = desktop_entry(DESKTOP_FILE)
        for key, expected in [("Type", "Application"), ("Name", "Tallowick"),
                              ("Icon", IDENTIFIER), ("Exec", "tallowick"),
                              ("TryExec", "tallowick"), ("StartupNotify", "true"),
                              ("Terminal", "false")]:
            with self.subTest(key):
                self.assertEqual(entry.get(key), expected)
        # The program reads no command line, so the entry passes it no field codes.
        self.assertNotIn("%", entry["Exec"])

    def test_appstream_description_points_at_the_launcher_and_this_version(self):
        component = ElementTree.parse(METAINFO_FILE).getroot()
        self.assertEqual(component.get("type"), "desktop-application")
        self.assertEqual(component.findtext("id"), IDENTIFIER)
        self.assertEqual(component.findtext("name"), "Tallowick")
        launchable = component.find("launchable")
        self.assertEqual((launchable.get("type"), launchable.text), ("desktop-id", DESKTOP_FILE.name))
        self.assertEqual(component.findtext("provides/binary"), "tallowick")
        # The newest release is the version being built.
        releases = component.findall("releases/release")
        self.assertTrue(releases)
        self.assertEqual(releases[0].get("version"), VERSION)
        self.assertRegex(releases[0].get("date") or "", r"^\d{4}-\d{2}-\d{2}$")

    def test_copyright_file_is_machine_readable_and_every_licence_has_its_text(self):
        header, *paragraphs = copyright_paragraphs(COPYRIGHT_FILE.read_text("utf-8"))
        self.assertEqual(header.get("Format"),
                         "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
        self.assertEqual(header.get("Upstream-Name"), "Tallowick Desktop")
        files = [p for p in paragraphs if "Files" in p]
        # The first Files paragraph covers everything; later ones name their exceptions.
        self.assertEqual(files[0]["Files"], "*")
        texts = {p["License"].split("\n", 1)[0]: p["License"] for p in paragraphs
                 if "Files" not in p}
        for paragraph in files:
            with self.subTest(paragraph["Files"]):
                self.assertTrue(paragraph.get("Copyright"), paragraph)
                name, _, text = paragraph["License"].partition("\n")
                # A licence is either spelt out here or in a stand-alone paragraph.
                self.assertTrue(text.strip() or len(texts.get(name, "").split("\n")) > 1,
                                f"no text for the licence {name!r}")
        # The JSON library is compiled into the program: its licence travels with it.
        self.assertIn("Expat", texts)

    def test_theme_icons_are_rendered_at_the_sizes_they_are_installed_as(self):
        # Installed as the theme's <size>x<size> icons: a picture of another size would
        # be scaled by the desktop, or passed over.
        for size, rendered in THEME_ICONS.items():
            with self.subTest(rendered):
                self.assertEqual(png_size(ICONS / rendered), (size, size))


class Install(unittest.TestCase):
    def test_install_puts_each_file_where_the_desktop_looks(self):
        with tempfile.TemporaryDirectory(prefix="tallowick-install-") as prefix:
            result = run(CMAKE, "--install", str(BUILD), "--prefix", prefix)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            root = Path(prefix)
            self.assertEqual(files_under(root), set(INSTALLED))
            for relative, source in INSTALLED.items():
                with self.subTest(relative):
                    if source is None:
                        self.assertTrue(os.access(root / relative, os.X_OK))
                    else:
                        self.assertEqual((root / relative).read_bytes(), source.read_bytes())
            # The installed launcher entry finds the installed program by name.
            self.assertEqual(desktop_entry(root / f"share/applications/{IDENTIFIER}.desktop")
                             ["TryExec"], Path(next(iter(INSTALLED))).name)


class DebianPackage(unittest.TestCase):
    def test_package_holds_the_installed_files_and_their_library_dependencies(self):
        with tempfile.TemporaryDirectory(prefix="tallowick-deb-") as work:
            result = run(CPACK, "-G", "DEB", "--config", str(BUILD / "CPackConfig.cmake"),
                         "-B", work)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            packages = list(Path(work).glob("*.deb"))
            self.assertEqual(len(packages), 1, result.stdout)
            package = str(packages[0])

            contents = run("dpkg-deb", "--contents", package)
            self.assertEqual(contents.returncode, 0, contents.stderr)
            files = {line.split()[-1].removeprefix("./") for line in contents.stdout.splitlines()
                     if not line.startswith("d")}
            self.assertEqual(files, {f"usr/{relative}" for relative in INSTALLED})
            mode = next(line.split()[0] for line in contents.stdout.splitlines()
                        if line.endswith("./usr/bin/tallowick"))
            self.assertEqual(mode, "-rwxr-xr-x")

            fields = {}
            for field in ("Package", "Version", "Architecture", "Depends"):
                fields[field] = run("dpkg-deb", "--field", package, field).stdout.strip()
            self.assertEqual(fields["Package"], "tallowick")
            self.assertEqual(fields["Version"], VERSION)
            architecture = run("dpkg", "--print-architecture").stdout.strip()
            self.assertEqual(fields["Architecture"], architecture)
            # Found by dpkg-shlibdeps from the libraries the program links.
            depends = {part.strip().split()[0] for part in fields["Depends"].split(",")}
            for library_package in ("libc6", "libgtk-4-1", "libwebkitgtk-6.0-4"):
                with self.subTest(library_package):
                    self.assertIn(library_package, depends)
            # ICU's package name carries its major version.
            self.assertTrue(any(name.startswith("libicu") for name in depends), depends)


if __name__ == "__main__":
    unittest.main()
