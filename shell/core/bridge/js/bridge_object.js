// The shell marker and the bridge object.
(function () {
  "use strict";
  Object.defineProperty(window, "isTallowickShell", {
    value: true,
    enumerable: false,
    writable: false,
    configurable: false,
  });
  if (!Object.prototype.hasOwnProperty.call(window, "ShellBridge")) {
    Object.defineProperty(window, "ShellBridge", {
      value: { extensionData: {} },
      enumerable: false,
      writable: false,
      configurable: false,
    });
  }
})();
