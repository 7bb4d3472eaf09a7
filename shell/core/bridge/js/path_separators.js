// Path separators for the page's path helpers: POSIX paths.
window.ShellBridge.extensionData.path = Object.freeze({ separator: "/", delimiter: ":" });
