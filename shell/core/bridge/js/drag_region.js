// Drag regions: elements with a data-shell-drag-region attribute (any value but "false")
// act as the window's title bar. A single primary press asks the shell to start moving
// the window and goes no further; a double press toggles maximised and normal when the
// button is released at the same position.
//
// Drags over the page: the shell takes every drag over the web view and tells pages through
// its own events (drag-entered, drag-over, drag-dropped, drag-left). A drag that starts in
// the page itself is carried out inside the engine, which would still fire enter, over,
// leave and drop at the page; they are stopped here, at the window's capture phase and so
// before any listener of the page. The page keeps its own dragstart and dragend.
(function () {
  "use strict";
  for (const type of ["dragenter", "dragover", "dragleave", "drop"]) {
    window.addEventListener(type, (event) => event.stopImmediatePropagation(), true);
  }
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
