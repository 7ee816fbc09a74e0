// What a page hands `dialog.save_file`: the suggested file name and the file's bytes, as text or
// as base64. Pure functions, so the refusals are tested without a window.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvanta::bridge::commands {

/// The bytes of a strict base64 text (standard alphabet, "=" padding only at the end), or
/// nothing when the text is not base64.
std::optional<std::string> decode_base64(std::string_view text);

/// The suggested name as a plain file name: any folder part is dropped, so a page can only
/// propose a name, never a place; an empty result becomes "export".
std::string plain_file_name(std::string_view suggested);

}  // namespace orvanta::bridge::commands
