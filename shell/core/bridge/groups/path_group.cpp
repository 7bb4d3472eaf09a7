/*
 * Answers pages' questions about paths, working on text under POSIX rules. Each operation is a
 * table row that passes its arguments to a posix_path function and returns a JSON string or
 * boolean. Two rows also need the PathContext: `resolve` for the working directory and
 * `resolve_directory` for the known directories and the application's identifier. The latter goes
 * through directory(), which reads only the context and does not look at the disk, so a directory
 * it names need not exist. The group owns its copy of the context.
 */
#include <memory>

#include "groups.h"
#include "posix_path.h"

namespace tallowick::shell::bridge {
namespace {

// The directories resolve_directory knows, by the names pages use.
Result<std::string> directory(const PathContext& context, std::string_view name) {
    // Tries the fixed names first, then the user's directories, and last the names that are known
    // but have no entry. Unknown and unset names thus give different errors.
    const Directories& dirs = context.directories;
    // The application's own directory below a base: "/home/u/.config" with the identifier
    // "org.example.app" gives "/home/u/.config/org.example.app". The base must not be empty, which
    // callers test first.
    auto inside = [&](const std::string& base) {
        return posix_path::join(std::vector<std::string>{base, context.identifier});
    };
    // An empty path stands for a directory that is not set and becomes an error naming it.
    auto present = [&](const std::string& path) -> std::expected<std::string, std::string> {
        if (path.empty()) {
            return std::unexpected("the " + std::string(name) +
                                   " directory is not set on this system");
        }
        return path;
    };
    // The emptiness test comes before the join: with no base, the identifier alone would make a
    // non-empty relative path, and present would let it through. Both names give the same
    // directory here.
    if (name == "AppData" || name == "AppLocalData")
        return present(dirs.data.empty() ? "" : inside(dirs.data));
    if (name == "AppConfig") return present(dirs.config.empty() ? "" : inside(dirs.config));
    if (name == "AppCache") return present(dirs.cache.empty() ? "" : inside(dirs.cache));
    // Logs lie in "logs" inside the application's data directory, so this name is unset whenever
    // the data directory is.
    if (name == "AppLog") {
        return present(dirs.data.empty() ? ""
                                         : posix_path::join(std::vector<std::string>{
                                               dirs.data, context.identifier, "logs"}));
    }
    if (name == "Home") return present(dirs.home);
    if (name == "Data" || name == "LocalData") return present(dirs.data);
    if (name == "Config") return present(dirs.config);
    if (name == "Cache") return present(dirs.cache);
    if (name == "Runtime") return present(dirs.runtime);
    if (name == "Temp") return present(dirs.temp);
    if (name == "Font") {
        return present(dirs.data.empty()
                           ? ""
                           : posix_path::join(std::vector<std::string>{dirs.data, "fonts"}));
    }
    // Derived from the home directory: "/home/u" gives "/home/u/.local/bin".
    if (name == "Executable") {
        return present(dirs.home.empty() ? ""
                                         : posix_path::join(std::vector<std::string>{
                                               dirs.home, ".local", "bin"}));
    }
    // Looked up after the names above, so an entry in this map cannot replace one of them.
    if (const auto found = dirs.user.find(name); found != dirs.user.end()) {
        return present(found->second);
    }
    // Names that are valid even when the user's map has no entry for them. They give "not set on
    // this system", where a misspelt name gives "unknown directory".
    static constexpr std::string_view kUserDirectories[] = {
        "Audio", "Desktop", "Document", "Download", "Picture", "Public", "Template", "Video"};
    for (std::string_view known : kUserDirectories) {
        // An empty path makes present return its error, so this does not yield a directory.
        if (known == name) return present("");
    }
    return std::unexpected("unknown directory \"" + std::string(name) + "\"");
}

// One table serves both the group and the documentation. It is built on the first call.
const OperationTable<PathContext>& path_operations() {
    static const OperationTable<PathContext> table = {
        {.name = "join",
         .args = {arg::texts("paths")},
         .result = "the parts joined with `/` and normalised (`\".\"` for none)",
         .result_type = "string",
         .answer = [](PathContext&, const Call&, const Args& args) -> Answer {
             return Json(posix_path::join(args.texts("paths")));
         }},
        {.name = "normalize",
         .args = {arg::text("path")},
         .result = "`.` and `..` resolved, repeated `/` collapsed, a trailing `/` kept",
         .result_type = "string",
         .answer = [](PathContext&, const Call&, const Args& args) -> Answer {
             return Json(posix_path::normalize(args.text("path")));
         }},
        {.name = "resolve",
         .args = {arg::texts("paths")},
         .result = "an absolute path: from the last part back to the first absolute one, else "
                   "from the program's working directory",
         .result_type = "string",
         .answer = [](PathContext& context, const Call&, const Args& args) -> Answer {
             // The working directory is asked for on each call and not stored in the table.
             return Json(posix_path::resolve(args.texts("paths"), context.working_directory()));
         }},
        {.name = "dirname",
         .args = {arg::text("path")},
         .result = "the path without its last part, as the usual POSIX `dirname`",
         .result_type = "string",
         .answer = [](PathContext&, const Call&, const Args& args) -> Answer {
             return Json(posix_path::dirname(args.text("path")));
         }},
        {.name = "basename",
         .args = {arg::text("path"), arg::optional_text("ext")},
         .result = "the path's last part, without `ext` when it ends so, as the usual POSIX "
                   "`basename`",
         .result_type = "string",
         .answer = [](PathContext&, const Call&, const Args& args) -> Answer {
             // A missing "ext" becomes the empty text, so that nothing is cut off.
             return Json(
                 posix_path::basename(args.text("path"), args.optional_text("ext").value_or("")));
         }},
        {.name = "extname",
         .args = {arg::text("path")},
         .result = "the last part's extension from its last `.` (`\"\"` for none)",
         .result_type = "string",
         .answer = [](PathContext&, const Call&, const Args& args) -> Answer {
             return Json(posix_path::extname(args.text("path")));
         }},
        {.name = "is_absolute",
         .args = {arg::text("path")},
         .result = "`true` when it starts with `/`",
         .result_type = "boolean",
         .answer = [](PathContext&, const Call&, const Args& args) -> Answer {
             return Json(posix_path::is_absolute(args.text("path")));
         }},
        {.name = "resolve_directory",
         .args = {arg::text("directory").typed("BaseDirectory"), arg::optional_text("path")},
         .result = "the directory (with `path` joined to it); error if unknown or not set on "
                   "this system",
         .result_type = "string",
         .answer = [](PathContext& context, const Call&, const Args& args) -> Answer {
             TRY_ASSIGN(base, directory(context, args.text("directory")));
             const auto path = args.optional_text("path");
             // Without a path, or with an empty one, the directory is returned just as directory()
             // gave it, without passing through join and its normalising.
             if (!path || path->empty()) return Json(base);
             return Json(posix_path::join(std::vector<std::string>{base, *path}));
         }},
    };
    return table;
}

}  // namespace

OperationGroup path_group(PathContext context) {
    // The context is moved into shared state, so the caller need not keep it; make_group receives
    // the pointer along with the reference.
    auto state = std::make_shared<PathContext>(std::move(context));
    return make_group(path_operations(), *state, state);
}

std::vector<OperationDoc> path_operation_docs() { return docs_of(path_operations()); }

}  // namespace tallowick::shell::bridge
