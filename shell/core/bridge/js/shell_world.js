// The shell's side of the page, in the shell's own script world of the main frame. Page
// scripts run in another world and sub-frames get none of the shell's scripts, so neither
// can reach what this world holds: the launch key, the engine's message channel (registered,
// with replies, for this world only) and the built-ins used here, which page scripts cannot replace.
// The page's transport hands its messages here as DOM events on the document; only the
// main frame's document (and same-origin frames, which can script it anyway) can raise them.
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
  // The longest message the shell reads, as on the call scheme.
  const maximumMessage = 64 * 1024 * 1024;

  // A text for the message channel: the key and the origin go in front of it, where the
  // shell checks them before it reads the message itself.
  // Each event taken is marked (preventDefault), so that the page's world knows it arrived.
  document.addEventListener("tallowick-shell-message", (event) => {
    event.preventDefault();
    // A text, or [text, Uint8Array] for a call whose payload is raw bytes.
    const detail = event.detail;
    const text = Array.isArray(detail) ? detail[0] : detail;
    const bytes = Array.isArray(detail) ? detail[1] : undefined;
    if (typeof text !== "string" || (bytes !== undefined && !(bytes instanceof Uint8Array))) {
      return;
    }
    if (text.length > maximumMessage || (bytes && bytes.byteLength > maximumMessage)) {
      console.error("The shell's message channel takes messages of at most 64 MiB.");
      return;
    }
    post(bytes ? [envelope + text, binaryText(bytes)] : envelope + text).then(replied, noAnswer);
  });

  // Bytes as text, one character (U+0000 to U+00FF) per byte: the engine hands the shell
  // texts whole, but not typed arrays.
  function binaryText(bytes) {
    let text = "";
    for (let at = 0; at < bytes.length; at += 8192) {
      text += String.fromCharCode.apply(null, bytes.subarray(at, at + 8192));
    }
    return text;
  }

  // The bytes of a text binaryText wrote.
  function bufferOf(text) {
    const bytes = new Uint8Array(text.length);
    for (let at = 0; at < text.length; at++) bytes[at] = text.charCodeAt(at);
    return bytes.buffer;
  }

  // The shell answers a message through the engine's reply to it: "<callback id>,<JSON>",
  // or [callback id, ArrayBuffer] for raw bytes (where the engine's replies carry no
  // ArrayBuffer, [callback id, the bytes as text]). Undefined or null is no answer (a
  // message the shell dropped unread): the page's call stays pending.
  function replied(reply) {
    if (reply === undefined || reply === null) return;
    if (Array.isArray(reply) && typeof reply[1] === "string") {
      reply = [reply[0], bufferOf(reply[1])];
    }
    document.dispatchEvent(new CustomEvent("tallowick-shell-reply", { detail: reply }));
  }
  function noAnswer() {}

  // An answer for the page: "<callback> <id> <j or t>\n<JSON or text>" as one text, or
  // [callback, id, ArrayBuffer] for raw bytes.
  function answer(detail) {
    document.dispatchEvent(new CustomEvent("tallowick-shell-answer", { detail }));
  }

  function failed(callback, reason) {
    document.dispatchEvent(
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

  function send(cmd, callback, error, contentType, body, extra) {
    let address, headers;
    try {
      address = callScheme + encodeURIComponent(cmd);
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
