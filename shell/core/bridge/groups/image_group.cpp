// Images pages hand to the shell (for menu item icons, tray icons): made from RGBA pixels
// or decoded from PNG, JPEG, GIF, BMP or ICO data, kept in the resource table.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "groups.h"

namespace tallowick::shell::bridge {
namespace {

// Request headers that give the size of raw RGBA pixels sent as the payload itself.
constexpr std::string_view kWidthHeader = "Image-Width";
constexpr std::string_view kHeightHeader = "Image-Height";

std::string invalid(const Call& call, std::string_view name, std::string_view expected) {
    return "invalid argument \"" + std::string(name) + "\" for " + std::string(call.group) + "|" +
           std::string(call.operation) + ": expected " + std::string(expected);
}

// A JSON array of byte values (0-255).
std::expected<Bytes, std::string> bytes_argument(const Call& call, std::string_view name) {
    auto value = any_argument(call, name);
    if (!value) return std::unexpected(value.error());
    if (!value->is_array()) return std::unexpected(invalid(call, name, "an array of bytes"));
    Bytes bytes;
    bytes.reserve(value->size());
    for (const Json& item : *value) {
        if (!item.is_number_integer() || item.get<std::int64_t>() < 0 ||
            item.get<std::int64_t>() > 255) {
            return std::unexpected(invalid(call, name, "an array of bytes (0-255)"));
        }
        bytes.push_back(static_cast<std::uint8_t>(item.get<std::int64_t>()));
    }
    return bytes;
}

std::expected<std::uint64_t, std::string> header_number(const Call& call, std::string_view name) {
    const std::string* text = find_header(call.message.extra_headers, name);
    const std::string expected = "the header " + std::string(name) +
                                 " with a whole number (raw RGBA pixels need their size)";
    if (text == nullptr || text->empty() || text->size() > 9 ||
        text->find_first_not_of("0123456789") != std::string::npos) {
        return std::unexpected(std::string(call.group) + "|" + std::string(call.operation) +
                               ": expected " + expected);
    }
    return std::stoull(*text);
}

// Kept for the caller's document, which releases it when it goes.
Answer keep(const Call& call, ResourceTable& resources, std::expected<Image, std::string> image) {
    if (!image) return std::unexpected(image.error());
    const std::uint64_t bytes = image->rgba.size();
    return resources.add(ResourceKind::image, std::make_shared<Image>(std::move(*image)),
                         {call.caller.webview_label, bytes});
}

std::expected<void, std::string> fits(const ResourceTable& resources, std::uint64_t width,
                                      std::uint64_t height) {
    if (auto allowed = check_image_size(width, height); !allowed) return allowed;
    return check_image_budget(resources.bytes(ResourceKind::image), width, height);
}

std::expected<std::shared_ptr<Image>, std::string> image_argument(const Call& call,
                                                                  ResourceTable& resources) {
    auto id = u32_argument(call, "rid");
    if (!id) return std::unexpected(id.error());
    auto found = resources.get(*id, ResourceKind::image);
    if (!found) return std::unexpected(found.error());
    return std::static_pointer_cast<Image>(*found);
}

std::expected<Image, std::string> decode(Host& host, const ResourceTable& resources,
                                         std::span<const std::uint8_t> data) {
    auto info = inspect_encoded_image(data);
    if (!info) return std::unexpected(info.error());
    if (auto allowed = fits(resources, info->width, info->height); !allowed) {
        return std::unexpected(allowed.error());
    }
    auto image = host.decode_image(*info, data);
    if (!image) return std::unexpected(image.error());
    // The decoder must not produce more than the header declared.
    if (image->width > info->width || image->height > info->height ||
        image->rgba.size() != std::uint64_t{image->width} * image->height * 4) {
        return std::unexpected("the image decoder gave an unexpected picture");
    }
    return image;
}

// The whole of a regular file no larger than the bound on encoded images.
std::expected<Bytes, std::string> read_image_file(const std::string& path) {
    if (path.empty() || path.front() != '/') {
        return std::unexpected("image|from_path needs an absolute path, not \"" + path + "\"");
    }
    const auto failed = [&path](std::string_view what) {
        return std::unexpected("cannot read the image \"" + path + "\": " + std::string(what));
    };
    // Non-blocking, so that a named pipe cannot hold the shell.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return failed(std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) return failed(std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return failed("not a regular file");
    if (static_cast<std::uint64_t>(info.st_size) > kMaxEncodedImageBytes) {
        return failed("the file is larger than " + std::to_string(kMaxEncodedImageBytes >> 20) +
                      " MiB");
    }
    Bytes bytes(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return failed(std::strerror(errno));
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

}  // namespace

OperationGroup image_group(Host& host, ResourceTable& resources) {
    OperationGroup group;
    // {rgba: [bytes], width, height}, or the pixels as the raw payload with the size in
    // the request headers Image-Width and Image-Height.
    group["new"] = answer_now([&resources](const Call& call) -> Answer {
        if (const Bytes* raw = std::get_if<Bytes>(&call.message.payload)) {
            auto width = header_number(call, kWidthHeader);
            if (!width) return std::unexpected(width.error());
            auto height = header_number(call, kHeightHeader);
            if (!height) return std::unexpected(height.error());
            if (auto allowed = fits(resources, *width, *height); !allowed) {
                return std::unexpected(allowed.error());
            }
            return keep(call, resources, make_image(*width, *height, *raw));
        }
        auto width = u32_argument(call, "width");
        if (!width) return std::unexpected(width.error());
        auto height = u32_argument(call, "height");
        if (!height) return std::unexpected(height.error());
        if (auto allowed = fits(resources, *width, *height); !allowed) {
            return std::unexpected(allowed.error());
        }
        auto rgba = bytes_argument(call, "rgba");
        if (!rgba) return std::unexpected(rgba.error());
        return keep(call, resources, make_image(*width, *height, std::move(*rgba)));
    });
    // The encoded picture as the raw payload, or {bytes: [bytes]}.
    group["from_bytes"] = answer_now([&host, &resources](const Call& call) -> Answer {
        if (const Bytes* raw = std::get_if<Bytes>(&call.message.payload)) {
            return keep(call, resources, decode(host, resources, *raw));
        }
        auto bytes = bytes_argument(call, "bytes");
        if (!bytes) return std::unexpected(bytes.error());
        return keep(call, resources, decode(host, resources, *bytes));
    });
    group["from_path"] = answer_now([&host, &resources](const Call& call) -> Answer {
        auto path = text_argument(call, "path");
        if (!path) return std::unexpected(path.error());
        auto bytes = read_image_file(*path);
        if (!bytes) return std::unexpected(bytes.error());
        auto image = decode(host, resources, *bytes);
        if (!image) return std::unexpected("the image \"" + *path + "\": " + image.error());
        return keep(call, resources, std::move(image));
    });
    group["rgba"] = answer_now([&resources](const Call& call) -> Answer {
        auto image = image_argument(call, resources);
        if (!image) return std::unexpected(image.error());
        return (*image)->rgba;
    });
    group["size"] = answer_now([&resources](const Call& call) -> Answer {
        auto image = image_argument(call, resources);
        if (!image) return std::unexpected(image.error());
        return size_json({(*image)->width, (*image)->height});
    });
    return group;
}

}  // namespace tallowick::shell::bridge
