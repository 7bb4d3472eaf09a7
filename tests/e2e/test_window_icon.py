"""The window as the desktop sees it: it carries the application's icon (_NET_WM_ICON)
even when the program runs from its build folder, with no icon installed, and its
WM_CLASS is the one the launcher entry names, so docks and window lists group the window
under the launcher and show that icon."""

import configparser
import subprocess
import unittest
from pathlib import Path

from harness import DEFAULT_TIMEOUT, App, html, wait_until

SOURCE = Path(__file__).resolve().parents[2]
LOADED = html("report('loaded', location.href)")


def png_argb(path: Path) -> tuple[int, int, list[int]]:
    """Width, height and pixels of a PNG as _NET_WM_ICON holds them: one 0xAARRGGBB number
    per pixel, rows top to bottom. Decoded by ImageMagick."""
    size = subprocess.run(["identify", "-format", "%w %h", str(path)], capture_output=True,
                          text=True, check=True, timeout=DEFAULT_TIMEOUT).stdout.split()
    width, height = int(size[0]), int(size[1])
    raw = subprocess.run(["convert", str(path), "-depth", "8", "rgba:-"], capture_output=True,
                         check=True, timeout=DEFAULT_TIMEOUT).stdout
    pixels = [raw[i + 3] << 24 | raw[i] << 16 | raw[i + 1] << 8 | raw[i + 2]
              for i in range(0, len(raw), 4)]
    return width, height, pixels


def window_icons(app: App) -> dict[tuple[int, int], list[int]]:
    """The pictures in the window's _NET_WM_ICON, by size. The window gets its icon
    shortly after it appears, so this waits for it."""
    def icon_property():
        out = app.display.run("xprop", "-id", app.window, "-notype", "-f", "_NET_WM_ICON",
                              "32c", "_NET_WM_ICON")
        return out if "=" in out else None
    out = wait_until(icon_property, DEFAULT_TIMEOUT, "the window's _NET_WM_ICON")
    values = [int(v) for v in out.split("=", 1)[1].split(",")]
    icons, at = {}, 0
    while at + 2 <= len(values):
        width, height = values[at], values[at + 1]
        icons[(width, height)] = values[at + 2:at + 2 + width * height]
        at += 2 + width * height
    return icons


def channel_difference(a: int, b: int) -> int:
    return max(abs((a >> shift & 0xFF) - (b >> shift & 0xFF)) for shift in (0, 8, 16, 24))


def premultiplied(argb: int) -> int:
    alpha = argb >> 24
    return alpha << 24 | sum(round((argb >> shift & 0xFF) * alpha / 255) << shift
                             for shift in (0, 8, 16))


def same_pixel(got: int, expected: int) -> bool:
    """Equal up to rounding, with colour channels either as they are or multiplied by
    alpha (GTK 4.8 writes the latter, which the window-manager convention does not ask)."""
    return min(channel_difference(got, expected),
               channel_difference(got, premultiplied(expected))) <= 1


class WindowIcon(unittest.TestCase):
    def test_window_carries_the_application_icon(self):
        with App(pages={"/": LOADED}) as app:
            app.wait_report("loaded")
            icons = window_icons(app)
            # The theme's sizes of the icon, as rendered into icons/ from the one picture.
            for rendered in ("32x32.png", "128x128.png"):
                with self.subTest(rendered):
                    width, height, expected = png_argb(SOURCE / "icons" / rendered)
                    self.assertIn((width, height), icons)
                    got = icons[(width, height)]
                    self.assertEqual(len(got), len(expected))
                    differing = sum(1 for g, e in zip(got, expected) if not same_pixel(g, e))
                    self.assertEqual(differing, 0, f"pixels unlike {rendered}")


class LauncherEntry(unittest.TestCase):
    def test_window_class_is_the_one_the_launcher_entry_names(self):
        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str
        parser.read(SOURCE / "data" / "com.tallowick.desktop.desktop", encoding="utf-8")
        startup_class = parser["Desktop Entry"]["StartupWMClass"]
        with App(pages={"/": LOADED}) as app:
            out = app.display.run("xprop", "-id", app.window, "WM_CLASS")
            # WM_CLASS(STRING) = "instance", "class"
            instance, window_class = (part.strip().strip('"')
                                      for part in out.split("=", 1)[1].split(","))
            self.assertEqual(window_class, startup_class)
            self.assertEqual(instance, "tallowick")


if __name__ == "__main__":
    unittest.main()
