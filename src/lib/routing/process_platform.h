#pragma once
// The few process calls whose form differs between C libraries (glibc, Apple's libc),
// one function each, so that the opener's code is the same everywhere.

#include <spawn.h>

#include <string_view>

namespace tallowick {

// Makes the spawned program start with no descriptor of ours above standard error open.
// Adds to `actions`, or to `flags` (the spawn attributes' flags), whichever the platform
// uses. Returns 0 or an errno value.
[[nodiscard]] int close_other_descriptors(posix_spawn_file_actions_t* actions, short& flags);

// The signal's abbreviation without "SIG" ("TERM" for 15), or "" when it has none.
[[nodiscard]] std::string_view signal_abbreviation(int number);

// Names the calling thread as debuggers and `ps -L` show it (cut to the 15 bytes the
// kernel keeps).
void name_current_os_thread(std::string_view name);

}  // namespace tallowick
