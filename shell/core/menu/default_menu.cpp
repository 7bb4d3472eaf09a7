#include "default_menu.h"

#include <span>
#include <utility>
#include <vector>

#include "menu_labels.h"
#include "utf8.h"

namespace tallowick::shell {
namespace {

enum class ItemKind { standard, separator, services, about };

// One row of a submenu. `names_application` items are labelled with `label`, a space and
// the running application's name.
struct ItemSpec {
    ItemKind kind = ItemKind::standard;
    std::string_view label{};
    bool names_application = false;
    std::string_view key{};  // empty: no key equivalent
    ModifierSet modifiers{};
    MenuAction action = MenuAction::terminate;
};

constexpr ItemSpec kSeparator{.kind = ItemKind::separator};
constexpr ModifierSet kCommand = Modifier::command;

constexpr ItemSpec kApplicationItems[] = {
    {.kind = ItemKind::about, .label = "About", .names_application = true},
    kSeparator,
    {.kind = ItemKind::services, .label = "Services"},
    kSeparator,
    {.label = "Hide",
     .names_application = true,
     .key = "h",
     .modifiers = kCommand,
     .action = MenuAction::hide},
    {.label = "Hide Others",
     .key = "h",
     .modifiers = Modifier::option | Modifier::command,
     .action = MenuAction::hide_other_applications},
    kSeparator,
    {.label = "Quit",
     .names_application = true,
     .key = "q",
     .modifiers = kCommand,
     .action = MenuAction::terminate},
};

constexpr ItemSpec kFileItems[] = {
    {.label = "Close Window",
     .key = "w",
     .modifiers = kCommand,
     .action = MenuAction::perform_close},
};

constexpr ItemSpec kEditItems[] = {
    {.label = "Undo", .key = "z", .modifiers = kCommand, .action = MenuAction::undo},
    {.label = "Redo",
     .key = "z",
     .modifiers = Modifier::shift | Modifier::command,
     .action = MenuAction::redo},
    kSeparator,
    {.label = "Cut", .key = "x", .modifiers = kCommand, .action = MenuAction::cut},
    {.label = "Copy", .key = "c", .modifiers = kCommand, .action = MenuAction::copy},
    {.label = "Paste", .key = "v", .modifiers = kCommand, .action = MenuAction::paste},
    {.label = "Select All", .key = "a", .modifiers = kCommand, .action = MenuAction::select_all},
};

constexpr ItemSpec kViewItems[] = {
    {.label = "Toggle Full Screen",
     .key = "f",
     .modifiers = Modifier::control | Modifier::command,
     .action = MenuAction::toggle_full_screen},
};

constexpr ItemSpec kWindowItems[] = {
    {.label = "Minimize",
     .key = "m",
     .modifiers = kCommand,
     .action = MenuAction::perform_miniaturize},
    {.label = "Zoom", .action = MenuAction::perform_zoom},
    kSeparator,
    {.label = "Close Window",
     .key = "w",
     .modifiers = kCommand,
     .action = MenuAction::perform_close},
};

struct BuildContext {
    std::string_view application_name;
    const AboutInfo* about;
};

std::expected<MenuItem, MenuError> make_item(const ItemSpec& spec, const BuildContext& context) {
    if (spec.kind == ItemKind::separator) return make_separator();

    std::string label(spec.label);
    if (spec.names_application) {
        auto named = name_bearing_label(spec.label, context.application_name);
        if (!named) return std::unexpected(std::move(named.error()));
        label = std::move(*named);
    }
    switch (spec.kind) {
        case ItemKind::services:
            return make_services_item(label);
        case ItemKind::about:
            return make_about_item(label, *context.about);
        default:
            break;
    }
    std::optional<KeyEquivalent> key_equivalent;
    if (!spec.key.empty()) {
        auto key = KeyEquivalent::make(spec.key, spec.modifiers);
        if (!key) return std::unexpected(std::move(key.error()));
        key_equivalent = *key;
    }
    return make_standard_item(label, key_equivalent, spec.action);
}

std::expected<Submenu, MenuError> make_submenu_from(
    std::string_view title, std::span<const ItemSpec> specs, const BuildContext& context,
    std::optional<std::string_view> fixed_id = std::nullopt) {
    std::vector<MenuItem> items;
    items.reserve(specs.size());
    for (const ItemSpec& spec : specs) {
        auto item = make_item(spec, context);
        if (!item) return std::unexpected(std::move(item.error()));
        items.push_back(std::move(*item));
    }
    return make_submenu(title, std::move(items), fixed_id);
}

std::expected<std::optional<std::string>, MenuError> optional_text(
    std::string_view what, const std::optional<std::string>& text) {
    if (text && !utf8::is_valid(*text)) {
        return std::unexpected(
            MenuError{"the About panel's " + std::string(what) + " is not valid UTF-8"});
    }
    return text;
}

}  // namespace

std::expected<AboutInfo, MenuError> make_about_info(const MenuProductInfo& product) {
    auto name = optional_text("name", product.package_name);
    if (!name) return std::unexpected(std::move(name.error()));
    auto version = optional_text("version", product.package_version);
    if (!version) return std::unexpected(std::move(version.error()));
    auto copyright = optional_text("copyright", product.copyright);
    if (!copyright) return std::unexpected(std::move(copyright.error()));
    auto publisher = optional_text("publisher", product.publisher);
    if (!publisher) return std::unexpected(std::move(publisher.error()));

    AboutInfo info;
    info.name = std::move(*name);
    info.version = std::move(*version);
    info.copyright = std::move(*copyright);
    if (*publisher) info.authors = std::vector<std::string>{std::move(**publisher)};
    return info;
}

std::expected<MenuBar, MenuError> build_default_menu(const MenuProductInfo& product,
                                                     std::string_view running_application_name) {
    // 1. The About panel's values.
    auto about = make_about_info(product);
    if (!about) return std::unexpected(std::move(about.error()));
    const BuildContext context{running_application_name, &*about};

    // 2-3. The two submenus the installer looks up by identifier.
    auto window = make_submenu_from("Window", kWindowItems, context, kWindowMenuId);
    if (!window) return std::unexpected(std::move(window.error()));
    auto help = make_submenu_from("Help", {}, context, kHelpMenuId);
    if (!help) return std::unexpected(std::move(help.error()));

    // 4. The application submenu, titled with the product name.
    auto application = make_submenu_from(product.product_name, kApplicationItems, context);
    if (!application) return std::unexpected(std::move(application.error()));

    // 5. File, Edit and View.
    auto file = make_submenu_from("File", kFileItems, context);
    if (!file) return std::unexpected(std::move(file.error()));
    auto edit = make_submenu_from("Edit", kEditItems, context);
    if (!edit) return std::unexpected(std::move(edit.error()));
    auto view = make_submenu_from("View", kViewItems, context);
    if (!view) return std::unexpected(std::move(view.error()));

    // 6. The bar, left to right.
    MenuBar bar{generate_menu_id(), {}};
    bar.entries.reserve(6);
    for (auto* submenu : {&*application, &*file, &*edit, &*view, &*window, &*help}) {
        bar.entries.push_back(MenuItem{std::move(*submenu)});
    }
    return bar;
}

}  // namespace tallowick::shell
