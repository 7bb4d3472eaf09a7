// The transport: hands one bridge message to the shell and runs the matching callback
// with the answer. The launch key is not in this world: the shell's own script world
// (shell_world.js) adds it and makes the request, so that no page script can read it.
// Calls go over the private call scheme; if that fails once (a content security policy
// that blocks it, for one), this document uses the message channel from then on.
(function () {
  "use strict";
  // Taken before the document's own scripts run, so that replacing them later changes
  // nothing here.
  const fetchRequest = window.fetch.bind(window);
  const ShellEvent = CustomEvent;
  const detailOf = Object.getOwnPropertyDescriptor(CustomEvent.prototype, "detail").get;
  const call = Function.prototype.call.bind(Function.prototype.call);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const assign = Object.assign;
  const keys = Object.keys;
  const isView = ArrayBuffer.isView;
  const isArray = Array.isArray;
  const toBase64 = Uint8Array.prototype.toBase64;
  const fromCharCode = String.fromCharCode;
  const apply = Function.prototype.apply;
  const base64 = window.btoa;
  const callScheme = "tallowick-bridge://localhost/";
  const gone = "the shell's side of this page is gone: reload the page";
  let callSchemeFailed = false;

  // Calls go to the shell's world as events on the document; its answers come back on a
  // node of this world's (see shell_world.js), outside the document, so that no other
  // script reaches them and document.open() leaves the listeners. The node is handed to the
  // shell's world by an event raised on it while it is briefly in the document, where the
  // shell's world listens: now, or when the shell's world says it is ready, if its script
  // runs after this one.
  const link = document.createElement("span");
  const addListener = EventTarget.prototype.addEventListener;
  const removeListener = EventTarget.prototype.removeEventListener;
  let linked = false;
  function handOver() {
    if (linked) return;
    try {
      (document.documentElement || document).appendChild(link);
      const offer = { __proto__: null, bubbles: true, cancelable: true };
      linked = !link.dispatchEvent(new ShellEvent("tallowick-shell-link", offer));
    } finally {
      link.remove();
    }
    if (linked) call(removeListener, document, "tallowick-shell-ready", handOver);
  }
  call(addListener, document, "tallowick-shell-ready", handOver);
  handOver();
  const dispatchEvent = EventTarget.prototype.dispatchEvent.bind(document);
  const listen = EventTarget.prototype.addEventListener.bind(link);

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

  function jsonText(value) {
    const text = stringify(value);
    return text === undefined ? "null" : text;
  }

  // A callback identifier as JSON: the bridge's own are unsigned 32-bit integers, whose
  // decimal text is their JSON.
  function identifierText(id) {
    return typeof id === "number" && id >>> 0 === id ? "" + id : jsonText(id);
  }

  // A command's JSON text, worked out the first time it is needed: a page calls few
  // commands, many times each. Kept only for the first commands seen.
  const commandTexts = { __proto__: null };
  let commandsKept = 0;
  function commandJson(cmd) {
    if (typeof cmd !== "string") return jsonText(cmd);
    let text = commandTexts[cmd];
    if (text === undefined) {
      text = jsonText(cmd);
      if (commandsKept < 256) {
        commandTexts[cmd] = text;
        ++commandsKept;
      }
    }
    return text;
  }

  // The message's JSON text, with the payload's text (already JSON, or the raw bytes as
  // an array of numbers) put in as it is; what is the same for every message of this
  // document is written once. The options object has no prototype: nothing the page puts
  // on Object.prototype (a setter, a toJSON) sees what is sent.
  const blockedOnly = stringify({ callSchemeBlocked: true });
  const maximumMessage = 64 * 1024 * 1024;
  function optionsText(given) {
    if (given === undefined || given === null || keys(given).length === 0) return blockedOnly;
    return stringify(assign({ __proto__: null }, given, { callSchemeBlocked: true }));
  }

  // Bytes in base64, by the engine's own function where it has one.
  function base64Of(bytes) {
    if (typeof toBase64 === "function") return call(toBase64, bytes);
    let text = "";
    for (let at = 0; at < bytes.length; at += 8192) {
      text += call(apply, fromCharCode, null, bytes.subarray(at, at + 8192));
    }
    return base64(text);
  }

  // Raw bytes go after the message's text and a line break, in base64, rather than as a
  // JSON array of numbers: the shell takes them as the payload.
  function sendOverChannel(message, encoded) {
    const raw = encoded.bytes !== undefined;
    const text = "{\"cmd\":" + commandJson(message.cmd) +
      ",\"callback\":" + identifierText(message.callback) +
      ",\"error\":" + identifierText(message.error) +
      ",\"options\":" + optionsText(message.options) +
      (raw ? "" : ",\"payload\":" + encoded.body) + "}";
    if (text.length > maximumMessage || (raw && encoded.bytes.byteLength > maximumMessage)) {
      bridge.runCallback(message.error, "the call's payload is too large");
      return;
    }
    try {
      const type = raw ? "tallowick-shell-bytes" : "tallowick-shell-message";
      const taken = !dispatchEvent(new ShellEvent(type, {
        __proto__: null,
        cancelable: true,
        detail: raw ? text + "\n" + base64Of(encoded.bytes) : text,
      }));
      if (!taken) throw new Error(gone);
    } catch (error) {
      bridge.runCallback(message.error, error.message);
    }
  }

  function fallBack(reason, message, encoded) {
    if (!callSchemeFailed) {
      console.warn("The shell's call scheme failed (" + reason +
                   "); this page's calls use the message channel from now on.");
      callSchemeFailed = true;
    }
    sendOverChannel(message, encoded);
  }

  // Calls on their way over the call scheme, by success callback: what is needed to send
  // one again over the message channel if the call scheme fails.
  const pending = { __proto__: null };
  // An answer from the shell's world: "<callback> <id> <j or t>\n<JSON or text>", or
  // [callback, id, ArrayBuffer].
  function takeAnswer(event) {
    const answer = call(detailOf, event);
    let callback, id, value;
    if (typeof answer === "string") {
      const line = answer.indexOf("\n");
      const fields = answer.slice(0, line).split(" ");
      callback = fields[0];
      id = +fields[1];
      value = fields[2] === "j" ? parse(answer.slice(line + 1)) : answer.slice(line + 1);
    } else if (isArray(answer)) {
      callback = answer[0];
      id = answer[1];
      value = answer[2];
    } else {
      return;
    }
    if (!(callback in pending)) return;
    delete pending[callback];
    bridge.runCallback(id, value);
  }
  function takeFailure(event) {
    const failure = call(detailOf, event);
    if (!isArray(failure) || !(failure[0] in pending)) return;
    const sent = pending[failure[0]];
    delete pending[failure[0]];
    fallBack(failure[1], sent.message, sent.encoded);
  }
  // An answer on the message channel, through the shell's own world: "<id>,<JSON value>",
  // or [id, ArrayBuffer] for raw bytes.
  function takeReply(event) {
    const reply = call(detailOf, event);
    if (typeof reply === "string") {
      const comma = reply.indexOf(",");
      if (comma > 0) bridge.runCallback(+reply.slice(0, comma), parse(reply.slice(comma + 1)));
    } else if (isArray(reply)) {
      bridge.runCallback(reply[0], reply[1]);
    }
  }
  listen("tallowick-shell-answer", takeAnswer);
  listen("tallowick-shell-call-failed", takeFailure);
  listen("tallowick-shell-reply", takeReply);

  function sendOverCallScheme(message, encoded) {
    const extra = message.options && message.options.headers;
    const names = extra ? keys(extra) : [];
    pending[message.callback] = { __proto__: null, message, encoded };
    let detail;
    if (names.length === 0 && encoded.bytes === undefined && typeof message.cmd === "string" &&
        typeof message.callback === "number" && typeof message.error === "number") {
      // The usual call as one text (see shell_world.js).
      detail = message.callback + " " + message.error + " " + message.cmd.length + "\n" +
               message.cmd + encoded.body;
    } else {
      const headers = [];
      for (const name of names) headers[headers.length] = [name, String(extra[name])];
      detail = [message.cmd, message.callback, message.error, encoded.contentType, encoded.body,
                headers];
    }
    const taken = !dispatchEvent(new ShellEvent("tallowick-shell-request", {
      __proto__: null,
      cancelable: true,
      detail,
    }));
    if (!taken) {
      delete pending[message.callback];
      bridge.runCallback(message.error, gone);
    }
  }

  // The page's Content-Security-Policy is the one thing that can refuse the call scheme
  // to this page but not to the shell's world, which it does not govern: the first call
  // asks the scheme for nothing (OPTIONS) from this world, and the page's calls wait
  // for that answer.
  const schemeUntried = 0, schemeProbing = 1, schemeOpen = 2;
  let schemeState = schemeUntried;
  const waiting = [];
  function probeCallScheme() {
    schemeState = schemeProbing;
    const settle = () => {
      schemeState = schemeOpen;
      for (let i = 0; i < waiting.length; ++i) sendNow(waiting[i]);
      waiting.length = 0;
    };
    fetchRequest(callScheme, { __proto__: null, method: "OPTIONS" }).then(settle, (reason) => {
      console.warn("The shell's call scheme failed (" + reason +
                   "); this page's calls use the message channel from now on.");
      callSchemeFailed = true;
      settle();
    });
  }

  function sendNow(message) {
    const encoded = encode(message.payload);
    if (callSchemeFailed) {
      sendOverChannel(message, encoded);
    } else {
      sendOverCallScheme(message, encoded);
    }
  }

  Object.defineProperty(window.ShellBridge, "send", {
    value: function send(message) {
      if (schemeState === schemeOpen) {
        sendNow(message);
        return;
      }
      waiting[waiting.length] = message;
      if (schemeState === schemeUntried) probeCallScheme();
    },
    enumerable: true,
    writable: false,
    configurable: false,
  });
})();
