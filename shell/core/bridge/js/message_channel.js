// The message channel: a frozen global with one function that hands a string to the
// shell's script-message channel. The channel object is taken now, before any of the
// document's own scripts run, so a page that later replaces `window.webkit` changes
// nothing here.
(function () {
  "use strict";
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.shell;
  const post = channel ? channel.postMessage.bind(channel) : null;
  Object.defineProperty(window, "ShellChannel", {
    value: Object.freeze({
      postMessage(text) {
        if (post === null) throw new Error("the shell's message channel is not available");
        post(String(text));
      },
    }),
    enumerable: false,
    writable: false,
    configurable: false,
  });
})();
