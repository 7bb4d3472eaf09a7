#include "reference.h"

#include "groups.h"
#include "page_events.h"

namespace tallowick::page_api {

using shell::bridge::ArgSpec;
using shell::bridge::ArgType;
using shell::bridge::Listing;
using shell::bridge::OperationDoc;
using shell::bridge::RawPayload;

namespace {

constexpr std::string_view kRegenerate = "cmake --build build --target update-page-api";

std::string command_key(std::string_view group, std::string_view operation) {
    return "plugin:" + std::string(group) + "|" + std::string(operation);
}

// `{a, b?}`, or "–" for none.
std::string argument_list(const OperationDoc& operation) {
    if (operation.args.empty()) return "–";
    std::string list = "`{";
    for (std::size_t index = 0; index < operation.args.size(); ++index) {
        const ArgSpec& spec = operation.args[index];
        if (index > 0) list += ", ";
        list += spec.name;
        if (spec.may_be_left_out()) list += "?";
    }
    return list + "}`";
}

std::string row(std::string_view first, std::string_view second, std::string_view third) {
    return "| " + std::string(first) + " | " + std::string(second) + " | " + std::string(third) +
           " |\n";
}

// The rows of a table, where a row listed beside the previous one adds its name to it.
struct Row {
    std::string name;
    std::string arguments;
    std::string result;
};

std::string table(std::string_view header, const std::vector<Row>& rows) {
    std::string text = std::string(header) + "|---|---|---|\n";
    for (const Row& each : rows) text += row(each.name, each.arguments, each.result);
    return text;
}

std::string quote(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string type_of(const ArgSpec& spec) {
    if (!spec.type_script.empty()) return std::string(spec.type_script);
    std::string type;
    {
        switch (spec.type) {
            case ArgType::text:
                type = "string";
                break;
            case ArgType::texts:
                type = "string[]";
                break;
            case ArgType::choice:
                for (std::size_t index = 0; index < spec.choices.size(); ++index) {
                    if (index > 0) type += " | ";
                    type += quote(spec.choices[index]);
                }
                break;
            case ArgType::u32:
            case ArgType::number:
            case ArgType::resource:
                type = "number";
                break;
            case ArgType::boolean:
                type = "boolean";
                break;
            case ArgType::json:
                type = "unknown";
                break;
            case ArgType::bytes:
                type = "number[] | Uint8Array";
                break;
            case ArgType::resources:
                type = "number | number[]";
                break;
            case ArgType::point:
                type = "Point";
                break;
        }
    }
    if (spec.nullable || spec.presence == shell::bridge::Presence::defaulted) type += " | null";
    return type;
}

// `{ a: string; b?: number }`, or an object without members for none.
std::string payload_type(const OperationDoc& operation) {
    if (operation.args.empty()) return "Record<string, never>";
    std::string type = "{ ";
    for (const ArgSpec& spec : operation.args) {
        type +=
            std::string(spec.name) + (spec.may_be_left_out() ? "?: " : ": ") + type_of(spec) + "; ";
    }
    type += "}";
    if (operation.raw == RawPayload::accepted)
        type += " | ArrayBuffer | ArrayBufferView | number[]";
    return type;
}

bool payload_may_be_left_out(const OperationDoc& operation) {
    for (const ArgSpec& spec : operation.args) {
        if (!spec.may_be_left_out()) return false;
    }
    return true;
}

// A documentation comment's text: no comment end inside.
std::string comment_text(std::string_view text) {
    std::string written(text);
    for (std::size_t at = written.find("*/"); at != std::string::npos; at = written.find("*/")) {
        written.replace(at, 2, "* /");
    }
    return written;
}

constexpr std::string_view kPrelude =
    R"(// The page API of Tallowick Desktop for the trading site's scripts: ShellBridge.call for each
// command the shell runs, with its arguments and its answer, and the events it raises.
// Generated from the shell's operation tables; do not edit (regenerate with
// `)";

constexpr std::string_view kTypes = R"(declare namespace TallowickShell {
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
)";

constexpr std::string_view kBridgeEnd = R"(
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
)";

}  // namespace

