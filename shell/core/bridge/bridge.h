#pragma once
// The bridge: takes one call from a page, checks it and hands it to its operation.

#include <map>
#include <string>
#include <string_view>

#include "access_decision_cache.h"
#include "access_rules.h"
#include "message.h"
#include "operation.h"
#include "reply.h"

namespace tallowick::shell::bridge {

class Bridge {
public:
    Bridge(const AccessRules& rules, std::string launch_key)
        : decisions_(rules), launch_key_(std::move(launch_key)) {}

    void add_group(std::string name, OperationGroup group);

    [[nodiscard]] const std::string& launch_key() const { return launch_key_; }

    // The checks, in order:
    // 1. The launch key. Without the right one the call is dropped: the operation never
    //    runs and the caller learns nothing.
    // 2. The access rules, for the caller's window and web view and the origin the message
    //    carries. That origin counts only if it is the origin of the document that the
    //    caller's main frame shows now (`document_origin`); a message from a document
    //    that is being replaced is treated as coming from an opaque origin.
    // 3. The operation: an allowed key whose group does not know it is answered
    //    "Command <operation> not found".
    // 4. The payload's nesting (check_payload_depth): no argument deeper than
    //    kMaxJsonDepth levels, so that no operation copies or writes a deeper tree.
    void handle(const BridgeMessage& message, const Caller& caller,
                std::string_view document_origin, Responder responder);

private:
    AccessDecisionCache decisions_;
    std::string launch_key_;
    std::map<std::string, OperationGroup, std::less<>> groups_;
};

}  // namespace tallowick::shell::bridge
