// Walks the candidate keys of a request in order over the packed table.
#include "assets/resolver.hpp"

#include <spdlog/spdlog.h>

#include "assets/asset_paths.hpp"

namespace orvanta::assets {

// Keys are tried in the order candidate_keys returns them. The last is the entry key, so nullptr
// means the table lacks even that.
const packed_entry* resolve_entry(const packed_table& table, std::string_view address) {
    const std::vector<std::string> keys = candidate_keys(address);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (const packed_entry* entry = find(table, keys[i])) return entry;
        // The log names the key that missed and the one tried next, or "not found" after the last.
        spdlog::debug("asset miss for '{}': no '{}', next '{}'", address, keys[i],
                      i + 1 < keys.size() ? std::string_view(keys[i + 1]) : "not found");
    }
    return nullptr;
}

std::optional<resolved_asset> load(const packed_table& table, const packed_entry& entry) {
    std::optional<std::string> bytes = decompress(table, entry);
    if (!bytes) {
        spdlog::error("packed asset '{}' does not decompress", entry.key);
        return std::nullopt;
    }
    // The content type follows the key that answered, not the address: "/login" served from
    // "/login/index.html" is text/html.
    return resolved_asset{std::string(entry.key), std::move(*bytes), content_type(entry.key)};
}

std::optional<resolved_asset> resolve(const packed_table& table, std::string_view address) {
    const packed_entry* entry = resolve_entry(table, address);
    // A corrupt entry and a missing one both come back as nullopt; only the error log tells them
    // apart.
    return entry ? load(table, *entry) : std::nullopt;
}

}  // namespace orvanta::assets