std::vector<GroupDocs> page_api_groups() {
    using namespace shell::bridge;
    return {
        {"app", app_operation_docs()},       {"event", event_operation_docs()},
        {"path", path_operation_docs()},     {"resources", resources_operation_docs()},
        {"window", window_operation_docs()}, {"webview", webview_operation_docs()},
        {"image", image_operation_docs()},   {"menu", menu_operation_docs()},
        {"tray", tray_operation_docs()},
    };
}

std::string operations_table(const std::vector<GroupDocs>& groups) {
    std::vector<Row> rows;
    for (const GroupDocs& group : groups) {
        for (const OperationDoc& operation : group.operations) {
            if (operation.listing == Listing::with_previous && !rows.empty()) {
                rows.back().name += ", `" + std::string(operation.name) + "`";
                continue;
            }
            rows.push_back({"`" + command_key(group.name, operation.name) + "`",
                            argument_list(operation) + std::string(operation.arguments_note),
                            std::string(operation.result)});
        }
    }
    return table("| Command | Arguments | Result |\n", rows);
}

std::string events_table() {
    std::string text = "| Event | Payload |\n|---|---|\n";
    std::string pending;
    std::string_view payload;
    for (const PageEvent& event : page_events()) {
        if (event.listing == Listing::with_previous && !pending.empty()) {
            pending += ", `" + std::string(event.name) + "`";
            continue;
        }
        if (!pending.empty()) text += "| " + pending + " | " + std::string(payload) + " |\n";
        pending = "`" + std::string(event.name) + "`";
        payload = event.payload;
    }
    if (!pending.empty()) text += "| " + pending + " | " + std::string(payload) + " |\n";
    return text;
}

std::string type_declarations(const std::vector<GroupDocs>& groups) {
    std::string text = std::string(kPrelude) + std::string(kRegenerate) + "`).\n\n";
    text += kTypes;
    text += "\n  /** The events the shell raises, by name, with their payloads. */\n";
    text += "  interface EventMap {\n";
    for (const PageEvent& event : page_events()) {
        text += "    " + quote(event.name) + ": " + std::string(event.payload_type) + ";\n";
    }
    text += "  }\n  type EventName = keyof EventMap;\n\n";
    text += "  interface Bridge {\n";
    std::string_view last_result;
    for (const GroupDocs& group : groups) {
        for (const OperationDoc& operation : group.operations) {
            if (operation.listing == Listing::own_row) last_result = operation.result;
            text += "    /** " + comment_text(last_result) + " */\n";
            text += "    call(command: " + quote(command_key(group.name, operation.name)) +
                    ", payload" + (payload_may_be_left_out(operation) ? "?" : "") + ": " +
                    payload_type(operation) + ", options?: CallOptions): Promise<" +
                    std::string(operation.result_type) + ">;\n";
        }
    }
    text += kBridgeEnd;
    return text;
}

std::vector<Section> readme_sections() {
    std::vector<GroupDocs> groups = page_api_groups();
    std::vector<GroupDocs> tray;
    std::erase_if(groups, [&tray](GroupDocs& group) {
        if (group.name != "tray") return false;
        tray.push_back(std::move(group));
        return true;
    });
    return {{"operations", operations_table(groups)},
            {"tray operations", operations_table(tray)},
            {"events", events_table()}};
}

std::string begin_marker(std::string_view section) {
    return "<!-- page-api " + std::string(section) +
           ": generated from the operation tables; edit them, then run `" +
           std::string(kRegenerate) + "` -->\n";
}

std::string end_marker(std::string_view section) {
    return "<!-- end of page-api " + std::string(section) + " -->\n";
}

std::optional<std::string> with_sections(std::string_view readme,
                                         const std::vector<Section>& sections,
                                         std::string& missing) {
    std::string text(readme);
    for (const Section& section : sections) {
        // The begin marker is found by its start, so that a change of its wording is
        // written too.
        const std::string begin_start = "<!-- page-api " + std::string(section.name) + ":";
        const std::size_t begin = text.find(begin_start);
        const std::size_t begin_end = begin == std::string::npos ? begin : text.find('\n', begin);
        const std::string end = end_marker(section.name);
        const std::size_t end_at =
            begin_end == std::string::npos ? begin_end : text.find(end, begin_end);
        if (end_at == std::string::npos) {
            missing = std::string(section.name);
            return std::nullopt;
        }
        text.replace(begin, end_at - begin, begin_marker(section.name) + section.text);
    }
    return text;
}

}  // namespace tallowick::page_api
