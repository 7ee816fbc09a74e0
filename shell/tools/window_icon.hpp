// The window icon made at build time: 32x32 RGBA (4,096 bytes, rows top to bottom, straight alpha).
#pragma once

#include <filesystem>
#include <string>

namespace orvanta::tools {

inline constexpr int k_icon_side = 32;

/// Scales the first icon of the front end found in `folder` (SVG first, then the PNG and ICO
/// icons); with none readable, draws the program's mark so the window still has an icon.
std::string window_icon_rgba(const std::filesystem::path& folder);

}  // namespace orvanta::tools
