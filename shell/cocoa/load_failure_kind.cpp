/*
 * Matches the domain before the code, because an error number has meaning only within its domain:
 * 102 is a cancellation under WebKitErrorDomain but a network failure under NSURLErrorDomain.
 */
#include "load_failure_kind.h"

namespace tallowick::shell::cocoa {

engine::LoadFailure load_failure_kind(std::string_view domain, std::int64_t code) {
    if (domain == "NSURLErrorDomain" && code == kUrlErrorCancelled) {
        return engine::LoadFailure::cancelled;
    }
    if (domain == "WebKitErrorDomain") {
        if (code == kWebKitErrorFrameLoadInterrupted) return engine::LoadFailure::cancelled;
        if (code == kWebKitErrorCannotShowMimeType || code == kWebKitErrorCannotShowUrl) {
            return engine::LoadFailure::cannot_show;
        }
    }
    return engine::LoadFailure::network;
}

}  // namespace tallowick::shell::cocoa
