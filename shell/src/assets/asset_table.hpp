// A read-only table of Brotli-compressed files packed into the executable at build time: exact-key
// lookup through the generated hash index, and decompression of one entry on demand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvanta::assets {

struct packed_entry {
    std::string_view key;       ///< path inside the export folder, leading "/"
    std::uint64_t offset;       ///< start of the compressed bytes in the blob
    std::uint64_t packed_size;  ///< compressed length
    std::uint64_t size;         ///< original length
};

/// What the packer generates: entries sorted by key, and slots holding entry index + 1 (0 = empty).
struct packed_table {
    const unsigned char* blob;
    std::span<const packed_entry> entries;
    std::span<const std::uint32_t> slots;
};

/// The entry stored under exactly `key`, or nullptr.
const packed_entry* find(const packed_table& table, std::string_view key);

/// The compressed bytes of an entry.
std::span<const unsigned char> packed_bytes(const packed_table& table, const packed_entry& entry);

/// The original bytes of an entry; nullopt when the blob does not decode to the recorded size.
std::optional<std::string> decompress(const packed_table& table, const packed_entry& entry);

/// The table of the front end built into this program.
const packed_table& front_end_table();

}  // namespace orvanta::assets
