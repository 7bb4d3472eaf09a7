// window.print() asks the shell to print the page through the bridge and returns the
// call's promise.
Object.defineProperty(window, "print", {
  value: function print() {
    return window.ShellBridge.call("plugin:webview|print", {});
  },
  enumerable: true,
  writable: true,
  configurable: true,
});
