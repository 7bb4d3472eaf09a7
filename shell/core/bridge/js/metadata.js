// Which window and web view this document is in.
Object.defineProperty(window.ShellBridge, "metadata", {
  value: Object.freeze({
    window: Object.freeze({ label: "main" }),
    webview: Object.freeze({ label: "main", windowLabel: "main" }),
  }),
  enumerable: true,
  writable: false,
  configurable: false,
});
