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

// Reads one size header for new_image. The error names the group, the operation and the header, so
// that the page sees which of the two is missing or malformed.
std::expected<std::uint64_t, std::string> header_number(const Call& call, std::string_view name) {
    const std::string* text = find_header(call.message.extra_headers, name);
    const std::string expected = "the header " + std::string(name) +
                                 " with a whole number (raw RGBA pixels need their size)";
    // At most nine digits pass, so the largest value is 999999999. std::stoull cannot overflow on
    // that, and 4 x width x height for two such values, about 4 x 10^18, still fits in 64 bits.
    // The digits-only test matters because std::stoull by itself would read "-1", "+5", "1.5" and
    // " 5" as numbers.
    if (text == nullptr || text->empty() || text->size() > 9 ||
        text->find_first_not_of("0123456789") != std::string::npos) {
        return std::unexpected(std::string(call.group) + "|" + std::string(call.operation) +
                               ": expected " + expected);
    }
    return std::stoull(*text);
}

// Kept for the caller's document, which releases it when it goes.
Answer keep(const Call& call, ResourceTable& resources, std::expected<Image, std::string> image) {
    // An error from make_image or decode passes straight through, so callers can hand over their
    // result unchecked and nothing is added to the table.
    if (!image) return std::unexpected(image.error());
    // Counted before the next statement moves the picture out; afterwards the vector could no
    // longer tell its size. The table keeps this count, and fits later reads the total back
    // through bytes().
    const std::uint64_t bytes = image->rgba.size();
    return resources.add(ResourceKind::image, std::make_shared<Image>(std::move(*image)),
                         {call.caller.webview_label, bytes});
}

// Applies the limit on a single picture first, then the limit on all images held, given the bytes
// the table already counts for them. Call it before pixels are made or decoded, so that a refused
// picture costs no memory.
std::expected<void, std::string> fits(const ResourceTable& resources, std::uint64_t width,
                                      std::uint64_t height) {
    if (auto allowed = check_image_size(width, height); !allowed) return allowed;
    return check_image_budget(resources.bytes(ResourceKind::image), width, height);
}

std::expected<std::shared_ptr<Image>, std::string> image_argument(const Args& args,
                                                                  ResourceTable& resources) {
    TRY_ASSIGN(found, resources.get(args.u32("rid"), ResourceKind::image));
    // The table hands out untyped pointers. The cast holds because get is asked for
    // ResourceKind::image, and keep stores an Image under that kind; whatever else is added under
    // it must be an Image too.
    return std::static_pointer_cast<Image>(found);
}

// Decodes in three steps: read the declared size from the encoded data, check that size against
// the limits, and only then let the host decode. A small file that declares a huge picture is
// therefore refused before its pixels are unpacked.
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
    // A relative path would depend on the shell's working directory, which a page does not
    // control, so it is refused, as is an empty one.
    if (path.empty() || path.front() != '/') {
        return std::unexpected("image|from_path needs an absolute path, not \"" + path + "\"");
    }
    const auto failed = [&path](std::string_view what) {
        return std::unexpected("cannot read the image \"" + path + "\": " + std::string(what));
    };
    // Non-blocking, so that a named pipe cannot hold the shell.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return failed(std::strerror(errno));
    // Closes the descriptor on each return below. It is declared after the check on open, so it
    // never holds a negative descriptor.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    // Asks about the open descriptor and not the path, so the type and size checked belong to the
    // very file that is read, even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0) return failed(std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return failed("not a regular file");
    if (static_cast<std::uint64_t>(info.st_size) > kMaxEncodedImageBytes) {
        return failed("the file is larger than " + std::to_string(kMaxEncodedImageBytes >> 20) +
                      " MiB");
    }
    Bytes bytes(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    // A read may return fewer bytes than asked for, so this goes on until the measured size is
    // reached. An interrupted call is repeated. End of file before that means the file has shrunk;
    // bytes added after fstat are not read.
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return failed(std::strerror(errno));
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    // Drops the zero-filled tail left when the file ended early.
    bytes.resize(done);
    return bytes;
}

// Holds references only: the host and the resource table must outlive the group.
struct ImageState {
    Host& host;
    ResourceTable& resources;
};

