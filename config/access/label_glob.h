#pragma once
// Window and web view label patterns: shell-style globs ("*", "?", bracket classes;
// every other character, the backslash included, stands for itself).

#include <string_view>

namespace tallowick {

// True when `label` matches `pattern` as POSIX fnmatch() does with FNM_NOESCAPE.
// Labels and patterns containing a NUL byte never match: fnmatch would stop at the NUL
// and compare only the part before it.
[[nodiscard]] bool label_matches(std::string_view pattern, std::string_view label);

}  // namespace tallowick
