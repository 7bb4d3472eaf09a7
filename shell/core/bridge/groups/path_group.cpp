#include <memory>

#include "groups.h"
#include "posix_path.h"

namespace tallowick::shell::bridge {
namespace {

// The directories resolve_directory knows, by the names pages use.
std::expected<std::string, std::string> directory(const PathContext& context,
                                                  std::string_view name) {
    const Directories& dirs = context.directories;
    auto inside = [&](const std::string& base) {
        return posix_path::join(std::vector<std::string>{base, context.identifier});
    };
    auto present = [&](const std::string& path) -> std::expected<std::string, std::string> {
        if (path.empty()) {
            return std::unexpected("the " + std::string(name) +
                                   " directory is not set on this system");
        }
        return path;
    };
    if (name == "AppData" || name == "AppLocalData")
        return present(dirs.data.empty() ? "" : inside(dirs.data));
    if (name == "AppConfig") return present(dirs.config.empty() ? "" : inside(dirs.config));
    if (name == "AppCache") return present(dirs.cache.empty() ? "" : inside(dirs.cache));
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
    if (name == "Executable") {
        return present(dirs.home.empty() ? ""
                                         : posix_path::join(std::vector<std::string>{
                                               dirs.home, ".local", "bin"}));
    }
    if (const auto found = dirs.user.find(name); found != dirs.user.end()) {
        return present(found->second);
    }
    static constexpr std::string_view kUserDirectories[] = {
        "Audio", "Desktop", "Document", "Download", "Picture", "Public", "Template", "Video"};
    for (std::string_view known : kUserDirectories) {
        if (known == name) return present("");
    }
    return std::unexpected("unknown directory \"" + std::string(name) + "\"");
}

}  // namespace

OperationGroup path_group(PathContext context) {
    auto shared = std::make_shared<const PathContext>(std::move(context));
    OperationGroup group;
    group["resolve_directory"] = answer_now([shared](const Call& call) -> Answer {
        auto name = text_argument(call, "directory");
        if (!name) return std::unexpected(name.error());
        auto base = directory(*shared, *name);
        if (!base) return std::unexpected(base.error());
        auto path = optional_text_argument(call, "path");
        if (!path) return std::unexpected(path.error());
        if (!*path || (*path)->empty()) return Json(*base);
        return Json(posix_path::join(std::vector<std::string>{*base, **path}));
    });
    group["normalize"] = answer_now([](const Call& call) -> Answer {
        auto path = text_argument(call, "path");
        if (!path) return std::unexpected(path.error());
        return Json(posix_path::normalize(*path));
    });
    group["join"] = answer_now([](const Call& call) -> Answer {
        auto paths = texts_argument(call, "paths");
        if (!paths) return std::unexpected(paths.error());
        return Json(posix_path::join(*paths));
    });
    group["resolve"] = answer_now([shared](const Call& call) -> Answer {
        auto paths = texts_argument(call, "paths");
        if (!paths) return std::unexpected(paths.error());
        return Json(posix_path::resolve(*paths, shared->working_directory()));
    });
    group["dirname"] = answer_now([](const Call& call) -> Answer {
        auto path = text_argument(call, "path");
        if (!path) return std::unexpected(path.error());
        return Json(posix_path::dirname(*path));
    });
    group["basename"] = answer_now([](const Call& call) -> Answer {
        auto path = text_argument(call, "path");
        if (!path) return std::unexpected(path.error());
        auto ext = optional_text_argument(call, "ext");
        if (!ext) return std::unexpected(ext.error());
        return Json(posix_path::basename(*path, ext->value_or("")));
    });
    group["extname"] = answer_now([](const Call& call) -> Answer {
        auto path = text_argument(call, "path");
        if (!path) return std::unexpected(path.error());
        return Json(posix_path::extname(*path));
    });
    group["is_absolute"] = answer_now([](const Call& call) -> Answer {
        auto path = text_argument(call, "path");
        if (!path) return std::unexpected(path.error());
        return Json(posix_path::is_absolute(*path));
    });
    return group;
}

}  // namespace tallowick::shell::bridge
