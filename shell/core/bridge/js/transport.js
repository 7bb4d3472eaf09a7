// The transport: sends one bridge message to the shell and runs the matching callback
// with the answer. The launch key and the document's origin live only in this closure.
// Calls go over the private call scheme; if that fails once (a content security policy
// that blocks it, for one), this document uses the message channel from then on.
(function () {
  "use strict";
  const launchKey = "@LAUNCH_KEY@";
  const origin = window.location.origin;
  // Taken before the document's own scripts run, so that replacing them later cannot
  // reach what this transport sends.
  const fetchRequest = window.fetch.bind(window);
  const stringify = JSON.stringify;
  const assign = Object.assign;
  const keys = Object.keys;
  const channel = window.ShellChannel;
  const isView = ArrayBuffer.isView;
  const isArray = Array.isArray;
  const callScheme = "tallowick-bridge://localhost/";
  let callSchemeFailed = false;

  function toBytes(payload) {
    if (payload instanceof ArrayBuffer) return new Uint8Array(payload);
    if (isView(payload)) {
      return new Uint8Array(payload.buffer, payload.byteOffset, payload.byteLength);
    }
    if (isArray(payload)) return Uint8Array.from(payload);
    return null;
  }

  function jsonReplacer(key, value) {
    if (value instanceof Map) return Object.fromEntries(value);
    if (value instanceof ArrayBuffer) return Array.from(new Uint8Array(value));
    if (value instanceof Uint8Array) return Array.from(value);
    if (value !== null && typeof value === "object" &&
        typeof value.toShellPayload === "function") {
      return value.toShellPayload();
    }
    return value;
  }

  // Whether JSON.stringify needs jsonReplacer for `value`: it holds a Map, raw bytes, an
  // object with its own payload form, or a toJSON (whose result is only seen while
  // stringifying). Most payloads hold none, and stringifying without a replacer is many
  // times faster. Very deep values take the replacer's path, which reports cycles.
  function needsReplacer(value, depth) {
    if (value === null || typeof value !== "object") return false;
    if (depth > 32 || value instanceof Map || value instanceof ArrayBuffer ||
        value instanceof Uint8Array || typeof value.toShellPayload === "function" ||
        typeof value.toJSON === "function") {
      return true;
    }
    if (isArray(value)) {
      for (let i = 0; i < value.length; ++i) {
        if (needsReplacer(value[i], depth + 1)) return true;
      }
      return false;
    }
    for (const key of keys(value)) {
      if (needsReplacer(value[key], depth + 1)) return true;
    }
    return false;
  }

  function encode(payload) {
    const bytes = toBytes(payload);
    if (bytes !== null) return { contentType: "application/octet-stream", body: bytes, bytes };
    const value = payload === undefined ? null : payload;
    const text = needsReplacer(value, 0) ? stringify(value, jsonReplacer) : stringify(value);
    return { contentType: "application/json", body: text === undefined ? "null" : text };
  }

  const bridge = window.ShellBridge;
  function answer(id, value) {
    bridge.runCallback(id, value);
  }

  function jsonText(value) {
    const text = stringify(value);
    return text === undefined ? "null" : text;
  }

  // A callback identifier as JSON: the bridge's own are unsigned 32-bit integers, whose
  // decimal text is their JSON.
  function identifierText(id) {
    return typeof id === "number" && id >>> 0 === id ? "" + id : jsonText(id);
  }

  // What a command's messages carry for it (its call address, its JSON text), each worked
  // out the first time it is needed: a page calls few commands, many times each. Kept only
  // for the first commands seen.
  const commandTexts = { __proto__: null };
  let commandsKept = 0;
  function textsOf(cmd) {
    if (typeof cmd !== "string") return { __proto__: null };
    let texts = commandTexts[cmd];
    if (texts === undefined) {
      texts = { __proto__: null };
      if (commandsKept < 256) {
        commandTexts[cmd] = texts;
        ++commandsKept;
      }
    }
    return texts;
  }
  function callAddress(cmd) {
    const texts = textsOf(cmd);
    if (texts.address === undefined) texts.address = callScheme + encodeURIComponent(cmd);
    return texts.address;
  }
  function commandJson(cmd) {
    const texts = textsOf(cmd);
    if (texts.json === undefined) texts.json = jsonText(cmd);
    return texts.json;
  }

  // The message's JSON text, with the payload's text (already JSON, or the raw bytes as
  // an array of numbers) put in as it is; what is the same for every message of this
  // document is written once. The options object has no prototype: nothing the page puts
  // on Object.prototype (a setter, a toJSON) sees what is sent.
  const blockedOnly = stringify({ callSchemeBlocked: true });
  const messageEnd = ",\"key\":" + stringify(launchKey) + ",\"origin\":" + stringify(origin) + "}";
  function optionsText(given) {
    if (given === undefined || given === null || keys(given).length === 0) return blockedOnly;
    return stringify(assign({ __proto__: null }, given, { callSchemeBlocked: true }));
  }

  function sendOverChannel(message, encoded) {
    const raw = encoded.bytes !== undefined;
    channel.postMessage(
      "{\"cmd\":" + commandJson(message.cmd) +
      ",\"callback\":" + identifierText(message.callback) +
      ",\"error\":" + identifierText(message.error) +
      ",\"options\":" + optionsText(message.options) +
      ",\"payload\":" + (raw ? "[" + encoded.bytes.join(",") + "]" : encoded.body) +
      ",\"raw\":" + raw + messageEnd);
  }

  function readAnswer(response) {
    let contentType = response.headers.get("Content-Type") || "";
    const comma = contentType.indexOf(",");
    if (comma >= 0) contentType = contentType.slice(0, comma);
    if (contentType === "application/json") return response.json();
    if (contentType === "text/plain") return response.text();
    return response.arrayBuffer();
  }

  function sendOverCallScheme(message, encoded) {
    const headers = { __proto__: null };
    const extra = message.options && message.options.headers;
    if (extra) for (const name of keys(extra)) headers[name] = String(extra[name]);
    headers["Content-Type"] = encoded.contentType;
    headers["Tallowick-Callback"] = String(message.callback);
    headers["Tallowick-Error"] = String(message.error);
    headers["Tallowick-Launch-Key"] = launchKey;
    const fallBack = (reason) => {
      console.warn("The shell's call scheme failed (" + reason +
                   "); this page's calls use the message channel from now on.");
      callSchemeFailed = true;
      sendOverChannel(message, encoded);
    };
    fetchRequest(callAddress(message.cmd), {
      method: "POST",
      body: encoded.body,
      headers,
    }).then((response) => {
      // The body is read inside this handler rather than in a chained one: a handler that
      // returns a promise costs the call two more turns of the microtask queue.
      const id = response.headers.get("Tallowick-Status") === "ok" ? message.callback
                                                                    : message.error;
      readAnswer(response).then((value) => answer(id, value), fallBack);
    }, fallBack);
  }

  Object.defineProperty(window.ShellBridge, "send", {
    value: function send(message) {
      const encoded = encode(message.payload);
      if (callSchemeFailed) {
        sendOverChannel(message, encoded);
      } else {
        sendOverCallScheme(message, encoded);
      }
    },
    enumerable: true,
    writable: false,
    configurable: false,
  });
})();
