#include "groups.h"

namespace tallowick::shell::bridge {
namespace {

struct AppState {
    AppIdentity identity;
    EventHub& app_events;
};

const OperationTable<AppState>& app_operations() {
    static const OperationTable<AppState> table = {
        {.name = "name",
         .result = "`\"Tallowick\"`",
         .result_type = "string",
         .answer = [](AppState& app, const Call&, const Args&) -> Answer {
             return Json(app.identity.name);
         }},
        {.name = "version",
         .result = "the application's version, e.g. `\"0.1.0\"`",
         .result_type = "string",
         .answer = [](AppState& app, const Call&, const Args&) -> Answer {
             return Json(app.identity.version);
         }},
        {.name = "identifier",
         .result = "`\"com.tallowick.desktop\"`",
         .result_type = "string",
         .answer = [](AppState& app, const Call&, const Args&) -> Answer {
             return Json(app.identity.identifier);
         }},
        {.name = "shell_version",
         .result = "the shell's own version, e.g. `\"0.1.0\"`",
         .result_type = "string",
         .answer = [](AppState&, const Call&, const Args&) -> Answer {
             return Json(std::string(shell_version()));
         }},
        // The program is not started from an application bundle, so there is no bundle type.
        {.name = "bundle_type",
         .result = "`null` (not started from a package bundle)",
         .result_type = "null",
         .answer = [](AppState&, const Call&, const Args&) -> Answer { return Json(); }},
        // Application-level events. This platform raises none; listeners can still be
        // registered and removed, so that pages written for other platforms run unchanged.
        {.name = "register_listener",
         .args = {arg::text("event"), arg::u32("handler")},
         .result = "a listener id; this platform raises no application-level events",
         .result_type = "number",
         .answer = [](AppState& app, const Call& call, const Args& args) -> Answer {
             const std::string& event = args.text("event");
             if (!is_valid_event_name(event))
                 return std::unexpected("invalid event name \"" + event + "\"");
             return Json(app.app_events.listen(event, EventTarget{}, args.u32("handler"),
                                               call.caller.webview_label));
         }},
        {.name = "remove_listener",
         .args = {arg::text("event"), arg::u32("id")},
         .result = "`null`",
         .result_type = "null",
         .answer = [](AppState& app, const Call&, const Args& args) -> Answer {
             app.app_events.unlisten(args.text("event"), args.u32("id"));
             return Json();
         }},
    };
    return table;
}

}  // namespace

std::string_view shell_version() { return TALLOWICK_SHELL_VERSION; }

OperationGroup app_group(AppIdentity identity, EventHub& app_events) {
    auto state = std::make_shared<AppState>(AppState{std::move(identity), app_events});
    return make_group(app_operations(), *state, state);
}

std::vector<OperationDoc> app_operation_docs() { return docs_of(app_operations()); }

}  // namespace tallowick::shell::bridge
