#pragma once
// What a failed load's NSError (its domain and code) means for the core's load recovery.

#include <cstdint>
#include <string_view>

#include "load_recovery.h"

namespace tallowick::shell::cocoa {

// NSURLErrorCancelled: a newer load, or a navigation decision, stopped it.
inline constexpr std::int64_t kUrlErrorCancelled = -999;
// WebKitErrorDomain: the address or the response is not one WebKit shows.
inline constexpr std::int64_t kWebKitErrorCannotShowMimeType = 100;
inline constexpr std::int64_t kWebKitErrorCannotShowUrl = 101;
// WebKitErrorDomain: the load ended because a navigation decision turned it down.
inline constexpr std::int64_t kWebKitErrorFrameLoadInterrupted = 102;

// Everything else (the site could not be reached, its certificate was refused) is a
// network failure.
[[nodiscard]] engine::LoadFailure load_failure_kind(std::string_view domain, std::int64_t code);

}  // namespace tallowick::shell::cocoa
