// The hash index shared by the build-time packer (which lays the slots out) and the shell (which
// probes them): FNV-1a over the key, open addressing with linear probing in a power-of-two table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvanta::assets {

constexpr std::uint64_t key_hash(std::string_view key) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : key) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

/// Slot count for `entries` keys: a power of two at least twice as large, so probes stay short.
constexpr std::size_t slot_count_for(std::size_t entries) {
    std::size_t slots = 1;
    while (slots < entries * 2) slots *= 2;
    return slots;
}

}  // namespace orvanta::assets
