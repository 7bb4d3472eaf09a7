#pragma once
// The permission catalogue: for each of the shell's operation groups, the permissions a
// grant can be built from and the group's "default" permission set.

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallowick {

// --- The operation table: every operation of the nine operation groups ---

// Whether an operation belongs to its group's "default" permission set, the set that
// the application's own pages are granted.
enum class DefaultSet : bool { excluded, included };

struct OperationEntry {
    std::string_view name;
    DefaultSet default_set;
};

struct OperationGroupEntry {
    std::string_view name;
    std::span<const OperationEntry> operations;  // sorted by name
};

// The nine operation groups, sorted by name.
[[nodiscard]] std::span<const OperationGroupEntry> operation_groups();

// --- The catalogue built from it ---

// The group with no operations of its own whose "default" set gathers the nine
// groups' "default" sets.
inline constexpr std::string_view kUmbrellaGroup = "core";
inline constexpr std::string_view kDefaultSetName = "default";

enum class PermissionEffect : std::uint8_t { allow, deny };

// One permission names one operation and carries no scope values.
struct Permission {
    std::string identifier;  // "allow-inner-size"
    PermissionEffect effect;
    std::string operation;  // "inner_size"
};

// A named set of permissions. A member is either a permission of the same entry
// ("allow-title") or a set of another entry written "<group>:<set>" ("window:default").
struct PermissionSet {
    std::string identifier;
    std::vector<std::string> members;
};

struct CatalogueEntry {
    std::vector<Permission> permissions;  // "allow-" and "deny-" for each operation
    std::vector<PermissionSet> sets;

    [[nodiscard]] const Permission* find_permission(std::string_view identifier) const;
    [[nodiscard]] const PermissionSet* find_set(std::string_view identifier) const;
};

// Entries by group name: the umbrella group and the nine operation groups.
using PermissionCatalogue = std::map<std::string, CatalogueEntry, std::less<>>;

[[nodiscard]] PermissionCatalogue make_permission_catalogue();

// "allow-" or "deny-" followed by the operation name with "_" written as "-".
[[nodiscard]] std::string permission_identifier(PermissionEffect effect,
                                                std::string_view operation);

}  // namespace tallowick
