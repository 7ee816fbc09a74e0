// Page resolution shared by the desktop shell's scheme handler and the service's web root:
// turns a request address into the ordered list of table keys to try, and a key into its
// content type. Pure string work, no toolkit and no file system.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::assets {

/// Longest decoded path (in bytes) that is looked up; anything longer gets the entry page.
inline constexpr std::size_t k_max_path_bytes = 1024;

/// The key every unresolvable request falls back to.
inline constexpr std::string_view k_entry_key = "/index.html";

/// Cuts the address at the first "?" or "#", strips "orvanta://localhost", one trailing "/" and
/// the leading "/", then percent-decodes. "" stands for the root. nullopt when the address is not
/// under the application origin, holds a bad escape, a NUL byte or an encoded "/" or "\".
std::optional<std::string> request_path(std::string_view address);

/// Keys to try in order, each with a leading "/": path, path + ".html", path + "/index.html",
/// "/index.html". Only "/index.html" for the root and for unsafe paths ("." or ".." segments,
/// empty segments, control bytes, overlong, or anything request_path refuses).
std::vector<std::string> candidate_keys(std::string_view address);

/// Content type by the key's extension (case-insensitive); text types carry "charset=utf-8".
/// Unknown extensions are "application/octet-stream".
std::string_view content_type(std::string_view key);

}  // namespace orvanta::assets
