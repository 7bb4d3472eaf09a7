"""Pages always see valid language tags: navigator.language, navigator.languages and the
Accept-Language header come from the user's locale as BCP 47 tags, and the C locale (or
no locale at all) gives en-US, never "C". A chart library that formats its time axis
with the page's language draws under the C locale.

WebKit shows a page only the most preferred language (navigator.languages has that one
entry); the Accept-Language header carries the whole list."""

import re
import unittest

import npm_packages
from harness import Page, Session, html

# The shapes of tag the program gives: language, optional script, optional region.
VALID_TAG = re.compile(r"[a-z]{2,3}(-[A-Z][a-z]{3})?(-([A-Z]{2}|[0-9]{3}))?")

# Reports the page's languages and whether the page's own Intl accepts them.
LANGUAGES_PAGE = html("""
    const result = {language: navigator.language, languages: Array.from(navigator.languages),
                    errors: []};
    try {
      result.date = new Intl.DateTimeFormat(navigator.language, {timeZone: 'UTC'})
          .format(new Date(Date.UTC(2024, 0, 2)));
    } catch (error) {
      result.errors.push('DateTimeFormat: ' + error);
    }
    try {
      result.canonical = Intl.getCanonicalLocales(navigator.languages);
    } catch (error) {
      result.errors.push('getCanonicalLocales: ' + error);
    }
    report('languages', result);
""")

# Every locale variable GLib reads; a row sets the ones it names and removes the rest.
LOCALE_VARIABLES = ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")


def locale_env(**values: str) -> dict[str, str | None]:
    return {name: values.get(name) for name in LOCALE_VARIABLES}


def accept_language_ranges(header: str) -> list[tuple[str, float]]:
    """The language ranges of an Accept-Language header, with their weights."""
    ranges = []
    for part in header.split(","):
        tag, _, parameters = part.strip().partition(";")
        weight = 1.0
        if parameters.strip().startswith("q="):
            weight = float(parameters.strip()[2:])
        ranges.append((tag.strip(), weight))
    return ranges


class PagesSeeValidLanguages(unittest.TestCase):
    # (row, locale variables, the preferred languages, 2 January 2024 in the first one)
    ROWS = [
        ("C.UTF-8, the harness's default", locale_env(LANG="C.UTF-8"), ["en-US"], "1/2/2024"),
        ("no locale variable at all", locale_env(), ["en-US"], "1/2/2024"),
        ("POSIX", locale_env(LANG="POSIX"), ["en-US"], "1/2/2024"),
        ("LC_ALL=C over a language", locale_env(LANG="de_DE.UTF-8", LC_ALL="C"), ["en-US"],
         "1/2/2024"),
        ("a path instead of a locale", locale_env(LANG="../x"), ["en-US"], "1/2/2024"),
        # Locales that are not generated on the machine: GLib's language names come from
        # the variables alone.
        ("de_DE.UTF-8", locale_env(LANG="de_DE.UTF-8"), ["de-DE", "de"], "2.1.2024"),
        ("sr_RS@latin", locale_env(LANG="sr_RS.UTF-8@latin"),
         ["sr-Latn-RS", "sr-Latn", "sr-RS", "sr"], "2. 1. 2024."),
        ("ca_ES@valencia", locale_env(LANG="ca_ES.UTF-8@valencia"), ["ca-ES", "ca"],
         "2/1/2024"),
        ("LANGUAGE list", locale_env(LANG="de_DE.UTF-8", LANGUAGE="fr_FR:de"),
         ["fr-FR", "fr", "de"], "02/01/2024"),
    ]

    def test_languages_follow_the_locale_as_valid_tags(self):
        with Session(pages={"/": LANGUAGES_PAGE}) as session:
            for row, env, expected, date in self.ROWS:
                with self.subTest(row), session.launch(env=env) as app:
                    seen = app.wait_report("languages")
                    request = session.server.requests_for("/")[-1]
                    app.key("ctrl+q")
                    self.assertEqual(app.wait_exit(), 0, app.stderr)

                    self.assertEqual(seen["errors"], [])
                    self.assertEqual(seen["language"], expected[0])
                    self.assertEqual(seen["languages"], expected[:1])
                    self.assertRegex(seen["language"], VALID_TAG)
                    # Already in canonical form: the page's Intl changes nothing.
                    self.assertEqual(seen["canonical"], expected[:1])
                    # The page's formatting really follows the language.
                    self.assertEqual(seen["date"], date)

                    # The request carries all of them, most preferred first.
                    header = request.headers.get("Accept-Language", "")
                    ranges = accept_language_ranges(header)
                    self.assertEqual([tag for tag, _ in ranges], expected, header)
                    weights = [weight for _, weight in ranges]
                    self.assertEqual(weights, sorted(weights, reverse=True), header)
                    self.assertEqual(weights[0], 1.0, header)


# A candlestick chart drawn by lightweight-charts from its standalone production build.
# The library formats its time axis with navigator.language. Every frame, the page reads
# the chart's canvases back and, once the candles and the axis labels are drawn (or after
# 10 seconds), reports for each canvas its place, size and counts of pixels: drawn (not
# background), rising-candle colour and falling-candle colour; and every error thrown.
CHART_HEAD = """
<script>
  window.pageErrors = [];
  addEventListener('error', (event) => pageErrors.push(String(event.message)));
  addEventListener('unhandledrejection', (event) => pageErrors.push(String(event.reason)));
</script>
<style>body { margin: 0; } #chart { width: 600px; height: 400px; }</style>
<script src="/lightweight-charts.js"></script>
"""

