// The languages pages see: GLib's locale names, converted by the core, handed to WebKit.
#include "preferred_languages.h"

#include <string>
#include <string_view>
#include <vector>

#include "language_tags.h"

namespace tallowick::shell::gtk {

void apply_preferred_languages(WebKitWebContext* context) {
    std::vector<std::string_view> locale_names;
    for (const gchar* const* name = g_get_language_names(); *name != nullptr; ++name) {
        locale_names.emplace_back(*name);
    }
    const std::vector<std::string> tags = preferred_language_tags(locale_names);

    std::vector<const gchar*> languages;
    languages.reserve(tags.size() + 1);
    for (const std::string& tag : tags) languages.push_back(tag.c_str());
    languages.push_back(nullptr);
    webkit_web_context_set_preferred_languages(context, languages.data());
}

}  // namespace tallowick::shell::gtk
