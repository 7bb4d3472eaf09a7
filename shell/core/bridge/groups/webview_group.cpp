#include "groups.h"

namespace tallowick::shell::bridge {
namespace {

// The web view a call names: its "label" argument, else the caller's web view.
std::string webview_label(const Call& call, const Args& args) {
    return args.optional_text("label").value_or(call.caller.webview_label);
}

const OperationTable<Host>& webview_operations() {
    static const OperationTable<Host> table = {
        {.name = "get_all_webviews",
         .result = "`[{label: \"main\", windowLabel: \"main\"}]`",
         .result_type = "WebviewPlace[]",
         .answer = [](Host& host, const Call&, const Args&) -> Answer {
             Json list = Json::array();
             for (const Host::WebViewPlace& place : host.web_views()) {
                 list.push_back({{"label", place.label}, {"windowLabel", place.window_label}});
             }
             return list;
         }},
        {.name = "webview_position",
         .args = {arg::optional_text("label")},
         .result = "`{x, y}`: the web view's top-left corner relative to the window's (outer) "
                   "corner",
         .result_type = "Point",
         .answer = [](Host& host, const Call& call, const Args& args) -> Answer {
             TRY_ASSIGN(bounds, host.webview_bounds(webview_label(call, args)));
             return point_json(bounds.position);
         }},
        {.name = "webview_size",
         .args = {arg::optional_text("label")},
         .result = "`{width, height}` of the web view",
         .result_type = "Size",
         .answer = [](Host& host, const Call& call, const Args& args) -> Answer {
             TRY_ASSIGN(bounds, host.webview_bounds(webview_label(call, args)));
             return size_json(bounds.size);
         }},
        // The shell ships without the engine's developer tools, so there is nothing to show;
        // the call is answered so that a page's shortcut handler does not fail.
        {.name = "internal_toggle_devtools",
         .result = "`null`; nothing happens: the shell has no developer tools",
         .result_type = "null",
         .answer = [](Host&, const Call&, const Args&) -> Answer { return Json(); }},
    };
    return table;
}

}  // namespace

OperationGroup webview_group(Host& host) { return make_group(webview_operations(), host); }

std::vector<OperationDoc> webview_operation_docs() { return docs_of(webview_operations()); }

}  // namespace tallowick::shell::bridge
