#pragma once
// POSIX path texts, handled as texts: nothing here looks at the file system. The results
// follow the conventions page scripts know from the usual path helpers.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tallowick::shell::bridge::posix_path {

// Resolves "." and ".." and collapses repeated "/"; keeps a trailing "/"; "" -> ".".
[[nodiscard]] std::string normalize(std::string_view path);
// The non-empty parts joined with "/", then normalised; nothing to join -> ".".
[[nodiscard]] std::string join(std::span<const std::string> parts);
// From the last part backwards until a path is absolute, `working_directory` last; the
// result is normalised and has no trailing "/" (but "/" itself).
[[nodiscard]] std::string resolve(std::span<const std::string> parts,
                                  std::string_view working_directory);
[[nodiscard]] std::string dirname(std::string_view path);
// The last part; without `suffix` when the part ends with it (and is longer).
[[nodiscard]] std::string basename(std::string_view path, std::string_view suffix = {});
// From the last "." of the last part (not a leading one) to its end; "" if none.
[[nodiscard]] std::string extname(std::string_view path);
[[nodiscard]] bool is_absolute(std::string_view path);

}  // namespace tallowick::shell::bridge::posix_path
