#include "asset_table.h"

namespace tallowick {

std::optional<std::span<const std::uint8_t>> AssetTable::get(std::string_view path) const {
    for (const Asset& asset : files) {
        if (asset.path == path) return asset.contents;
    }
    return std::nullopt;
}

}  // namespace tallowick
