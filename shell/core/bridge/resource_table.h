#pragma once
// Objects that pages create through the bridge (images, menus, menu items, tray icons),
// kept by the shell under numeric identifiers until a page closes them.

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tallowick::shell::bridge {

enum class ResourceKind : std::uint8_t { image, menu, menu_item, tray_icon };

[[nodiscard]] std::string_view resource_kind_name(ResourceKind kind);
// The name with its indefinite article: "an image", "a menu".
[[nodiscard]] std::string a_resource_kind(ResourceKind kind);

// Who made a kept value: the web view whose document asked for it, and the memory it holds
// (counted per kind, for budgets such as the one on images).
struct ResourceOrigin {
    std::string webview_label;
    std::uint64_t bytes = 0;
};

class ResourceTable {
public:
    // Keeps `value` and returns its new identifier.
    std::uint32_t add(ResourceKind kind, std::shared_ptr<void> value, ResourceOrigin origin = {});

    // The value kept under `id`, which must be of `kind`.
    [[nodiscard]] std::expected<std::shared_ptr<void>, std::string> get(std::uint32_t id,
                                                                        ResourceKind kind) const;

    // The kind of the value kept under `id`, or nothing when there is none.
    [[nodiscard]] std::optional<ResourceKind> kind_of(std::uint32_t id) const;

    // Releases the value kept under `id`.
    [[nodiscard]] std::expected<void, std::string> close(std::uint32_t id);

    [[nodiscard]] std::size_t size() const { return entries_.size(); }

    // The bytes that the kept values of `kind` hold, as their origins gave them.
    [[nodiscard]] std::uint64_t bytes(ResourceKind kind) const;

    // The main frame of `webview_label` has a new document: the images the old one made are
    // released (menus and tray icons that show one keep their own reference to it).
    void document_committed(std::string_view webview_label);

private:
    struct Entry {
        ResourceKind kind;
        std::shared_ptr<void> value;
        ResourceOrigin origin;
    };
    std::map<std::uint32_t, Entry> entries_;
    std::uint32_t next_id_ = 1;
};

}  // namespace tallowick::shell::bridge
