// Turns a click on a link that asks for a new browsing context (target "_blank") into
// a navigation of this page, so that the window's navigation policy decides it like
// any other. Injected at document start, in the main frame only. It defines no global
// names; all it leaves in a document is this one listener.
//
// Capture phase, so the listener runs before the page's own handlers on the way down.
// The event is never stopped: the page still sees it, with its default action
// cancelled. An anchor's `href` is its resolved address ("" without an href attribute);
// SVG anchors have object-valued `href`/`target`, so they never equal "_blank".
document.addEventListener("click", (event) => {
  const anchor = event.target.closest("a");
  if (anchor && anchor.href !== "" && anchor.target === "_blank") {
    event.preventDefault();
    window.location.href = anchor.href;
  }
}, true);
