// The shell's side of the page, in the shell's own script world of the main frame. Page
// scripts run in another world and sub-frames get none of the shell's scripts, so neither
// can reach what this world holds: the launch key, the engine's message channel (registered,
// with replies, for this world only) and the built-ins used here, which page scripts cannot
// replace.
// The page's transport hands its calls here as DOM events on the document; only the main
// frame's document (and same-origin frames, which can script it anyway) can raise them. The
// answers go back on a node that only the transport and this world hold (see `link`).
(function () {
  "use strict";
  const launchKey = "@LAUNCH_KEY@";
  // The document's own origin, "null" for an opaque one (a sandboxed or data: document):
  // what the shell attributes every message from this document to.
  const envelope = launchKey + self.origin + "\n";
  const handler = window.webkit.messageHandlers.shell;
  const post = handler.postMessage.bind(handler);
  const fetchRequest = window.fetch.bind(window);
  const callScheme = "tallowick-bridge://localhost/";
  // The longest message the shell reads, as on the call scheme, and its base64 length.
  const maximumMessage = 64 * 1024 * 1024;
  const maximumEncodedBytes = maximumMessage / 3 * 4 + 4;

  // The answers go to the page's transport on a node of its own outside the document: the
  // transport hands it over once, at document start, before any of the document's own
  // scripts run, by raising "tallowick-shell-link" on it while it is briefly in the
  // document. Only the first is taken. Being outside the document, the node keeps the
  // transport's listeners through document.open(), and no other script can reach it. The
  // engine may run this world's script before the page world's or after it:
  // "tallowick-shell-ready" tells a transport that came first that it can hand the node over.
  // After document.open() the engine runs the scripts of both worlds again, but the page's
  // calls still go through the first transport: the node is kept on this world's own global
  // object (which the page's world does not see), where this script finds it again.
  const linkKey = Symbol.for("tallowick-shell-link");
  let link = window[linkKey] || null;
  function linked(event) {
    if (link !== null) return;
    link = event.target;
    Object.defineProperty(window, linkKey, { value: link });
    event.preventDefault();
    event.stopImmediatePropagation();
  }
  document.addEventListener("tallowick-shell-link", linked, true);
  document.dispatchEvent(new Event("tallowick-shell-ready"));

  // A text for the message channel, from the transport or from ShellChannel: the key and
  // the origin go in front of it, where the shell checks them before it reads the message
  // itself. Each event taken is marked (preventDefault), so that the page's world knows it
  // arrived.
  function takeMessage(event) {
    event.preventDefault();
    const detail = event.detail;
    if (typeof detail !== "string") return;
    if (detail.length > maximumMessage) {
      console.error("The shell's message channel takes messages of at most 64 MiB.");
      return;
    }
    post(envelope + detail).then(replied, noAnswer);
  }
  document.addEventListener("tallowick-shell-message", takeMessage);
  document.addEventListener("tallowick-shell-bytes", takeBytes);

  // A call whose payload is raw bytes: "<text>\n<the bytes in base64>" (the text, all JSON,
  // holds no line break), posted as [text, base64]. The engine hands the shell texts whole,
  // but not typed arrays; base64 is the engine's own quick way from bytes to a text.
  function takeBytes(event) {
    event.preventDefault();
    const detail = event.detail;
    if (typeof detail !== "string") return;
    const line = detail.lastIndexOf("\n");
    if (line < 0 || detail.length - line - 1 > maximumEncodedBytes || line > maximumMessage) {
      console.error("The shell's message channel takes messages of at most 64 MiB.");
      return;
    }
    post([envelope + detail.slice(0, line), detail.slice(line + 1)]).then(replied, noAnswer);
  }

  // or [callback id, base64] for raw bytes, which go to the page as [callback id,
  // ArrayBuffer]. Undefined or null is no answer (a message the shell dropped unread): the page's
  // call stays pending.
  function replied(reply) {
    if (reply === undefined || reply === null || link === null) return;
    const detail = Array.isArray(reply) ? [reply[0], bytesOf(reply[1]).buffer] : reply;
    link.dispatchEvent(new CustomEvent("tallowick-shell-reply", { detail }));
  }
  function bytesOf(base64) {
    if (typeof Uint8Array.fromBase64 === "function") return Uint8Array.fromBase64(base64);
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }
  function noAnswer() {}

  // An answer for the page: "<callback> <id> <j or t>\n<JSON or text>" as one text, or
  // [callback, id, ArrayBuffer] for raw bytes.
  function answer(detail) {
    if (link === null) return;
    link.dispatchEvent(new CustomEvent("tallowick-shell-answer", { detail }));
  }

  function failed(callback, reason) {
    if (link === null) return;
    link.dispatchEvent(
      new CustomEvent("tallowick-shell-call-failed", { detail: [callback, String(reason)] }));
  }

  function readAnswer(response, callback, id) {
    let contentType = response.headers.get("Content-Type") || "";
    const comma = contentType.indexOf(",");
    if (comma >= 0) contentType = contentType.slice(0, comma);
    const kind = contentType === "application/json" ? "j" : contentType === "text/plain" ? "t" : "";
    const reading = kind !== "" ? response.text() : response.arrayBuffer();
    reading.then((value) => answer(kind !== "" ? callback + " " + id + " " + kind + "\n" + value
                                              : [callback, id, value]),
                 (reason) => failed(callback, reason));
  }

  // A call over the call scheme. The usual call (a JSON payload, no headers of the page's)
  // comes as one text, "<callback> <error> <command length>\n<command><JSON payload>": a
  // text crosses between the worlds as it is, where an array is copied. Any other comes as
  // [command, callback, error, content type, body, headers] (headers as [name, value]).
  // Its answer, or its failure, goes back to the page.
  document.addEventListener("tallowick-shell-request", (event) => {
    event.preventDefault();
    const call = event.detail;
    let cmd, callback, error, contentType, body, extra;
    if (typeof call === "string") {
      const line = call.indexOf("\n");
      const fields = call.slice(0, line).split(" ");
      if (fields.length !== 3) return;
      callback = +fields[0];
      error = +fields[1];
      const end = line + 1 + +fields[2];
      cmd = call.slice(line + 1, end);
      body = call.slice(end);
      contentType = "application/json";
    } else {
      if (!Array.isArray(call) || call.length !== 6) return;
      [cmd, callback, error, contentType, body, extra] = call;
      if (typeof cmd !== "string" || typeof contentType !== "string") return;
    }
    send(cmd, callback, error, contentType, body, extra);
  });

  // A command's address, worked out the first time it is needed: a page calls few commands,
  // many times each. Kept only for the first commands seen.
  const addresses = new Map();
  function addressOf(cmd) {
    let address = addresses.get(cmd);
    if (address === undefined) {
      address = callScheme + encodeURIComponent(cmd);
      if (addresses.size < 256) addresses.set(cmd, address);
    }
    return address;
  }

  function send(cmd, callback, error, contentType, body, extra) {
    let address, headers;
    try {
      address = addressOf(cmd);
      // The shell's own headers replace any of the same names among the page's.
      const own = {
        "Content-Type": contentType,
        "Tallowick-Callback": String(callback),
        "Tallowick-Error": String(error),
        "Tallowick-Launch-Key": launchKey,
      };
      if (Array.isArray(extra) && extra.length > 0) {
        headers = new Headers(extra);
        for (const name in own) headers.set(name, own[name]);
      } else {
        headers = own;
      }
    } catch (reason) {
      failed(callback, reason);
      return;
    }
    fetchRequest(address, { method: "POST", body, headers })
      .then((response) => {
        // The body is read inside this handler rather than in a chained one: a handler
        // that returns a promise costs the call two more turns of the microtask queue.
        const id = response.headers.get("Tallowick-Status") === "ok" ? callback : error;
        readAnswer(response, callback, id);
      }, (reason) => failed(callback, reason));
  }
})();
