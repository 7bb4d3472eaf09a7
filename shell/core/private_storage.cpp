#include "private_storage.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/xattr.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>
#include <utility>

namespace tallowick::shell {
namespace {

// Deeper than the web engine's own layout will ever go; a bound on open descriptors.
constexpr int kMaxDepth = 32;

std::string describe_errno(int error) { return std::generic_category().message(error); }

std::unexpected<ShellError> fail(std::string message) {
    return std::unexpected(ShellError{std::move(message)});
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Owns one descriptor.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

// Opens a directory without following a symbolic link in its last component.
int open_directory_at(int parent, const char* name) {
    return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Gives the directory open at `directory` a default access control list of owner
// entries only (user::rwx, group::---, other::---): an entry created inside gets the mode
// its creator asked for without any group or other bit, whatever the creator's umask,
// and a directory created inside inherits the list. The list is written as the kernel's
// extended attribute "system.posix_acl_default": a version, then (tag, permissions, id)
// entries in tag order, all little-endian. False where the file system has no such lists.
bool make_new_entries_private(int directory) {
#if defined(__linux__)
    constexpr std::uint32_t kVersion = 2;
    constexpr std::uint16_t kUserObj = 0x01, kGroupObj = 0x04, kOther = 0x20;
    constexpr std::uint32_t kUndefinedId = 0xFFFFFFFF;
    struct Entry {
        std::uint16_t tag, permissions;
    };
    constexpr std::array<Entry, 3> kEntries{{{kUserObj, 07}, {kGroupObj, 0}, {kOther, 0}}};

    std::array<unsigned char, 4 + 8 * kEntries.size()> buffer{};
    std::size_t at = 0;
    const auto put = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) buffer[at++] = static_cast<unsigned char>(value >> (8 * i));
    };
    put(kVersion, 4);
    for (const Entry& entry : kEntries) {
        put(entry.tag, 2);
        put(entry.permissions, 2);
        put(kUndefinedId, 4);
    }
    constexpr char kName[] = "system.posix_acl_default";
    // Already so (every start after the first): not written again.
    std::array<unsigned char, buffer.size() + 1> present{};
    if (::fgetxattr(directory, kName, present.data(), present.size()) ==
            static_cast<ssize_t>(buffer.size()) &&
        std::equal(buffer.begin(), buffer.end(), present.begin())) {
        return true;
    }
    return ::fsetxattr(directory, kName, buffer.data(), buffer.size(), 0) == 0;
#else
    static_cast<void>(directory);
    return false;
#endif
}

// Sets the mode of the open entry to `wanted` if it differs; counts the change.
bool tighten_open(int fd, const struct stat& status, mode_t wanted, PrivateDirectory& result) {
    if ((status.st_mode & 07777) == wanted) return true;
    if (::fchmod(fd, wanted) != 0) return false;
    ++result.tightened;
    return true;
}

class TreeWalk {
public:
    TreeWalk(uid_t owner, PrivateDirectory& result) : owner_(owner), result_(result) {}

    // Tightens every entry below the directory open at `directory`, at `path`.
    void tighten_below(int directory, const std::string& path, int depth) {
        if (depth > kMaxDepth) {
            problem(path, "lies deeper than " + std::to_string(kMaxDepth) + " levels");
            return;
        }
        // fdopendir takes over the descriptor it is given: a copy of ours.
        const int copy = ::fcntl(directory, F_DUPFD_CLOEXEC, 0);
        if (copy < 0) return problem(path, describe_errno(errno));
        DIR* listing = ::fdopendir(copy);
        if (listing == nullptr) {
            ::close(copy);
            return problem(path, describe_errno(errno));
        }
        while (const dirent* entry = ::readdir(listing)) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            tighten_entry(directory, entry->d_name, path + "/" + entry->d_name, depth);
        }
        ::closedir(listing);
    }

private:
    void tighten_entry(int directory, const char* name, const std::string& path, int depth) {
        struct stat status {};
        if (::fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) problem(path, describe_errno(errno));  // ENOENT: gone meanwhile
            return;
        }
        // A link's own mode means nothing, and what it points to is not ours to change.
        if (S_ISLNK(status.st_mode)) return;
        if (status.st_uid != owner_) {
            return problem(path, "belongs to another user (" + std::to_string(status.st_uid) + ")");
        }
        if (!S_ISDIR(status.st_mode)) {
            const mode_t wanted = private_mode(status.st_mode, EntryKind::other);
            if ((status.st_mode & 07777) == wanted) return;
            // Never through a link that replaced the entry since it was looked at.
            if (::fchmodat(directory, name, wanted, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT) problem(path, describe_errno(errno));
                return;
            }
            ++result_.tightened;
            return;
        }

        const Descriptor child(open_directory_at(directory, name));
        if (!child.valid()) {
            const int error = errno;
            if (error == ENOENT) return;  // gone meanwhile
            // One its owner may not read (0300, say) is still tightened, not walked.
            const mode_t wanted = private_mode(status.st_mode, EntryKind::directory);
            if (error == EACCES && (status.st_mode & 07777) != wanted &&
                ::fchmodat(directory, name, wanted, AT_SYMLINK_NOFOLLOW) == 0) {
                ++result_.tightened;
            }
            return problem(path, describe_errno(error));
        }
        // Checked again on what was opened: the entry may have been replaced meanwhile.
        struct stat opened {};
        if (::fstat(child.get(), &opened) != 0 || opened.st_uid != owner_) {
            return problem(path, "changed while it was being made private");
        }
        if (!tighten_open(child.get(), opened, private_mode(opened.st_mode, EntryKind::directory),
                          result_)) {
            problem(path, describe_errno(errno));
        }
        make_new_entries_private(child.get());
        tighten_below(child.get(), path, depth + 1);
    }

