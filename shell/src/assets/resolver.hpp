// The scheme's page resolution over the packed table: the first candidate key that exists wins,
// each miss is logged at debug level, and only "not found" is left when even the entry page is
// missing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "assets/asset_table.hpp"

namespace orvanta::assets {

struct resolved_asset {
    std::string key;                ///< the table key that answered
    std::string bytes;              ///< decompressed content
    std::string_view content_type;  ///< from the key's extension
};

/// The asset for a request address, or nullopt for "not found".
std::optional<resolved_asset> resolve(const packed_table& table, std::string_view address);

}  // namespace orvanta::assets
