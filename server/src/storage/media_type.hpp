// What a stored file is served as. The uploader's Content-Type is outside input that the
// browser later trusts, so only a well-formed type/subtype is kept, and every read of a file
// is marked as a download that may run nothing, whatever its type.
#pragma once

#include <string>
#include <string_view>

#include "http/message.hpp"

namespace orvanta::storage {

/// A Content-Type value rewritten from its parts: `type/subtype` and each `;name=value`, names
/// lower-cased and spaces dropped; "" when the value is anything else (a list, stray
/// characters, a missing part).
std::string canonical_media_type(std::string_view value);

/// Sets the headers of a stored file's bytes: its canonical media type (else
/// application/octet-stream), an attachment named after the object's last segment, a
/// sandboxing content security policy and nosniff.
void set_file_headers(http::Response& r, std::string_view content_type,
                      std::string_view object_name);

}  // namespace orvanta::storage
