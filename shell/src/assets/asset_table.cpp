// Lookup and decompression over the packed table; the table itself is generated data.
#include "assets/asset_table.hpp"

#include <brotli/decode.h>

#include "assets/asset_hash.hpp"

namespace orvanta::assets {

// Slot counts are powers of two, so masking keeps the low hash bits and also wraps the probe. A 0
// slot ends the search because linear probing would have stored the key there or earlier.
const packed_entry* find(const packed_table& table, std::string_view key) {
    // With no slots, size() - 1 would wrap to the largest size_t.
    if (table.slots.empty()) return nullptr;
    const std::size_t mask = table.slots.size() - 1;
    for (std::size_t slot = key_hash(key) & mask;; slot = (slot + 1) & mask) {
        std::uint32_t index = table.slots[slot];
        if (index == 0) return nullptr;
        const packed_entry& entry = table.entries[index - 1];
        if (entry.key == key) return &entry;
    }
}

std::span<const unsigned char> packed_bytes(const packed_table& table, const packed_entry& entry) {
    return {table.blob + entry.offset, static_cast<std::size_t>(entry.packed_size)};
}

std::optional<std::string> decompress(const packed_table& table, const packed_entry& entry) {
    // The buffer has exactly the recorded size, and decoded must come back equal to it. A stream
    // that is longer or shorter than entry.size is refused.
    std::string out(entry.size, '\0');
    std::size_t decoded = out.size();
    auto packed = packed_bytes(table, entry);
    auto result = BrotliDecoderDecompress(packed.size(), packed.data(), &decoded,
                                          reinterpret_cast<std::uint8_t*>(out.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != entry.size) return std::nullopt;
    return out;
}

}  // namespace orvanta::assets
