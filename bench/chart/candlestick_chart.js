// A streaming candlestick chart on a canvas that fills the window: 50 price ticks a second,
// the whole chart drawn on every animation frame (price axis, time axis, grid, candles,
// the last price's line), as a trading page's chart does. Prices and times are formatted
// with Intl in the page's language. Reports 'ready' after the first frame, then once a
// second {frames, updates, error}.
const canvas = document.getElementById('chart');
const g = canvas.getContext('2d');
const resize = () => {
  canvas.width = innerWidth * devicePixelRatio;
  canvas.height = innerHeight * devicePixelRatio;
};
resize();
addEventListener('resize', resize);

const priceFormat = new Intl.NumberFormat(navigator.language,
                                          {minimumFractionDigits: 2, maximumFractionDigits: 2});
const timeFormat = new Intl.DateTimeFormat(navigator.language,
                                           {hour: '2-digit', minute: '2-digit', second: '2-digit'});

const CANDLES = 120, TICKS_PER_CANDLE = 25;
let seed = 12345;
const random = () => (seed = (seed * 16807) % 2147483647) / 2147483647;
const candles = [];
let price = 1900, time = Date.now() - CANDLES * 500;
for (let i = 0; i < CANDLES; i++) {
  const open = price;
  for (let t = 0; t < TICKS_PER_CANDLE; t++) price += (random() - 0.5) * 0.8;
  candles.push({time: time += 500, open, close: price, high: Math.max(open, price) + random(),
                low: Math.min(open, price) - random()});
}

let updates = 0, ticks = 0;
setInterval(() => {  // 50 updates a second
  price += (random() - 0.5) * 0.8;
  const last = candles[candles.length - 1];
  if (++ticks % TICKS_PER_CANDLE === 0) {
    candles.shift();
    candles.push({time: Date.now(), open: last.close, close: price, high: price, low: price});
  } else {
    last.close = price;
    last.high = Math.max(last.high, price);
    last.low = Math.min(last.low, price);
  }
  updates++;
}, 20);

function draw() {
  const width = canvas.width, height = canvas.height, axis = 90 * devicePixelRatio;
  const plotWidth = width - axis, plotHeight = height - 30 * devicePixelRatio;
  const high = Math.max(...candles.map(c => c.high)), low = Math.min(...candles.map(c => c.low));
  const y = value => plotHeight - (value - low) / (high - low || 1) * (plotHeight - 20) - 10;
  g.fillStyle = '#131722';
  g.fillRect(0, 0, width, height);
  g.font = `${12 * devicePixelRatio}px sans-serif`;
  g.lineWidth = 1;
  for (let i = 0; i <= 8; i++) {  // price grid and axis
    const value = low + (high - low) * i / 8, at = Math.round(y(value)) + 0.5;
    g.strokeStyle = '#2a2e39';
    g.beginPath(); g.moveTo(0, at); g.lineTo(plotWidth, at); g.stroke();
    g.fillStyle = '#b2b5be';
    g.fillText(priceFormat.format(value), plotWidth + 8, at + 4);
  }
  const step = plotWidth / CANDLES, body = Math.max(1, step * 0.7);
  candles.forEach((candle, i) => {
    const x = i * step + step / 2, up = candle.close >= candle.open;
    g.strokeStyle = g.fillStyle = up ? '#26a69a' : '#ef5350';
    g.beginPath(); g.moveTo(x, y(candle.high)); g.lineTo(x, y(candle.low)); g.stroke();
    const top = y(Math.max(candle.open, candle.close));
    g.fillRect(x - body / 2, top, body, Math.max(1, y(Math.min(candle.open, candle.close)) - top));
    if (i % 20 === 0) {
      g.fillStyle = '#b2b5be';
      g.fillText(timeFormat.format(candle.time), x, height - 10 * devicePixelRatio);
    }
  });
  const last = y(price);  // the last price's line and label
  g.strokeStyle = '#2962ff';
  g.setLineDash([4, 4]);
  g.beginPath(); g.moveTo(0, last); g.lineTo(plotWidth, last); g.stroke();
  g.setLineDash([]);
  g.fillStyle = '#2962ff';
  g.fillRect(plotWidth, last - 10, axis, 20);
  g.fillStyle = '#ffffff';
  g.fillText(priceFormat.format(price), plotWidth + 8, last + 4);
}

let frames = 0, error = null;
function frame() {
  try {
    draw();
    if (frames++ === 0) report('ready');
  } catch (e) {
    error = String(e);
  }
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
setInterval(() => {
  report('second', {frames, updates, error});
  frames = 0;
  updates = 0;
}, 1000);