CHART_SCRIPT = """
const chart = LightweightCharts.createChart(document.getElementById('chart'), {
  width: 600, height: 400,
  layout: {background: {type: 'solid', color: '#ffffff'}, textColor: '#000000'},
});
const series = chart.addSeries(LightweightCharts.CandlestickSeries, {
  upColor: '#00ff00', downColor: '#ff0000', borderVisible: false,
  wickUpColor: '#00ff00', wickDownColor: '#ff0000',
});
const bars = [];
for (let day = 0; day < 60; ++day) {
  const open = 100 + 10 * Math.sin(day / 5);
  const close = open + (day % 2 === 0 ? 4 : -4);
  bars.push({time: Date.UTC(2024, 0, 1 + day) / 1000, open, close,
             high: Math.max(open, close) + 2, low: Math.min(open, close) - 2});
}
series.setData(bars);
chart.timeScale().fitContent();

function measure() {
  return Array.from(document.querySelectorAll('#chart canvas'), (canvas) => {
    const box = canvas.getBoundingClientRect();
    const counts = {drawn: 0, up: 0, down: 0};
    if (canvas.width > 0 && canvas.height > 0) {
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      for (let i = 0; i < data.length; i += 4) {
        const [r, g, b, a] = [data[i], data[i + 1], data[i + 2], data[i + 3]];
        if (a === 0 || (r === 255 && g === 255 && b === 255)) continue;
        ++counts.drawn;
        if (r === 0 && g === 255 && b === 0) ++counts.up;
        if (r === 255 && g === 0 && b === 0) ++counts.down;
      }
    }
    return {left: box.left, top: box.top, cssWidth: box.width, cssHeight: box.height,
            width: canvas.width, height: canvas.height, ...counts};
  });
}

const started = performance.now();
function check() {
  const canvases = measure();
  const candles = canvases.some((c) => c.up > 0 && c.down > 0);
  const labelsBelow = canvases.some((c) => c.top >= 300 && c.drawn > 0);
  if ((candles && labelsBelow) || performance.now() - started > 10000 || pageErrors.length) {
    report('chart', {language: navigator.language, devicePixelRatio, canvases,
                     errors: pageErrors});
  } else {
    requestAnimationFrame(check);
  }
}
requestAnimationFrame(check);
"""


class ChartLibraryDraws(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.library = npm_packages.file(
            "lightweight-charts", 5, "dist/lightweight-charts.standalone.production.js")

    def test_candlestick_chart_draws_under_the_c_locale(self):
        pages = {
            "/": html(CHART_SCRIPT, body="<div id='chart'></div>", head=CHART_HEAD),
            "/lightweight-charts.js": Page(self.library.read_bytes(),
                                           "text/javascript; charset=utf-8"),
        }
        with Session(pages=pages) as session:
            with session.launch(env=locale_env(LANG="C.UTF-8")) as app:
                chart = app.wait_report("chart")
                app.key("ctrl+q")
                self.assertEqual(app.wait_exit(), 0, app.stderr)

        self.assertEqual(chart["errors"], [])
        self.assertEqual(chart["language"], "en-US")
        canvases = chart["canvases"]
        ratio = chart["devicePixelRatio"]
        # Each canvas's bitmap has the size it is shown at.
        for canvas in canvases:
            self.assertEqual(canvas["width"], round(canvas["cssWidth"] * ratio), canvas)
            self.assertEqual(canvas["height"], round(canvas["cssHeight"] * ratio), canvas)

        # The plot area: the largest canvas, filling the chart but for the price axis on
        # its right and the time axis below it.
        pane = max(canvases, key=lambda c: c["cssWidth"] * c["cssHeight"])
        self.assertGreater(pane["cssWidth"], 400, canvases)
        self.assertGreater(pane["cssHeight"], 300, canvases)
        # Rising and falling candles, 60 of them, each several pixels wide.
        self.assertGreater(pane["up"], 500, pane)
        self.assertGreater(pane["down"], 500, pane)

        # The axes' labels are drawn: the time axis (formatted with the page's language)
        # below the plot area, the price axis to its right.
        below = [c for c in canvases if c["top"] >= pane["top"] + pane["cssHeight"]]
        right = [c for c in canvases if c["left"] >= pane["left"] + pane["cssWidth"]
                 and c["top"] < pane["top"] + pane["cssHeight"]]
        self.assertTrue(below and right, canvases)
        self.assertGreater(sum(c["drawn"] for c in below), 100, below)
        self.assertGreater(sum(c["drawn"] for c in right), 100, right)
        # Together they cover the chart's 600 x 400 pixels.
        self.assertEqual(pane["cssWidth"] + max(c["cssWidth"] for c in right), 600, canvases)
        self.assertEqual(pane["cssHeight"] + max(c["cssHeight"] for c in below), 400, canvases)


if __name__ == "__main__":
    unittest.main()
