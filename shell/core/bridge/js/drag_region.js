// Drag regions: elements with a data-shell-drag-region attribute (any value but "false")
// act as the window's title bar. A single primary press asks the shell to start moving
// the window and goes no further; a double press toggles maximised and normal when the
// button is released at the same position.
(function () {
  "use strict";
  const attribute = "data-shell-drag-region";
  let pendingToggle = null;

  function inDragRegion(target) {
    if (!(target instanceof Element)) return false;
    const region = target.closest("[" + attribute + "]");
    return region !== null && region.getAttribute(attribute) !== "false";
  }

  function ask(command) {
    window.ShellBridge.call(command).catch(() => {});
  }

  document.addEventListener("mousedown", (event) => {
    if (event.button !== 0 || !inDragRegion(event.target)) return;
    if (event.detail === 1) {
      event.preventDefault();
      event.stopImmediatePropagation();
      ask("plugin:window|start_dragging");
    } else if (event.detail === 2) {
      pendingToggle = { x: event.clientX, y: event.clientY };
    }
  }, true);

  document.addEventListener("mouseup", (event) => {
    const pending = pendingToggle;
    pendingToggle = null;
    if (pending === null || event.button !== 0) return;
    if (event.clientX === pending.x && event.clientY === pending.y) {
      ask("plugin:window|internal_toggle_maximize");
    }
  }, true);
})();
