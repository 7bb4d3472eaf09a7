// The bridge's core: callbacks, the command call, the message dispatcher, the file-path
// converter and the function through which the shell delivers events.
(function () {
  "use strict";
  const bridge = window.ShellBridge;
  const callbacks = {};

  function define(name, value) {
    Object.defineProperty(bridge, name, {
      value,
      enumerable: true,
      writable: false,
      configurable: false,
    });
  }

  function deepFreeze(value) {
    for (const key of Object.keys(value)) {
      if (value[key] !== null && typeof value[key] === "object") deepFreeze(value[key]);
    }
    return Object.freeze(value);
  }

  // Callback identifiers: random unsigned 32-bit integers, unused at the time. They are
  // drawn from the system's generator a batch at a time, as each call takes two.
  const hasOwn = Object.prototype.hasOwnProperty;
  const getRandomValues = window.crypto.getRandomValues.bind(window.crypto);
  const randomWords = new Uint32Array(64);
  let nextWord = randomWords.length;
  function randomWord() {
    if (nextWord === randomWords.length) {
      getRandomValues(randomWords);
      nextWord = 0;
    }
    return randomWords[nextWord++];
  }
  function freshIdentifier() {
    let id;
    do {
      id = randomWord();
    } while (hasOwn.call(callbacks, id));
    return id;
  }

  function registerCallback(callback, once = false) {
    const id = freshIdentifier();
    callbacks[id] = (value) => {
      if (once) delete callbacks[id];
      return callback(value);
    };
    return id;
  }

  function unregisterCallback(id) {
    delete callbacks[id];
  }

  function runCallback(id, value) {
    const callback = callbacks[id];
    if (callback === undefined) {
      console.warn("The shell answered callback " + id +
                   ", which this page does not have (the page may have changed since the call).");
      return;
    }
    callback(value);
  }

  define("pattern", deepFreeze({ pattern: "direct" }));
  define("callbacks", callbacks);
  define("registerCallback", registerCallback);
  define("unregisterCallback", unregisterCallback);
  define("runCallback", runCallback);
  define("dispatch", function dispatch(message) {
    if (bridge.pattern.pattern !== "direct") {
      throw new Error("unknown bridge pattern " + bridge.pattern.pattern);
    }
    bridge.send(message);
  });

  // Messages wait here only if the dispatcher were missing; it is defined above, before
  // any of the document's own scripts run, so this is a safeguard.
  const queue = [];
  let polling = false;
  function hand(message) {
    if (typeof bridge.dispatch === "function") {
      bridge.dispatch(message);
      return;
    }
    queue.push(message);
    if (polling) return;
    polling = true;
    const timer = setInterval(() => {
      if (typeof bridge.dispatch !== "function") return;
      clearInterval(timer);
      polling = false;
      while (queue.length > 0) bridge.dispatch(queue.shift());
    }, 50);
  }

  // The call's two one-shot callbacks go straight into the table; each removes both.
  define("call", function call(cmd, payload = {}, options = {}) {
    return new Promise((resolve, reject) => {
      const callback = freshIdentifier();
      callbacks[callback] = (value) => {
        delete callbacks[callback];
        delete callbacks[error];
        resolve(value);
      };
      const error = freshIdentifier();
      callbacks[error] = (reason) => {
        delete callbacks[callback];
        delete callbacks[error];
        reject(reason);
      };
      hand({ cmd, callback, error, payload, options });
    });
  });

  define("fileUrl", function fileUrl(path, scheme = "tallowick-file") {
    return scheme + "://localhost/" + encodeURIComponent(path);
  });

  // The shell delivers an event to a listener's handler as {event, id, payload}; a
  // listener the page has already unregistered gets nothing.
  Object.defineProperty(window, "ShellDispatchEvent", {
    value: function ShellDispatchEvent(handler, event) {
      const events = window.ShellEvents;
      if (events && events.isUnregistered(event.event, event.id)) return;
      runCallback(handler, event);
    },
    enumerable: false,
    writable: false,
    configurable: false,
  });
})();
