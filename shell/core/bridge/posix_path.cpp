/*
 * Works on "/"-separated paths purely as text and never looks at the file system, so ".." removes
 * the name before it even if that name is a symbolic link. normalize(), join() and resolve() rest
 * on normalize_parts(), whose result has no leading or trailing "/"; the callers put back the
 * root, and normalize() the trailing slash. dirname(), basename() and extname() only cut the text
 * and leave "." and ".." unresolved.
 */
#include "posix_path.h"

#include <vector>

namespace tallowick::shell::bridge::posix_path {
namespace {

// The parts of `path` with "." and ".." resolved; a ".." that would climb above the
// start is kept when `allow_above_root` and dropped otherwise.
std::string normalize_parts(std::string_view path, bool allow_above_root) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // A ".." that was kept must not be cancelled by the next one: "a/../../b" becomes
            // "../b", and "../.." stays whole.
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (allow_above_root) {
                parts.push_back(part);
            }
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (const std::string_view part : parts) {
        if (!out.empty()) out += '/';
        out += part;
    }
    return out;
}

// The path without its trailing "/"s, unless it is nothing but "/"s.
std::string_view without_trailing_slashes(std::string_view path) {
    std::size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;
    return path.substr(0, end);
}

}  // namespace

bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string normalize(std::string_view path) {
    if (path.empty()) return ".";
    const bool absolute = is_absolute(path);
    const bool trailing_slash = path.back() == '/';
    std::string out = normalize_parts(path, !absolute);
    if (out.empty()) {
        if (absolute) return "/";
        // "a/.." gives "." and "a/../" gives "./".
        return trailing_slash ? "./" : ".";
    }
    if (trailing_slash) out += '/';
    return absolute ? "/" + out : out;
}

std::string join(std::span<const std::string> parts) {
    std::string joined;
    for (const std::string& part : parts) {
        // Skipping empty parts keeps them from adding a "/" that would make the result absolute:
        // "" and "a" join to "a".
        if (part.empty()) continue;
        if (!joined.empty()) joined += '/';
        joined += part;
    }
    return joined.empty() ? "." : normalize(joined);
}

std::string resolve(std::span<const std::string> parts, std::string_view working_directory) {
    std::string resolved;
    bool absolute = false;
    // Goes from the last part to the first, with index 0 standing for the working directory, and
    // stops at the first absolute one. For "/a", "/b", "c" it collects "c/", then "/b/c/", and the
    // result is "/b/c".
    for (std::size_t i = parts.size() + 1; i-- > 0 && !absolute;) {
        const std::string_view part = i == 0 ? working_directory : std::string_view(parts[i - 1]);
        if (part.empty()) continue;
        resolved = std::string(part) + "/" + resolved;
        absolute = is_absolute(part);
    }
    std::string out = normalize_parts(resolved, !absolute);
    if (absolute) return "/" + out;
    return out.empty() ? "." : out;
}

std::string dirname(std::string_view path) {
    if (path.empty()) return ".";
    const bool has_root = path.front() == '/';
    std::size_t end = std::string_view::npos;
    bool matched_slash = true;
    // Trailing slashes are passed over until a name character is seen, so "/a/b/" is cut at index
    // 2 and gives "/a". Index 0 is left to `has_root`, and a path of one character skips the loop.
    for (std::size_t i = path.size() - 1; i >= 1; --i) {
        if (path[i] == '/') {
            if (!matched_slash) {
                end = i;
                break;
            }
        } else {
            matched_slash = false;
        }
    }
    if (end == std::string_view::npos) return has_root ? "/" : ".";
    // Reached by paths such as "//a", whose two leading slashes are both kept.
    if (has_root && end == 1) return "//";
    return std::string(path.substr(0, end));
}

std::string basename(std::string_view path, std::string_view suffix) {
    const std::string_view trimmed = without_trailing_slashes(path);
    if (trimmed == "/") return "";
    const std::size_t slash = trimmed.rfind('/');
    std::string_view base = slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
    // A name equal to the suffix is kept whole, so ".txt" with suffix ".txt" stays ".txt".
    if (!suffix.empty() && base.size() > suffix.size() && base.ends_with(suffix)) {
        base.remove_suffix(suffix.size());
    }
    return std::string(base);
}

std::string extname(std::string_view path) {
    const std::string base = basename(path);
    const std::size_t dot = base.rfind('.');
    // A leading dot starts no extension: ".profile" gives "", "a.tar.gz" gives ".gz" and "a."
    // gives ".". The name ".." needs its own test because its last dot is at index 1.
    if (dot == std::string::npos || dot == 0 || base == "..") return "";
    return base.substr(dot);
}

}  // namespace tallowick::shell::bridge::posix_path
