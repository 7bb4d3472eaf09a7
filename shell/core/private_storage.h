#pragma once
// Directories that only the user who runs the program can reach: the web engine keeps
// the website data there (cookies, local storage: the login), whatever the umask of the
// processes that write it.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "shell_error.h"

namespace tallowick::shell {

enum class EntryKind : std::uint8_t { directory, other };

// The permission bits an entry of a private directory keeps: its owner's only, and no
// execute bit on anything but a directory; so a directory ends up at most 0700, any
// other entry at most 0600. Never adds a bit: an entry that is already tighter stays as
// it is. Set-user-ID, set-group-ID and sticky bits go. `mode` may include the type bits.
[[nodiscard]] constexpr mode_t private_mode(mode_t mode, EntryKind kind) noexcept {
    return mode & (kind == EntryKind::directory ? mode_t{S_IRWXU} : mode_t{S_IRUSR | S_IWUSR});
}

// What make_private_directory did.
struct PrivateDirectory {
    bool created = false;       // the directory did not exist before
    std::size_t tightened = 0;  // entries whose modes were tightened, the directory included
    // Whether entries made inside from now on get private modes by themselves, whatever the
    // umask of the process that makes them (the file system supports inherited access
    // control lists). Where it is false, the directory's own mode still keeps everyone
    // else out, and the next call tightens what was made in between.
    bool new_entries_private = false;
    // Entries inside that could not be tightened, each with the reason. They stay behind
    // the private directory all the same.
    std::vector<std::string> problems;
};

// Makes `path` (absolute) a private directory and everything in it private:
// 1. Missing parents are created with mode 0700 exactly; existing parents are left as
//    they are.
// 2. A missing directory is created with mode 0700 exactly, whatever the umask; an
//    existing one is tightened (private_mode). It must be a directory of the effective
//    user's own: a symbolic link in its place is never followed (that could change the
//    modes of someone else's files), and is an error, like an entry of another user's.
// 3. Every entry inside, at any depth, that belongs to the effective user is tightened
//    (private_mode); symbolic links are neither followed nor changed, and entries of
//    other users are left alone.
// 4. Where the system allows it, the directory and every directory inside are given a
//    default access control list that leaves group and others nothing, so that what other
//    processes (the web engine's) create inside later is private as well.
// Errors concern the directory itself; trouble with entries inside goes to `problems`.
[[nodiscard]] std::expected<PrivateDirectory, ShellError> make_private_directory(
    const std::string& path);

// Creates `name` (one path component) in the private directory `directory` as an empty
// file with mode 0600 exactly, unless an entry of that name exists already (that is left
// as it is, content and all). A database engine that finds the empty file uses it as an
// empty database, and gives its journals the database file's mode.
[[nodiscard]] std::expected<void, ShellError> make_private_file(const std::string& directory,
                                                                std::string_view name);

}  // namespace tallowick::shell
