// Walks the candidate keys of a request in order over the packed table.
#include "assets/resolver.hpp"

#include <spdlog/spdlog.h>

#include "assets/asset_paths.hpp"

namespace orvanta::assets {

std::optional<resolved_asset> resolve(const packed_table& table, std::string_view address) {
    const std::vector<std::string> keys = candidate_keys(address);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const packed_entry* entry = find(table, keys[i]);
        if (!entry) {
            spdlog::debug("asset miss for '{}': no '{}', next '{}'", address, keys[i],
                          i + 1 < keys.size() ? std::string_view(keys[i + 1]) : "not found");
            continue;
        }
        std::optional<std::string> bytes = decompress(table, *entry);
        if (!bytes) {
            spdlog::error("packed asset '{}' does not decompress", keys[i]);
            return std::nullopt;
        }
        return resolved_asset{keys[i], std::move(*bytes), content_type(keys[i])};
    }
    return std::nullopt;
}

}  // namespace orvanta::assets
