// The log facility: native records at Info and above to standard output and to a per-user log
// file capped at 40,000 bytes with rotation. Writing happens on a worker thread.
#pragma once

#include <filesystem>

namespace orvanta::log {

inline constexpr std::size_t k_max_file_bytes = 40'000;
inline constexpr std::size_t k_rotated_files = 2;

/// Installs the default logger writing to stdout and `folder`/orvanta.log; throws when the
/// folder cannot be created.
void init(const std::filesystem::path& folder);

/// Flushes and stops the writer thread; records after this go nowhere.
void shutdown();

}  // namespace orvanta::log
