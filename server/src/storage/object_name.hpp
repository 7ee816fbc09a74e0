// Which object names and bucket ids the file store accepts, and who owns a name. A name only
// becomes a path on disk after passing these checks, so no request can reach outside its
// bucket's folder: plain ASCII from a fixed set, no empty, "." or ".." segment, bounded lengths.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvanta::storage {

inline constexpr std::size_t k_max_name_bytes = 1024;
inline constexpr std::size_t k_max_segment_bytes = 255;

/// Why `name` is refused, or nullopt when it is a safe object name.
std::optional<std::string> name_fault(std::string_view name);

/// Bucket ids: 1-63 of [a-z0-9_-], starting with a letter or digit.
bool valid_bucket_id(std::string_view id);

/// True when `name` lies in the folder named after `user_id` ("<user_id>/...").
bool owned_by(std::string_view name, std::string_view user_id);

struct ObjectRef {
    std::string bucket;
    std::string name;  // may be empty when the route names only a bucket
};

/// Splits a percent-encoded "<bucket>[/<name>]" route tail; nullopt on a bad escape or a bad
/// bucket id. The name is not checked here.
std::optional<ObjectRef> split_route(std::string_view encoded_tail);

}  // namespace orvanta::storage
