#pragma once
// The launch key: a secret made once per process and given only to the documents of the
// main frame, in their transport's closure. Every bridge message must carry it.

#include <expected>
#include <string>
#include <string_view>

namespace tallowick::shell::bridge {

inline constexpr std::size_t kLaunchKeyBytes = 16;
inline constexpr std::size_t kLaunchKeyLength = 20;  // Z85 text

// 16 bytes from the operating system's entropy source, as Z85 text; an error text if the
// system has no entropy to give.
[[nodiscard]] std::expected<std::string, std::string> make_launch_key();

// Compares in time that does not depend on where the texts differ.
[[nodiscard]] bool launch_keys_equal(std::string_view expected, std::string_view given);

}  // namespace tallowick::shell::bridge
