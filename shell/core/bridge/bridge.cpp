#include "bridge.h"

#include "command_key.h"
#include "launch_key.h"

namespace tallowick::shell::bridge {

void Bridge::add_group(std::string name, OperationGroup group) {
    groups_.insert_or_assign(std::move(name), std::move(group));
}

void Bridge::handle(const BridgeMessage& message, const Caller& caller,
                    std::string_view document_origin, Responder responder) {
    // 1.
    if (!launch_keys_equal(launch_key_, message.launch_key)) {
        responder.drop();
        return;
    }

    // 2. An opaque origin ("null") is refused every checked key.
    const std::string_view origin =
        message.origin == document_origin ? std::string_view(message.origin) : "null";
    BridgeAccess access =
        decisions_.decide(message.command, caller.window_label, caller.webview_label, origin);
    if (!access) {
        responder.answer(Reply::failure(std::move(access.error().message)));
        return;
    }

    // 3.
    const auto group = groups_.find(access->group);
    const auto operation = group == groups_.end() ? OperationGroup::const_iterator()
                                                  : group->second.find(access->operation);
    if (group == groups_.end() || operation == group->second.end()) {
        responder.answer(Reply::failure(operation_not_found_text(access->operation)));
        return;
    }
    // 4.
    if (auto shallow = check_payload_depth(message.payload, access->group, access->operation);
        !shallow) {
        responder.answer(Reply::failure(std::move(shallow.error())));
        return;
    }
    Call call{access->group, access->operation, message, caller, std::move(responder)};
    try {
        operation->second(call);
    } catch (const std::exception& error) {
        if (call.responder.pending()) {
            call.responder.answer(Reply::failure(message.command + " failed: " + error.what()));
        }
    }
}

}  // namespace tallowick::shell::bridge
