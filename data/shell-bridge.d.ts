// The page API of Tallowick Desktop for the trading site's scripts: ShellBridge.call for each
// command the shell runs, with its arguments and its answer, and the events it raises.
// Generated from the shell's operation tables; do not edit (regenerate with
// `cmake --build build --target update-page-api`).

declare namespace TallowickShell {
  /** Physical pixels. */
  interface Point {
    x: number;
    y: number;
  }
  /** Physical pixels. */
  interface Size {
    width: number;
    height: number;
  }
  interface Monitor {
    name: string;
    position: Point;
    size: Size;
    workArea: { position: Point; size: Size };
    scaleFactor: number;
  }
  interface WebviewPlace {
    label: string;
    windowLabel: string;
  }
  type MenuKind = "menu" | "submenu" | "item" | "check" | "icon" | "separator" | "predefined";
  /** A menu object the shell keeps for the page: its resource id, the page's id, its kind. */
  interface MenuDescriptor {
    rid: number;
    id: string;
    kind: MenuKind;
  }
  type EventTarget =
    | { kind: "any" }
    | { kind: "window"; label: string }
    | { kind: "webview"; label: string };
  type BaseDirectory =
    | "AppData" | "AppLocalData" | "AppConfig" | "AppCache" | "AppLog" | "Home" | "Data"
    | "LocalData" | "Config" | "Cache" | "Runtime" | "Temp" | "Font" | "Executable" | "Audio"
    | "Desktop" | "Document" | "Download" | "Picture" | "Public" | "Template" | "Video";
  interface CallOptions {
    /** Request headers added to the call. */
    headers?: Record<string, string>;
  }
  /** What an event listener's callback receives. */
  interface Event<K extends EventName = EventName> {
    event: K;
    /** The listener id. */
    id: number;
    payload: EventMap[K];
  }

  /** The events the shell raises, by name, with their payloads. */
  interface EventMap {
    "window-resized": Size;
    "window-moved": Point;
    "window-close-requested": null;
    "window-destroyed": null;
    "window-focused": null;
    "window-blurred": null;
    "window-scale-factor-changed": { scaleFactor: number; size: Size };
    "window-theme-changed": "light" | "dark";
    "drag-entered": { paths: string[]; position: Point };
    "drag-over": { position: Point };
    "drag-dropped": { paths: string[]; position: Point };
    "drag-left": null;
    "menu-item-activated": { id: string };
    "tray-icon-clicked": { id: string; rid: number; button: "left" | "middle" | "right"; position: Point };
    "tray-icon-scrolled": { id: string; rid: number; delta: number; orientation: "vertical" | "horizontal" };
    "tray-menu-item-activated": { id: string; trayId: string };
  }
  type EventName = keyof EventMap;

