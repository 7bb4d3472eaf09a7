// The message channel: a frozen global with one function that hands a string to the
// shell's script-message channel. The channel itself lives in the shell's own script
// world (shell_world.js), which puts the launch key and this document's origin in front
// of the text; this function hands the text to it. What it needs is taken now, before any
// of the document's own scripts run.
(function () {
  "use strict";
  const dispatchEvent = EventTarget.prototype.dispatchEvent.bind(document);
  const ShellEvent = CustomEvent;
  const gone = "the shell's side of this page is gone: reload the page";
  Object.defineProperty(window, "ShellChannel", {
    value: Object.freeze({
      postMessage(text) {
        const event = new ShellEvent("tallowick-shell-message",
                                     { __proto__: null, cancelable: true, detail: String(text) });
        if (dispatchEvent(event)) throw new Error(gone);
      },
    }),
    enumerable: false,
    writable: false,
    configurable: false,
  });
})();
