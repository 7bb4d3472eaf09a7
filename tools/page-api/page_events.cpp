/*
 * Describes the events that pages can listen for, as data for the reference generator; nothing
 * here raises them. Each entry joins a name constant from the shell's own headers to a TypeScript
 * type and a Markdown description. events_table() turns the entries into the README's rows, and
 * type_declarations() turns them into members of EventMap, both in the order given here. An edit
 * therefore changes generated text, and page-api --check reports a difference until the files are
 * written again.
 */
#include "page_events.h"

#include "drag_events.h"
#include "groups.h"
#include "page_environment.h"
#include "page_menu.h"

namespace tallowick::page_api {

using shell::bridge::Listing;
using namespace shell::bridge;

// Order carries meaning. An entry with Listing::with_previous adds its name to the row of the
// entry before it, and its own payload is not printed: kWindowBlurred shares the row of
// kWindowFocused and its "null". An entry placed between the two would take over the blurred name
// and describe it wrongly. In EventMap the listing plays no part, so such an entry still needs its
// own payload_type.
const std::vector<PageEvent>& page_events() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The members are string views, so each has to refer to a literal or another constant with
    // static storage, not to a temporary string. The payload goes unescaped into a Markdown table
    // row, where a vertical bar or a line break would split it; that is why alternatives are
    // written with "or" there, while payload_type, which goes only into TypeScript, can use the
    // bar.
    static const std::vector<PageEvent> events = {
        {.name = kWindowResized,
         .payload_type = "Size",
         .payload =
             "`{width, height}`: the new inner size (the contents below the title bar and menu "
             "bar, as `inner_size` and the page's `innerWidth`/`innerHeight` × "
             "`devicePixelRatio` give it) in physical pixels. Raised whenever the inner size "
             "changes, also when only the contents do (the menu bar appearing or going), once "
             "the window has been still for 100 ms: a maximise, a full screen or a drag that "
             "passes through several sizes raises one event"},
        {.name = kWindowMoved,
         .payload_type = "Point",
         .payload =
             "`{x, y}`: the window frame's new position on the screen, as `outer_position` "
             "gives it, once the window has been still for 100 ms (a drag raises one event). "
             "X11 only: on Wayland no application learns where its window is, and the event is "
             "never raised"},
        {.name = kWindowCloseRequested,
         .payload_type = "null",
         .payload = "`null`. While a page listens for it (target any or the window \"main\"), the "
                    "close button and Close Window do not close the window; Quit still ends the "
                    "program"},
        {.name = kWindowDestroyed, .payload_type = "null", .payload = "`null`"},
        {.name = kWindowFocused, .payload_type = "null", .payload = "`null`"},
        {.name = kWindowBlurred, .payload_type = "null", .listing = Listing::with_previous},
        {.name = kWindowScaleFactorChanged,
         .payload_type = "{ scaleFactor: number; size: Size }",
         .payload =
             "`{scaleFactor, size: {width, height}}`: once per change of the desktop's scale, "
             "with the inner size in physical pixels that the window settles at (a "
             "`window-resized` follows when that size changed)"},
        {.name = kWindowThemeChanged,
         .payload_type = "\"light\" | \"dark\"",
         .payload = "`\"light\"` or `\"dark\"`, once each time the desktop's theme changes, as the "
                    "`theme` question answers it (see there) and the page's `prefers-color-scheme` "
                    "then matches"},
        {.name = shell::engine::kDragEntered,
         .payload_type = "{ paths: string[]; position: Point }",
         .payload = "`{paths, position: {x, y}}` when something is dragged over the web view: the "
                    "dragged files' paths (`[]` for text, links or elements), the position in "
                    "physical pixels from the web view's top-left corner"},
        {.name = shell::engine::kDragOver,
         .payload_type = "{ position: Point }",
         .payload = "`{position: {x, y}}`, as the drag moves"},
        {.name = shell::engine::kDragDropped,
         .payload_type = "{ paths: string[]; position: Point }",
         .payload = "`{paths, position: {x, y}}`; nothing is opened or navigated"},
        {.name = shell::engine::kDragLeft,
         .payload_type = "null",
         .payload = "`null`: the drag left the web view without a drop"},
        {.name = kMenuItemActivated,
         .payload_type = "{ id: string }",
         .payload = "`{id}`: the page's id of the item of its menu the user chose (see "
                    "[Menus](#menus))"},
        {.name = kTrayIconClicked,
         .payload_type =
             "{ id: string; rid: number; button: \"left\" | \"middle\" | \"right\"; position: "
             "Point }",
         .payload =
             "`{id, rid, button, position: {x, y}}`: a click on a tray icon (`id` the page's "
             "id for it, `rid` its resource id); `button` is `\"left\"` (the status bar's "
             "activation), `\"middle\"` (its secondary activation) or `\"right\"` (a status "
             "bar that shows no menu of its own); `position` is on the screen as the status "
             "bar reports it (`{x: 0, y: 0}` when it does not say)"},
        {.name = kTrayIconScrolled,
         .payload_type = "{ id: string; rid: number; delta: number; orientation: \"vertical\" | "
                         "\"horizontal\" }",
         .payload =
             "`{id, rid, delta, orientation}`: the wheel over a tray icon; `orientation` is "
             "`\"vertical\"` or `\"horizontal\"`, `delta` the status bar's steps (commonly 120 "
             "a notch)"},
        {.name = kTrayMenuItemActivated,
         .payload_type = "{ id: string; trayId: string }",
         .payload = "`{id, trayId}`: an item of a tray icon's menu was chosen (`id` the item's id, "
                    "`trayId` the icon's); a check item has already turned over. The menu's own "
                    "`menu-item-activated` is raised as well"},
    };
    // Hands out the one shared table without copying it; it is const, so both generators see the
    // same entries.
    return events;
}

}  // namespace tallowick::page_api
