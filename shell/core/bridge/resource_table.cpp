#include "resource_table.h"

namespace tallowick::shell::bridge {
namespace {

std::string no_resource(std::uint32_t id) {
    return "there is no resource with the identifier " + std::to_string(id);
}

}  // namespace

std::string_view resource_kind_name(ResourceKind kind) {
    switch (kind) {
        case ResourceKind::image:
            return "image";
        case ResourceKind::menu:
            return "menu";
        case ResourceKind::menu_item:
            return "menu item";
        case ResourceKind::tray_icon:
            return "tray icon";
    }
    return "resource";
}

std::string a_resource_kind(ResourceKind kind) {
    const std::string_view name = resource_kind_name(kind);
    return (name.front() == 'i' ? "an " : "a ") + std::string(name);
}

std::uint32_t ResourceTable::add(ResourceKind kind, std::shared_ptr<void> value,
                                 ResourceOrigin origin) {
    while (next_id_ == 0 || entries_.contains(next_id_)) ++next_id_;
    const std::uint32_t id = next_id_++;
    entries_.emplace(id, Entry{kind, std::move(value), std::move(origin)});
    return id;
}

std::uint64_t ResourceTable::bytes(ResourceKind kind) const {
    std::uint64_t total = 0;
    for (const auto& [id, entry] : entries_) {
        if (entry.kind == kind) total += entry.origin.bytes;
    }
    return total;
}

void ResourceTable::document_committed(std::string_view webview_label) {
    std::erase_if(entries_, [&](const auto& entry) {
        return entry.second.kind == ResourceKind::image &&
               entry.second.origin.webview_label == webview_label;
    });
}

std::expected<std::shared_ptr<void>, std::string> ResourceTable::get(std::uint32_t id,
                                                                     ResourceKind kind) const {
    const auto found = entries_.find(id);
    if (found == entries_.end()) return std::unexpected(no_resource(id));
    if (found->second.kind != kind) {
        return std::unexpected("the resource " + std::to_string(id) + " is " +
                               a_resource_kind(found->second.kind) + ", not " +
                               a_resource_kind(kind));
    }
    return found->second.value;
}

std::optional<ResourceKind> ResourceTable::kind_of(std::uint32_t id) const {
    const auto found = entries_.find(id);
    if (found == entries_.end()) return std::nullopt;
    return found->second.kind;
}

std::expected<void, std::string> ResourceTable::close(std::uint32_t id) {
    if (entries_.erase(id) == 0) return std::unexpected(no_resource(id));
    return {};
}

}  // namespace tallowick::shell::bridge
