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

/// The entry answering a request address (first existing candidate key), or nullptr for
/// "not found". Each miss is logged at debug level.
const packed_entry* resolve_entry(const packed_table& table, std::string_view address);

/// The decompressed asset of an entry; nullopt (logged) when its bytes are corrupt.
std::optional<resolved_asset> load(const packed_table& table, const packed_entry& entry);

/// resolve_entry then load: the asset for a request address, or nullopt for "not found".
std::optional<resolved_asset> resolve(const packed_table& table, std::string_view address);

}  // namespace orvanta::assets
