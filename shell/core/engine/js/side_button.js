// Dispatches a side-button MouseEvent at the element under the pointer, as the engine
// would for a real button, and navigates in the page's history after a mouseup that no
// listener cancelled. `init` comes from the shell (side_button_script.cpp).
function dispatchSideButton(init) {
  'use strict';
  const target = document.elementFromPoint(init.clientX, init.clientY) ||
      document.body || document.documentElement;
  if (!target) return;
  const event = new MouseEvent(init.type, {
    bubbles: true,
    cancelable: true,
    composed: true,
    view: window,
    detail: init.detail,
    screenX: init.screenX,
    screenY: init.screenY,
    clientX: init.clientX,
    clientY: init.clientY,
    ctrlKey: init.ctrlKey,
    shiftKey: init.shiftKey,
    altKey: init.altKey,
    metaKey: init.metaKey,
    button: init.button,
    buttons: init.buttons,
  });
  const notCancelled = target.dispatchEvent(event);
  if (!notCancelled) return;
  if (init.navigate === 'back') history.back();
  else if (init.navigate === 'forward') history.forward();
}
