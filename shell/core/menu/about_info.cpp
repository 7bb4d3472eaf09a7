#include "about_info.h"

namespace tallowick::shell {

std::optional<std::vector<AboutPanelOption>> about_panel_options(
    const std::optional<AboutInfo>& info) {
    if (!info) return std::nullopt;
    std::vector<AboutPanelOption> options;
    if (info->name) options.push_back(AboutPanelOption::name);
    if (info->version) options.push_back(AboutPanelOption::version);
    if (info->short_version) options.push_back(AboutPanelOption::short_version);
    if (info->copyright) options.push_back(AboutPanelOption::copyright);
    if (info->icon) options.push_back(AboutPanelOption::icon);
    if (info->credits) options.push_back(AboutPanelOption::credits);
    return options;
}

}  // namespace tallowick::shell
