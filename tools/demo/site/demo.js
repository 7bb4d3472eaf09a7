// The demo page: asks the shell who it is, follows the window's events and tells the demo
// server what it saw (so the demo script knows when the page is ready for a screenshot).

function report(name, value) {
  return fetch("/report/" + encodeURIComponent(name), {
    method: "POST", keepalive: true,
    headers: {"Content-Type": "application/json"},
    body: JSON.stringify(value === undefined ? null : value),
  }).catch(() => {});
}

function show(id, text) {
  document.getElementById(id).textContent = text;
}

function showSize(size) {
  show("window-size", `${size.width} × ${size.height} physical pixels`);
}

function logEvent(name, payload) {
  if (name === "window-resized") showSize(payload);
  const item = document.createElement("li");
  const time = new Date().toLocaleTimeString();
  item.textContent = `${time}  ${name}  ${payload === null ? "" : JSON.stringify(payload)}`;
  const list = document.getElementById("events");
  list.prepend(item);
  report("event", {name, payload});
  // Two frames later the entry is on screen.
  requestAnimationFrame(() => requestAnimationFrame(() => report("painted", name)));
}

async function askTheShell() {
  const call = (command, payload) => window.ShellBridge.call(command, payload);
  const [name, version, identifier, size, theme] = await Promise.all([
    call("plugin:app|name"), call("plugin:app|version"), call("plugin:app|identifier"),
    call("plugin:window|inner_size"), call("plugin:window|theme"),
  ]);
  show("app-name", name);
  show("app-version", version);
  show("app-identifier", identifier);
  showSize(size);
  show("window-theme", theme);
  return {name, version, identifier, size, theme};
}

async function followWindowEvents() {
  const events = ["window-resized", "window-focused", "window-blurred", "window-theme-changed",
                  "window-scale-factor-changed", "drag-entered", "drag-dropped", "drag-left"];
  for (const event of events) {
    const handler = window.ShellBridge.registerCallback(({payload}) => logEvent(event, payload));
    await window.ShellBridge.call("plugin:event|listen", {event, handler});
  }
}

async function start() {
  if (window.isTallowickShell !== true) {
    show("in-shell", "no: open this page in Tallowick Desktop");
    report("ready", {inShell: false});
    return;
  }
  show("in-shell", "yes");
  try {
    await followWindowEvents();
    const facts = await askTheShell();
    report("ready", {inShell: true, ...facts});
  } catch (error) {
    show("in-shell", "yes, but a call failed: " + error);
    report("failed", String(error));
  }
}

start();
