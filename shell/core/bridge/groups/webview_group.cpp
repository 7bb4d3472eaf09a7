#include "groups.h"

namespace tallowick::shell::bridge {
namespace {

// The web view a call names: its "label" argument, else the caller's web view.
std::expected<std::string, std::string> webview_label_argument(const Call& call) {
    auto label = optional_text_argument(call, "label");
    if (!label) return std::unexpected(label.error());
    return label->value_or(call.caller.webview_label);
}

}  // namespace

OperationGroup webview_group(Host& host) {
    OperationGroup group;
    group["get_all_webviews"] = answer_now([&host](const Call&) -> Answer {
        Json list = Json::array();
        for (const Host::WebViewPlace& place : host.web_views()) {
            list.push_back({{"label", place.label}, {"windowLabel", place.window_label}});
        }
        return list;
    });
    group["webview_position"] = answer_now([&host](const Call& call) -> Answer {
        auto label = webview_label_argument(call);
        if (!label) return std::unexpected(label.error());
        auto bounds = host.webview_bounds(*label);
        if (!bounds) return std::unexpected(bounds.error());
        return point_json(bounds->position);
    });
    group["webview_size"] = answer_now([&host](const Call& call) -> Answer {
        auto label = webview_label_argument(call);
        if (!label) return std::unexpected(label.error());
        auto bounds = host.webview_bounds(*label);
        if (!bounds) return std::unexpected(bounds.error());
        return size_json(bounds->size);
    });
    // The shell ships without the engine's developer tools, so there is nothing to show;
    // the call is answered so that a page's shortcut handler does not fail.
    group["internal_toggle_devtools"] = answer_now([](const Call&) -> Answer { return Json(); });
    return group;
}

}  // namespace tallowick::shell::bridge