    void problem(const std::string& path, const std::string& why) {
        result_.problems.push_back(quoted(path) + ": " + why);
    }

    uid_t owner_;
    PrivateDirectory& result_;
};

// Splits an absolute path into its parent and its last component (trailing slashes
// ignored); both empty when there is no such component.
std::pair<std::string, std::string> split_last(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    std::string name = path.substr(slash + 1);
    std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    return {std::move(parent), std::move(name)};
}

// Creates `path` if it is missing, with mode 0700 exactly (whatever the umask), as the
// XDG base directory rules ask for a user's directories; an existing one stays untouched.
std::expected<void, ShellError> make_parent(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0) {
        if (errno == EEXIST) return {};
        return fail("cannot create the directory " + quoted(path) + ": " + describe_errno(errno));
    }
    const Descriptor made(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!made.valid() || ::fchmod(made.get(), S_IRWXU) != 0) {
        return fail("cannot set the mode of the new directory " + quoted(path) + ": " +
                    describe_errno(errno));
    }
    return {};
}

// Each directory on the way to `path` (absolute), and `path` itself.
std::expected<void, ShellError> make_parents(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        if (auto made = make_parent(path.substr(0, slash)); !made) return made;
    }
    return make_parent(path);
}

bool valid_component(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && !name.contains('/') &&
           !name.contains('\0');
}

}  // namespace

std::expected<PrivateDirectory, ShellError> make_private_directory(const std::string& path) {
    if (path.empty() || path.front() != '/' || path.contains('\0')) {
        return fail("the directory " + quoted(path) + " is not an absolute path");
    }
    const auto [parent, name] = split_last(path);
    if (!valid_component(name)) {
        return fail("the directory " + quoted(path) + " does not end in a directory name");
    }

    // 1. The parents, then the directory's parent open, so that every later step works
    //    on the same directory whatever happens to the path meanwhile.
    if (auto made = make_parents(parent); !made) return std::unexpected(std::move(made.error()));
    const Descriptor parent_fd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent_fd.valid()) {
        return fail("cannot open the directory " + quoted(parent) + ": " + describe_errno(errno));
    }

    // 2. The directory: made, or found and checked.
    PrivateDirectory result;
    if (::mkdirat(parent_fd.get(), name.c_str(), 0700) == 0) {
        result.created = true;
    } else if (errno != EEXIST) {
        return fail("cannot create the directory " + quoted(path) + ": " + describe_errno(errno));
    }
    const Descriptor directory(open_directory_at(parent_fd.get(), name.c_str()));
    if (!directory.valid()) {
        const int error = errno;
        struct stat status {};
        if (::fstatat(parent_fd.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISLNK(status.st_mode)) {
                return fail(quoted(path) +
                            " is a symbolic link, not a directory: it is not "
                            "followed, so that the website data is kept only in a directory "
                            "of the user's own");
            }
            if (!S_ISDIR(status.st_mode)) return fail(quoted(path) + " is not a directory");
        }
        return fail("cannot open the directory " + quoted(path) + ": " + describe_errno(error));
    }
    struct stat status {};
    if (::fstat(directory.get(), &status) != 0) {
        return fail("cannot examine the directory " + quoted(path) + ": " + describe_errno(errno));
    }
    const uid_t owner = ::geteuid();
    if (status.st_uid != owner) {
        return fail("the directory " + quoted(path) + " belongs to another user (" +
                    std::to_string(status.st_uid) + "): its modes are not changed");
    }
    // A new directory gets 0700 exactly, which the umask may have cut; one found is
    // tightened.
    const bool made_private =
        result.created
            ? (status.st_mode & 07777) == S_IRWXU || ::fchmod(directory.get(), S_IRWXU) == 0
            : tighten_open(directory.get(), status,
                           private_mode(status.st_mode, EntryKind::directory), result);
    if (!made_private) {
        return fail("cannot make the directory " + quoted(path) +
                    " private: " + describe_errno(errno));
    }

    // 3. and 4. Everything inside, then what comes later.
    result.new_entries_private = make_new_entries_private(directory.get());
    TreeWalk(owner, result).tighten_below(directory.get(), path, 1);
    return result;
}

std::expected<void, ShellError> make_private_file(const std::string& directory,
                                                  std::string_view name) {
    if (!valid_component(name)) {
        return fail("the file name " + quoted(name) + " is not one path component");
    }
    const std::string path = directory + "/" + std::string(name);
    const Descriptor parent(
        ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!parent.valid()) {
        return fail("cannot open the directory " + quoted(directory) + ": " +
                    describe_errno(errno));
    }
    const Descriptor file(::openat(parent.get(), std::string(name).c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                                   0600));
    if (!file.valid()) {
        if (errno == EEXIST) return {};  // kept as it is
        return fail("cannot create the file " + quoted(path) + ": " + describe_errno(errno));
    }
    // 0600 exactly, which the umask may have cut.
    if (::fchmod(file.get(), S_IRUSR | S_IWUSR) != 0) {
        return fail("cannot make the file " + quoted(path) + " private: " + describe_errno(errno));
    }
    return {};
}

}  // namespace tallowick::shell
