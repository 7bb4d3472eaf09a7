#pragma once
// Content built into the program to be served on the shell's own scheme. The program
// shows a remote address, so its table is empty.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tallowick {

struct Asset {
    std::string_view path;  // e.g. "/index.html"
    std::span<const std::uint8_t> contents;
};

// A content-security-policy source hash, e.g. "'sha256-...'".
struct CspHash {
    enum class Kind : std::uint8_t { script, style };
    Kind kind;
    std::string_view value;
};

struct PageCspHashes {
    std::string_view path;
    std::span<const CspHash> hashes;
};

// A read-only view of static tables; copying it copies no content.
struct AssetTable {
    std::span<const Asset> files;
    std::span<const CspHash> csp_hashes;
    std::span<const PageCspHashes> page_csp_hashes;

    // The contents stored for `path`, or nothing.
    [[nodiscard]] std::optional<std::span<const std::uint8_t>> get(std::string_view path) const;
};

}  // namespace tallowick