// {rgba: [bytes], width, height}, or the pixels as the raw payload with the size in the
// request headers Image-Width and Image-Height.
Answer new_image(ImageState& state, const Call& call, const Args& args) {
    // With a raw payload the size comes from the headers and args is not consulted.
    if (const Bytes* raw = std::get_if<Bytes>(&call.message.payload)) {
        TRY_ASSIGN(width, header_number(call, kWidthHeader));
        TRY_ASSIGN(height, header_number(call, kHeightHeader));
        // Must come before make_image, which is given the pixels.
        TRY(fits(state.resources, width, height));
        return keep(call, state.resources, make_image(width, height, *raw));
    }
    const std::uint32_t width = args.u32("width");
    const std::uint32_t height = args.u32("height");
    TRY(fits(state.resources, width, height));
    TRY_ASSIGN(pixels, args.with_deferred(call));
    return keep(call, state.resources, make_image(width, height, pixels.bytes("rgba")));
}

// Built once, on the first call, and shared by the group and its documentation. The rows hold no
// state of their own; it is passed to each answer.
const OperationTable<ImageState>& image_operations() {
    static const OperationTable<ImageState> table = {
        // The size is checked before the pixels are read, so that a picture too large is
        // refused as such.
        {.name = "new",
         .args = {arg::bytes("rgba").read_later(), arg::u32("width"), arg::u32("height")},
         .arguments_note = ", or the pixels as the raw payload with the request headers "
                           "`Image-Width` and `Image-Height` (`ShellBridge.call(cmd, pixels, "
                           "{headers: {\"Image-Width\": \"512\", \"Image-Height\": \"512\"}})`)",
         .result = "an image id. The pixels are RGBA, 8 bits a channel, not premultiplied, rows "
                   "top to bottom: exactly 4 x width x height bytes",
         .result_type = "number",
         .answer = &new_image,
         .raw = RawPayload::accepted},
        {.name = "from_bytes",
         .args = {arg::bytes("bytes")},
         .arguments_note = ", or the encoded picture as the raw payload",
         .result = "an image id. PNG, JPEG, GIF (first frame), BMP or ICO (the largest icon; an "
                   "icon file holding a palette icon of fewer than 8 bits a pixel is refused: "
                   "`the ICO image's <w>x<h> icon has <n> bits a pixel, which the shell does not "
                   "read: ...`)",
         .result_type = "number",
         .answer = [](ImageState& state, const Call& call, const Args& args) -> Answer {
             if (const Bytes* raw = std::get_if<Bytes>(&call.message.payload)) {
                 return keep(call, state.resources, decode(state.host, state.resources, *raw));
             }
             return keep(call, state.resources,
                         decode(state.host, state.resources, args.bytes("bytes")));
         },
         .raw = RawPayload::accepted},
        {.name = "from_path",
         .args = {arg::text("path")},
         .arguments_note = ": an absolute path to a regular file",
         .result = "an image id; formats as for `from_bytes`",
         .result_type = "number",
         .answer = [](ImageState& state, const Call& call, const Args& args) -> Answer {
             const std::string& path = args.text("path");
             TRY_ASSIGN(bytes, read_image_file(path));
             auto image = decode(state.host, state.resources, bytes);
             // Adds the path to decoding errors; errors from read_image_file already name it.
             if (!image) return std::unexpected("the image \"" + path + "\": " + image.error());
             return keep(call, state.resources, std::move(image));
         }},
        {.name = "rgba",
         .args = {arg::u32("rid")},
         .result = "the pixels as raw bytes (an `ArrayBuffer`), RGBA as for `new`",
         .result_type = "ArrayBuffer",
         .answer = [](ImageState& state, const Call&, const Args& args) -> Answer {
             TRY_ASSIGN(image, image_argument(args, state.resources));
             // The local shared pointer keeps the picture alive while the answer is made, and the
             // stored pixels are not moved from, so the id can be read again.
             return image->rgba;
         }},
        {.name = "size",
         .args = {arg::u32("rid")},
         .result = "`{width, height}`",
         .result_type = "Size",
         .answer = [](ImageState& state, const Call&, const Args& args) -> Answer {
             TRY_ASSIGN(image, image_argument(args, state.resources));
             return size_json({image->width, image->height});
         }},
    };
    return table;
}

}  // namespace

OperationGroup image_group(Host& host, ResourceTable& resources) {
    // make_group gets both the state and a shared pointer to it, since this local pointer ends
    // with the function.
    auto state = std::make_shared<ImageState>(ImageState{host, resources});
    return make_group(image_operations(), *state, state);
}

// Needs neither a host nor a resource table, so the documentation can be produced without a
// running shell.
std::vector<OperationDoc> image_operation_docs() { return docs_of(image_operations()); }

}  // namespace tallowick::shell::bridge