  interface Bridge {
    /** `"Tallowick"` */
    call(command: "plugin:app|name", payload?: Record<string, never>, options?: CallOptions): Promise<string>;
    /** the application's version, e.g. `"0.1.0"` */
    call(command: "plugin:app|version", payload?: Record<string, never>, options?: CallOptions): Promise<string>;
    /** `"com.tallowick.desktop"` */
    call(command: "plugin:app|identifier", payload?: Record<string, never>, options?: CallOptions): Promise<string>;
    /** the shell's own version, e.g. `"0.1.0"` */
    call(command: "plugin:app|shell_version", payload?: Record<string, never>, options?: CallOptions): Promise<string>;
    /** `null` (not started from a package bundle) */
    call(command: "plugin:app|bundle_type", payload?: Record<string, never>, options?: CallOptions): Promise<null>;
    /** a listener id; this platform raises no application-level events */
    call(command: "plugin:app|register_listener", payload: { event: string; handler: number; }, options?: CallOptions): Promise<number>;
    /** `null` */
    call(command: "plugin:app|remove_listener", payload: { event: string; id: number; }, options?: CallOptions): Promise<null>;
    /** the listener id */
    call(command: "plugin:event|listen", payload: { event: string; target?: EventTarget; handler: number; }, options?: CallOptions): Promise<number>;
    /** `null` (unknown ids are ignored) */
    call(command: "plugin:event|unlisten", payload: { event: string; listenerId: number; }, options?: CallOptions): Promise<null>;
    /** `null`; every listener of `event` gets it (a payload nested deeper than 256 levels is an error, and nobody gets it) */
    call(command: "plugin:event|emit", payload: { event: string; payload?: unknown; }, options?: CallOptions): Promise<null>;
    /** `null`; listeners for `target` or for any target get it (the same bound) */
    call(command: "plugin:event|emit_to", payload: { event: string; target?: EventTarget; payload?: unknown; }, options?: CallOptions): Promise<null>;
    /** the parts joined with `/` and normalised (`"."` for none) */
    call(command: "plugin:path|join", payload: { paths: string[]; }, options?: CallOptions): Promise<string>;
    /** `.` and `..` resolved, repeated `/` collapsed, a trailing `/` kept */
    call(command: "plugin:path|normalize", payload: { path: string; }, options?: CallOptions): Promise<string>;
    /** an absolute path: from the last part back to the first absolute one, else from the program's working directory */
    call(command: "plugin:path|resolve", payload: { paths: string[]; }, options?: CallOptions): Promise<string>;
    /** the path without its last part, as the usual POSIX `dirname` */
    call(command: "plugin:path|dirname", payload: { path: string; }, options?: CallOptions): Promise<string>;
    /** the path's last part, without `ext` when it ends so, as the usual POSIX `basename` */
    call(command: "plugin:path|basename", payload: { path: string; ext?: string | null; }, options?: CallOptions): Promise<string>;
    /** the last part's extension from its last `.` (`""` for none) */
    call(command: "plugin:path|extname", payload: { path: string; }, options?: CallOptions): Promise<string>;
    /** `true` when it starts with `/` */
    call(command: "plugin:path|is_absolute", payload: { path: string; }, options?: CallOptions): Promise<boolean>;
    /** the directory (with `path` joined to it); error if unknown or not set on this system */
    call(command: "plugin:path|resolve_directory", payload: { directory: BaseDirectory; path?: string | null; }, options?: CallOptions): Promise<string>;
    /** `null`; releases an object the shell keeps for the page (error for an unknown id) */
    call(command: "plugin:resources|close", payload: { rid: number; }, options?: CallOptions): Promise<null>;
    /** `null`; maximises the window or restores it */
    call(command: "plugin:window|internal_toggle_maximize", payload?: Record<string, never>, options?: CallOptions): Promise<null>;
    /** the monitors, each `{name, position: {x, y}, size: {width, height}, workArea: {position, size}, scaleFactor}`. `workArea` is the monitor less the desktop's panels on X11; on Wayland, which does not tell applications where panels are, it is the whole monitor */
    call(command: "plugin:window|available_monitors", payload?: Record<string, never>, options?: CallOptions): Promise<Monitor[]>;
    /** a monitor record: the one X11 marks primary (on Wayland the first listed) */
    call(command: "plugin:window|primary_monitor", payload?: Record<string, never>, options?: CallOptions): Promise<Monitor | null>;
    /** the monitor the window is on, or `null` when not shown */
    call(command: "plugin:window|current_monitor", payload?: { label?: string | null; }, options?: CallOptions): Promise<Monitor | null>;
    /** the monitor whose area holds the point, or `null` */
    call(command: "plugin:window|monitor_from_point", payload: { x: number; y: number; }, options?: CallOptions): Promise<Monitor | null>;
    /** `{x, y}`: the pointer on the screen; error on Wayland, which does not tell applications */
    call(command: "plugin:window|cursor_position", payload?: Record<string, never>, options?: CallOptions): Promise<Point>;
    /** the window labels: `["main"]` */
    call(command: "plugin:window|get_all_windows", payload?: Record<string, never>, options?: CallOptions): Promise<string[]>;
    /** `{x, y}` on the screen: the window frame's top-left corner; error on Wayland, which does not tell applications where their windows are */
    call(command: "plugin:window|outer_position", payload?: { label?: string | null; }, options?: CallOptions): Promise<Point>;
    /** `{x, y}` on the screen: the top-left corner of the window's contents (below the title bar and menu bar); error on Wayland, as `outer_position` */
    call(command: "plugin:window|inner_position", payload?: { label?: string | null; }, options?: CallOptions): Promise<Point>;
    /** `{width, height}`: the window frame with its title bar. The frame excludes the invisible border (resize area or shadow) GTK keeps around it, which the X window includes */
    call(command: "plugin:window|outer_size", payload?: { label?: string | null; }, options?: CallOptions): Promise<Size>;
    /** `{width, height}`: the window's contents (the 1200 x 800 area the web view fills) */
    call(command: "plugin:window|inner_size", payload?: { label?: string | null; }, options?: CallOptions): Promise<Size>;
    /** the window's scale factor (physical pixels per logical pixel), e.g. `1`; on Wayland the output's own, also a fraction such as `1.5` (see [fractional scales](#fractional-scales-on-wayland)) */
    call(command: "plugin:window|scale_factor", payload?: { label?: string | null; }, options?: CallOptions): Promise<number>;
    /** `"light"` or `"dark"`: a theme forced on the program (`GTK_THEME`, e.g. `Adwaita:dark`) by its variant; otherwise the desktop's colour-scheme preference (the settings portal's `org.freedesktop.appearance` `color-scheme` on the session bus); with no preference or no portal, GTK's dark-theme setting and theme name. The page's `prefers-color-scheme` follows the same answer */
    call(command: "plugin:window|theme", payload?: { label?: string | null; }, options?: CallOptions): Promise<"light" | "dark">;
    /** the window's title */
    call(command: "plugin:window|title", payload?: { label?: string | null; }, options?: CallOptions): Promise<string>;
    /** `true` or `false`. On Linux `is_maximizable` is `is_resizable` (GTK has no separate switch), `is_minimizable` is always `true` (the window manager decides), `is_always_on_top` is what the window manager reports (on X11 its `_NET_WM_STATE_ABOVE`). On Wayland `is_minimized` and `is_always_on_top` are always `false`: compositors tell applications neither */
    call(command: "plugin:window|is_always_on_top", payload?: { label?: string | null; }, options?: CallOptions): Promise<boolean>;
    /** `true` or `false`. On Linux `is_maximizable` is `is_resizable` (GTK has no separate switch), `is_minimizable` is always `true` (the window manager decides), `is_always_on_top` is what the window manager reports (on X11 its `_NET_WM_STATE_ABOVE`). On Wayland `is_minimized` and `is_always_on_top` are always `false`: compositors tell applications neither */
    call(command: "plugin:window|is_closable", payload?: { label?: string | null; }, options?: CallOptions): Promise<boolean>;
    /** `true` or `false`. On Linux `is_maximizable` is `is_resizable` (GTK has no separate switch), `is_minimizable` is always `true` (the window manager decides), `is_always_on_top` is what the window manager reports (on X11 its `_NET_WM_STATE_ABOVE`). On Wayland `is_minimized` and `is_always_on_top` are always `false`: compositors tell applications neither */
    call(command: "plugin:window|is_decorated", payload?: { label?: string | null; }, options?: CallOptions): Promise<boolean>;
    /** `true` or `false`. On Linux `is_maximizable` is `is_resizable` (GTK has no separate switch), `is_minimizable` is always `true` (the window manager decides), `is_always_on_top` is what the window manager reports (on X11 its `_NET_WM_STATE_ABOVE`). On Wayland `is_minimized` and `is_always_on_top` are always `false`: compositors tell applications neither */
    call(command: "plugin:window|is_enabled", payload?: { label?: string | null; }, options?: CallOptions): Promise<boolean>;
    /** `true` or `false`. On Linux `is_maximizable` is `is_resizable` (GTK has no separate switch), `is_minimizable` is always `true` (the window manager decides), `is_always_on_top` is what the window manager reports (on X11 its `_NET_WM_STATE_ABOVE`). On Wayland `is_minimized` and `is_always_on_top` are always `false`: compositors tell applications neither */
    call(command: "plugin:window|is_focused", payload?: { label?: string | null; }, options?: CallOptions): Promise<boolean>;
    /** `true` or `false`. On Linux `is_maximizable` is `is_resizable` (GTK has no separate switch), `is_minimizable` is always `true` (the window manager decides), `is_always_on_top` is what the window manager reports (on X11 its `_NET_WM_STATE_ABOVE`). On Wayland `is_minimized` and `is_always_on_top` are always `false`: compositors tell applications neither */
    call(command: "plugin:window|is_fullscreen", payload?: { label?: string | null; }, options?: CallOptions): Promise<boolean>;
    /** `true` or `false`. On Linux `is_maximizable` is `is_resizable` (GTK has no separate switch), `is_minimizable` is always `true` (the window manager decides), `is_always_on_top` is what the window manager reports (on X11 its `_NET_WM_STATE_ABOVE`). On Wayland `is_minimized` and `is_always_on_top` are always `false`: compositors tell applications neither */
    call(command: "plugin:window|is_maximizable", payload?: { label?: string | null; }, options?: CallOptions): Promise<boolean>;
    /** `true` or `false`. On Linux `is_maximizable` is `is_resizable` (GTK has no separate switch), `is_minimizable` is always `true` (the window manager decides), `is_always_on_top` is what the window manager reports (on X11 its `_NET_WM_STATE_ABOVE`). On Wayland `is_minimized` and `is_always_on_top` are always `false`: compositors tell applications neither */
    call(command: "plugin:window|is_maximized", payload?: { label?: string | null; }, options?: CallOptions): Promise<boolean>;
    /** `true` or `false`. On Linux `is_maximizable` is `is_resizable` (GTK has no separate switch), `is_minimizable` is always `true` (the window manager decides), `is_always_on_top` is what the window manager reports (on X11 its `_NET_WM_STATE_ABOVE`). On Wayland `is_minimized` and `is_always_on_top` are always `false`: compositors tell applications neither */
    call(command: "plugin:window|is_minimizable", payload?: { label?: string | null; }, options?: CallOptions): Promise<boolean>;
    /** `true` or `false`. On Linux `is_maximizable` is `is_resizable` (GTK has no separate switch), `is_minimizable` is always `true` (the window manager decides), `is_always_on_top` is what the window manager reports (on X11 its `_NET_WM_STATE_ABOVE`). On Wayland `is_minimized` and `is_always_on_top` are always `false`: compositors tell applications neither */
    call(command: "plugin:window|is_minimized", payload?: { label?: string | null; }, options?: CallOptions): Promise<boolean>;
    /** `true` or `false`. On Linux `is_maximizable` is `is_resizable` (GTK has no separate switch), `is_minimizable` is always `true` (the window manager decides), `is_always_on_top` is what the window manager reports (on X11 its `_NET_WM_STATE_ABOVE`). On Wayland `is_minimized` and `is_always_on_top` are always `false`: compositors tell applications neither */
    call(command: "plugin:window|is_resizable", payload?: { label?: string | null; }, options?: CallOptions): Promise<boolean>;
    /** `true` or `false`. On Linux `is_maximizable` is `is_resizable` (GTK has no separate switch), `is_minimizable` is always `true` (the window manager decides), `is_always_on_top` is what the window manager reports (on X11 its `_NET_WM_STATE_ABOVE`). On Wayland `is_minimized` and `is_always_on_top` are always `false`: compositors tell applications neither */
    call(command: "plugin:window|is_visible", payload?: { label?: string | null; }, options?: CallOptions): Promise<boolean>;
    /** `[{label: "main", windowLabel: "main"}]` */
    call(command: "plugin:webview|get_all_webviews", payload?: Record<string, never>, options?: CallOptions): Promise<WebviewPlace[]>;
    /** `{x, y}`: the web view's top-left corner relative to the window's (outer) corner */
    call(command: "plugin:webview|webview_position", payload?: { label?: string | null; }, options?: CallOptions): Promise<Point>;
    /** `{width, height}` of the web view */
    call(command: "plugin:webview|webview_size", payload?: { label?: string | null; }, options?: CallOptions): Promise<Size>;
    /** `null`; nothing happens: the shell has no developer tools */
    call(command: "plugin:webview|internal_toggle_devtools", payload?: Record<string, never>, options?: CallOptions): Promise<null>;
    /** an image id. The pixels are RGBA, 8 bits a channel, not premultiplied, rows top to bottom: exactly 4 x width x height bytes */
    call(command: "plugin:image|new", payload: { rgba: number[] | Uint8Array; width: number; height: number; } | ArrayBuffer | ArrayBufferView | number[], options?: CallOptions): Promise<number>;
    /** an image id. PNG, JPEG, GIF (first frame), BMP or ICO (the largest icon; an icon file holding a palette icon of fewer than 8 bits a pixel is refused: `the ICO image's <w>x<h> icon has <n> bits a pixel, which the shell does not read: ...`) */
    call(command: "plugin:image|from_bytes", payload: { bytes: number[] | Uint8Array; } | ArrayBuffer | ArrayBufferView | number[], options?: CallOptions): Promise<number>;
    /** an image id; formats as for `from_bytes` */
    call(command: "plugin:image|from_path", payload: { path: string; }, options?: CallOptions): Promise<number>;
    /** the pixels as raw bytes (an `ArrayBuffer`), RGBA as for `new` */
    call(command: "plugin:image|rgba", payload: { rid: number; }, options?: CallOptions): Promise<ArrayBuffer>;
    /** `{width, height}` */
    call(command: "plugin:image|size", payload: { rid: number; }, options?: CallOptions): Promise<Size>;
    /** the new object's descriptor `{rid, id, kind}` */
    call(command: "plugin:menu|new", payload: { kind: "menu" | "submenu" | "item" | "check" | "icon" | "separator" | "predefined"; id?: string | null; text?: string | null; enabled?: boolean | null; checked?: boolean | null; accelerator?: string | null; icon?: number | null; command?: "about" | "services" | "hide" | "hide-others" | "quit" | "close-window" | "undo" | "redo" | "cut" | "copy" | "paste" | "select-all" | "fullscreen" | "minimize" | "zoom"; items?: number | number[] | null; }, options?: CallOptions): Promise<MenuDescriptor>;
    /** the descriptor of a new menu holding the standard menu bar (its submenus and commands as objects of their own) */
    call(command: "plugin:menu|create_default", payload?: Record<string, never>, options?: CallOptions): Promise<MenuDescriptor>;
    /** `null`; the items go at the end, in the order given */
    call(command: "plugin:menu|append", payload: { rid: number; items: number | number[]; }, options?: CallOptions): Promise<null>;
    /** `null`; the items go at the start, in the order given */
    call(command: "plugin:menu|prepend", payload: { rid: number; items: number | number[]; }, options?: CallOptions): Promise<null>;
    /** `null`; the items go before the item at `position` (0 = first; the number of items = the end) */
    call(command: "plugin:menu|insert", payload: { rid: number; items: number | number[]; position: number; }, options?: CallOptions): Promise<null>;
    /** `null`; the item's first appearance in that menu is taken out (error if it is not there) */
    call(command: "plugin:menu|remove", payload: { rid: number; item: number; }, options?: CallOptions): Promise<null>;
    /** the descriptor of the item taken out */
    call(command: "plugin:menu|remove_at", payload: { rid: number; position: number; }, options?: CallOptions): Promise<MenuDescriptor>;
    /** the menu's items, in order, as descriptors */
    call(command: "plugin:menu|items", payload: { rid: number; }, options?: CallOptions): Promise<MenuDescriptor[]>;
    /** the descriptor of the first item with that `id` in the menu or its submenus (depth first), or `null` */
    call(command: "plugin:menu|get", payload: { rid: number; id: string; }, options?: CallOptions): Promise<MenuDescriptor | null>;
    /** the text. Menus and separators have none */
    call(command: "plugin:menu|text", payload: { rid: number; }, options?: CallOptions): Promise<string>;
    /** `null` */
    call(command: "plugin:menu|set_text", payload: { rid: number; text: string; }, options?: CallOptions): Promise<null>;
    /** `true` or `false`. A disabled item shows greyed out and cannot be chosen */
    call(command: "plugin:menu|is_enabled", payload: { rid: number; }, options?: CallOptions): Promise<boolean>;
    /** `null` */
    call(command: "plugin:menu|set_enabled", payload: { rid: number; enabled: boolean; }, options?: CallOptions): Promise<null>;
    /** `true` or `false`; check items only */
    call(command: "plugin:menu|is_checked", payload: { rid: number; }, options?: CallOptions): Promise<boolean>;
    /** `null`; check items only */
    call(command: "plugin:menu|set_checked", payload: { rid: number; checked: boolean; }, options?: CallOptions): Promise<null>;
    /** `null`; plain, check and icon items only */
    call(command: "plugin:menu|set_accelerator", payload: { rid: number; accelerator?: string | null; }, options?: CallOptions): Promise<null>;
    /** `null`; icon items only. The item keeps the picture even if the image id is closed */
    call(command: "plugin:menu|set_icon", payload: { rid: number; icon?: number | null; }, options?: CallOptions): Promise<null>;
    /** `null`; the menu becomes the menu bar below the window's title bar, and shows every later change to it or its items */
    call(command: "plugin:menu|set_as_app_menu", payload: { rid: number; }, options?: CallOptions): Promise<null>;
    /** `null`; on Linux the same as `set_as_app_menu`: the application's menu bar is the one its window shows */
    call(command: "plugin:menu|set_as_window_menu", payload: { rid: number; label?: string | null; }, options?: CallOptions): Promise<null>;
    /** `null` once the menu is open; choosing an item raises `menu-item-activated`. Opening another pop-up closes the one before */
    call(command: "plugin:menu|popup", payload: { rid: number; label?: string | null; at?: Point | null; }, options?: CallOptions): Promise<null>;
    /** `null`; nothing happens: Linux has no special Window or Help menu */
    call(command: "plugin:menu|set_as_windows_menu_for_nsapp", payload: { rid: number; }, options?: CallOptions): Promise<null>;
    /** `null`; nothing happens: Linux has no special Window or Help menu */
    call(command: "plugin:menu|set_as_help_menu_for_nsapp", payload: { rid: number; }, options?: CallOptions): Promise<null>;
    /** the tray icon's resource id, once the status bar has taken the icon */
    call(command: "plugin:tray|new", payload?: { id?: string; icon?: number | null; title?: string | null; tooltip?: string | null; menu?: number | null; showMenuOnLeftClick?: boolean; visible?: boolean; iconAsTemplate?: boolean; tempDirPath?: string | null; }, options?: CallOptions): Promise<number>;
    /** the resource id of the tray icon with that `id`, or `null` */
    call(command: "plugin:tray|get_by_id", payload: { id: string; }, options?: CallOptions): Promise<number | null>;
    /** `null`; the icon leaves the status bar and its resource id is released (error for an unknown `id`) */
    call(command: "plugin:tray|remove_by_id", payload: { id: string; }, options?: CallOptions): Promise<null>;
    /** `null` */
    call(command: "plugin:tray|set_icon", payload: { rid: number; icon: number | null; }, options?: CallOptions): Promise<null>;
    /** `null` */
    call(command: "plugin:tray|set_title", payload: { rid: number; title: string | null; }, options?: CallOptions): Promise<null>;
    /** `null` */
    call(command: "plugin:tray|set_tooltip", payload: { rid: number; tooltip: string | null; }, options?: CallOptions): Promise<null>;
    /** `null` */
    call(command: "plugin:tray|set_menu", payload: { rid: number; menu: number | null; }, options?: CallOptions): Promise<null>;
    /** `null` */
    call(command: "plugin:tray|set_show_menu_on_left_click", payload: { rid: number; showMenuOnLeftClick: boolean; }, options?: CallOptions): Promise<null>;
    /** `null` */
    call(command: "plugin:tray|set_visible", payload: { rid: number; visible: boolean; }, options?: CallOptions): Promise<null>;
    /** `null`; accepted and kept, no effect on Linux (template icons are a macOS notion) */
    call(command: "plugin:tray|set_icon_as_template", payload: { rid: number; asTemplate: boolean; }, options?: CallOptions): Promise<null>;
    /** `null`; accepted and kept, no effect on Linux: the icon's pixels travel over D-Bus, so no file is written */
    call(command: "plugin:tray|set_temp_dir_path", payload: { rid: number; path: string | null; }, options?: CallOptions): Promise<null>;

    /** Keeps `callback` under a new id (for event handlers); `once` drops it after one run. */
    registerCallback(callback: (value: any) => void, once?: boolean): number;
    unregisterCallback(id: number): void;
    readonly metadata: {
      window: { label: string };
      webview: { label: string; windowLabel: string };
    };
  }

  interface Events {
    /** After it, events of that listener already on their way are dropped. */
    unregisterListener(event: string, listenerId: number): void;
  }
}

/** Present only inside Tallowick Desktop (see `isTallowickShell`). */
declare var ShellBridge: TallowickShell.Bridge;
declare var ShellEvents: TallowickShell.Events;

interface Window {
  /** `true` when the page runs inside Tallowick Desktop. */
  readonly isTallowickShell?: true;
}
