"""A stand-in trading front end of the usual shape, for the start-up benchmark: an HTML
document that announces its API host with rel="preconnect", a stylesheet and a ~300 KB
deferred script bundle (both cached for a year, as hashed bundle names are), and one API
fetch to the second origin whose answer the page draws. The page reports its own clock's
marks once the answer is on screen and the load event has passed."""

import hashlib
import json

BUNDLE_PATH = "/assets/app.5c1e9a.js"
STYLES_PATH = "/assets/app.5c1e9a.css"
API_PATH = "/api/v1/markets"
IMMUTABLE = [("Cache-Control", "public, max-age=31536000, immutable")]

# Epoch milliseconds on the page's clock; timeOrigin is the navigation's start.
MARKS_SCRIPT = """
const at = ms => performance.timeOrigin + ms;
const marks = {time_origin: performance.timeOrigin};
let pending = 2;
const done = () => {
  if (--pending) return;
  const document_entry = performance.getEntriesByType('navigation')[0];
  const api_entry = performance.getEntriesByType('resource')
      .find(entry => entry.name.includes('%(api_path)s'));
  marks.document_response_start = at(document_entry.responseStart);
  marks.document_request_start = at(document_entry.requestStart);
  if (api_entry) marks.api_request_start = at(api_entry.requestStart);
  const bundle = performance.getEntriesByType('resource')
      .find(entry => entry.name.includes('%(bundle_path)s'));
  marks.bundle_transfer_size = bundle ? bundle.transferSize : null;
  report('marks', marks);
};
document.addEventListener('DOMContentLoaded', () => { marks.dcl = at(performance.now()); });
addEventListener('load', () => { marks.load = at(performance.now()); done(); });
window.apiShown = () => requestAnimationFrame(() => {
  marks.api_shown = at(performance.now());
  done();
});
"""


def _bundle(api_origin: str) -> str:
    """About 300 KB of script: a table of instruments the bundle parses and indexes, and
    the code that fetches the markets and draws them."""
    rows = ",\n".join(
        json.dumps([f"PAIR{i:05d}", hashlib.sha1(str(i).encode()).hexdigest(), i * 37 % 997,
                    {"tick": (i % 13) / 100, "lot": i % 7 + 1, "venue": f"venue-{i % 11}"}])
        for i in range(2600))
    return f"""(() => {{
const instruments = [
{rows}
];
const byName = new Map(instruments.map(row => [row[0], row]));
function formatPrice(value, tick) {{
  return (Math.round(value / tick) * tick).toFixed(2);
}}
async function start() {{
  const response = await fetch('{api_origin}{API_PATH}');
  const markets = await response.json();
  const table = document.createElement('table');
  for (const market of markets) {{
    const row = table.insertRow();
    const known = byName.get(market.name);
    row.insertCell().textContent = market.name;
    row.insertCell().textContent = formatPrice(market.price, known ? known[3].tick : 0.01);
    row.insertCell().textContent = market.change + '%';
  }}
  document.getElementById('markets').replaceChildren(table);
  window.apiShown();
}}
start();
}})();
"""


def _styles() -> str:
    rules = "\n".join(
        f".panel-{i} {{ display: grid; grid-template-columns: repeat({i % 5 + 1}, 1fr); "
        f"padding: {i % 9}px; color: #{i * 4111 % 0xFFFFFF:06x}; }}" for i in range(400))
    return ("body { font: 14px sans-serif; margin: 0; background: #10131a; color: #e6e6e6; }\n"
            "table { border-collapse: collapse; } td { padding: 2px 8px; }\n" + rules)


def _markets() -> bytes:
    return json.dumps([{"name": f"PAIR{i:05d}", "price": 100 + i * 1.37, "change": i % 9 - 4}
                       for i in range(0, 2600, 52)]).encode()


def pages(harness, api_origin: str) -> tuple[dict, dict]:
    """The trading origin's pages and the API origin's, for two harness.TradingServer."""
    report_script = harness.REPORT_SCRIPT
    document = f"""<!DOCTYPE html><html><head><meta charset="utf-8"><title>Trading</title>
<link rel="preconnect" href="{api_origin}" crossorigin>
<link rel="stylesheet" href="{STYLES_PATH}">
<script defer src="{BUNDLE_PATH}"></script>
<script>{report_script}{MARKS_SCRIPT % {"api_path": API_PATH, "bundle_path": BUNDLE_PATH}}</script>
</head><body><header><h1>Markets</h1></header>
<main id="markets">Loading markets…</main>
<footer>{"Order book row. " * 100}</footer></body></html>""".encode()
    etag = '"' + hashlib.sha1(document).hexdigest()[:16] + '"'

    def document_page(request):
        # Revalidated on every start, as a front end's entry document is.
        headers = [("Cache-Control", "no-cache"), ("ETag", etag)]
        if request.headers.get("If-None-Match") == etag:
            return harness.Page(status=304, headers=headers)
        return harness.Page(document, headers=headers)

    trading = {
        "/": document_page,
        BUNDLE_PATH: harness.Page(_bundle(api_origin), "text/javascript", headers=IMMUTABLE),
        STYLES_PATH: harness.Page(_styles(), "text/css", headers=IMMUTABLE),
    }
    trading_origin = harness.SETTINGS["origin"]
    api = {API_PATH: harness.Page(_markets(), "application/json", headers=[
        ("Access-Control-Allow-Origin", trading_origin), ("Timing-Allow-Origin", "*")])}
    return trading, api
