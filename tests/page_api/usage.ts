// A trading page's script against the shell's page API. It only has to compile: each
// `@ts-expect-error` marks a misuse that the declarations must refuse (the compiler fails
// when such a line compiles).

async function usePageApi(): Promise<void> {
  if (!window.isTallowickShell) return;

  const name: string = await ShellBridge.call("plugin:app|name");
  const directory: string = await ShellBridge.call("plugin:path|resolve_directory", {
    directory: "AppData",
    path: "logs",
  });
  const joined: string = await ShellBridge.call("plugin:path|join", { paths: [name, directory] });
  const monitors: TallowickShell.Monitor[] = await ShellBridge.call(
    "plugin:window|available_monitors");
  const first = monitors[0];
  const scale: number = first === undefined ? 1 : first.scaleFactor;
  const size: TallowickShell.Size = await ShellBridge.call("plugin:window|inner_size", {});
  const theme: "light" | "dark" = await ShellBridge.call("plugin:window|theme");
  const maximized: boolean = await ShellBridge.call("plugin:window|is_maximized", { label: null });

  const handler = ShellBridge.registerCallback((value: TallowickShell.Event<"window-resized">) => {
    const resized: TallowickShell.Size = value.payload;
    console.log(resized.width * scale, size.height, theme, maximized, joined);
  });
  const listener: number = await ShellBridge.call("plugin:event|listen", {
    event: "window-resized",
    target: { kind: "window", label: "main" },
    handler,
  });
  ShellEvents.unregisterListener("window-resized", listener);

  const pixels = new Uint8Array(4 * 2 * 2);
  const image: number = await ShellBridge.call("plugin:image|new", { rgba: pixels, width: 2, height: 2 });
  await ShellBridge.call("plugin:image|new", pixels, {
    headers: { "Image-Width": "2", "Image-Height": "2" },
  });
  const rgba: ArrayBuffer = await ShellBridge.call("plugin:image|rgba", { rid: image });

  const item: TallowickShell.MenuDescriptor = await ShellBridge.call("plugin:menu|new", {
    kind: "item",
    id: "buy",
    text: "Buy",
    accelerator: "CommandOrControl+B",
    icon: null,
  });
  const menu = await ShellBridge.call("plugin:menu|new", { kind: "menu", items: [item.rid] });
  await ShellBridge.call("plugin:menu|popup", { rid: menu.rid, at: { x: 10, y: rgba.byteLength } });
  const found: TallowickShell.MenuDescriptor | null = await ShellBridge.call("plugin:menu|get", {
    rid: menu.rid,
    id: "buy",
  });
  const tray: number = await ShellBridge.call("plugin:tray|new");
  await ShellBridge.call("plugin:tray|set_title", { rid: tray, title: null });
  console.log(found, ShellBridge.metadata.window.label);

  // @ts-expect-error: a command the shell does not have
  await ShellBridge.call("plugin:app|nothing");
  // @ts-expect-error: a required argument left out
  await ShellBridge.call("plugin:path|join", {});
  // @ts-expect-error: an argument of the wrong type
  await ShellBridge.call("plugin:path|normalize", { path: 5 });
  // @ts-expect-error: a directory the shell does not know
  await ShellBridge.call("plugin:path|resolve_directory", { directory: "Nowhere" });
  // @ts-expect-error: a kind of menu object that does not exist
  await ShellBridge.call("plugin:menu|new", { kind: "radio" });
  // @ts-expect-error: the answer is a number, not a text
  const wrong: string = await ShellBridge.call("plugin:app|register_listener", { event: "e", handler });
  // @ts-expect-error: a setter's value must be given (null for the default)
  await ShellBridge.call("plugin:tray|set_title", { rid: tray });
  // @ts-expect-error: an event's payload is of that event's type
  const moved: TallowickShell.Event<"window-moved">["payload"] = { width: 1, height: 2 };
  console.log(wrong, moved);
}

usePageApi();
