#include "builtin_content.h"

#include "url.h"

namespace tallowick::shell::bridge {
namespace {

constexpr std::string_view kNotFound = "not found";

std::string_view type_for(std::string_view path) {
    struct Type {
        std::string_view extension, type;
    };
    static constexpr Type kTypes[] = {{".html", "text/html"},    {".js", "text/javascript"},
                                      {".css", "text/css"},      {".json", "application/json"},
                                      {".svg", "image/svg+xml"}, {".png", "image/png"},
                                      {".ico", "image/x-icon"},  {".wasm", "application/wasm"}};
    for (const Type& type : kTypes) {
        if (path.ends_with(type.extension)) return type.type;
    }
    return "application/octet-stream";
}

}  // namespace

ContentResponse serve_builtin_content(const AssetTable& assets, std::string_view uri,
                                      std::string_view allowed_origin) {
    ContentResponse response;
    response.headers.emplace_back("Access-Control-Allow-Origin", std::string(allowed_origin));
    const auto address = url::parse(uri);
    const std::string_view path = address ? address->pathname() : std::string_view();
    const auto contents = address ? assets.get(path) : std::nullopt;
    if (!contents) {
        response.status = 404;
        response.content_type = "text/plain";
        response.body = {reinterpret_cast<const std::uint8_t*>(kNotFound.data()), kNotFound.size()};
        return response;
    }
    response.content_type = type_for(path);
    response.body = *contents;
    return response;
}

}  // namespace tallowick::shell::bridge
