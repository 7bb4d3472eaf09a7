// The event-listener global: after unregistering a listener, the page gets no more of
// its events, even those already on their way.
(function () {
  "use strict";
  const unregistered = new Set();
  const entry = (event, listenerId) => String(event) + "\u0000" + String(listenerId);
  Object.defineProperty(window, "ShellEvents", {
    value: Object.freeze({
      unregisterListener(event, listenerId) {
        unregistered.add(entry(event, listenerId));
      },
      isUnregistered(event, listenerId) {
        return unregistered.has(entry(event, listenerId));
      },
    }),
    enumerable: false,
    writable: false,
    configurable: false,
  });
})();
