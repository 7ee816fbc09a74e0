// Build-time window icon: the front end's own icon scaled to 32x32 through gdk-pixbuf, or a drawn
// fallback (an indigo disc with a white ring) when the export folder holds no icon.
#include "window_icon.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace orvanta::tools {
namespace {

// Ensures an alpha channel (a missing one is added as fully opaque) and scales to 32x32 only when
// the size differs.
std::string pixels_of(GdkPixbuf* pixbuf) {
    GdkPixbuf* rgba = gdk_pixbuf_get_has_alpha(pixbuf)
                          ? g_object_ref(pixbuf)
                          : gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
    GdkPixbuf* sized = rgba;
    if (gdk_pixbuf_get_width(rgba) != k_icon_side || gdk_pixbuf_get_height(rgba) != k_icon_side) {
        sized = gdk_pixbuf_scale_simple(rgba, k_icon_side, k_icon_side, GDK_INTERP_HYPER);
        // The scaled copy replaces rgba, so the unscaled one is released.
        g_object_unref(rgba);
    }
    std::string out;
    const guchar* data = gdk_pixbuf_read_pixels(sized);
    const int stride = gdk_pixbuf_get_rowstride(sized);
    for (int row = 0; row < k_icon_side; ++row) {
        // The row stride may exceed 128 bytes, so each row is copied alone, giving 32 * 128 =
        // 4,096 packed bytes.
        out.append(reinterpret_cast<const char*>(data + row * stride), k_icon_side * 4);
    }
    g_object_unref(sized);
    return out;
}

std::string drawn_icon() {
    std::string out;
    // The centre is 15.5. Alpha is full up to r = 14.5 and zero past 15.5, so corner pixels (r ≈
    // 21.9) are transparent.
    const double centre = (k_icon_side - 1) / 2.0;
    for (int y = 0; y < k_icon_side; ++y) {
        for (int x = 0; x < k_icon_side; ++x) {
            double r = std::hypot(x - centre, y - centre);
            // Anti-aliased edges: coverage falls off over one pixel.
            double disc = std::clamp(15.5 - r, 0.0, 1.0);
            // The ring weight is 1 at r = 8 and falls to 0 at r = 5 and r = 11. mix blends each
            // channel toward 255 by that weight, so pixels at r = 8 are white.
            double ring = std::clamp(1.0 - std::abs(r - 8.0) / 3.0, 0.0, 1.0);
            auto mix = [ring](int base) {
                return static_cast<char>(std::lround(base + (255 - base) * ring));
            };
            out += mix(0x63);
            out += mix(0x66);
            out += mix(0xf1);
            out += static_cast<char>(std::lround(255 * disc));
        }
    }
    return out;
}

}  // namespace

std::string window_icon_rgba(const std::filesystem::path& folder) {
    constexpr std::array candidates{"icon.svg", "icon-512x512.png", "icon-192x192.png",
                                    "apple-touch-icon.png", "favicon.ico"};
    for (const char* name : candidates) {
        std::filesystem::path path = folder / name;
        if (!std::filesystem::is_regular_file(path)) continue;
        // Each candidate is loaded at 32x32 without keeping its aspect ratio. Non-files and
        // unreadable files are skipped, and the first that loads wins.
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file_at_scale(path.c_str(), k_icon_side,
                                                              k_icon_side, FALSE, nullptr);
        if (!pixbuf) continue;
        std::string pixels = pixels_of(pixbuf);
        g_object_unref(pixbuf);
        return pixels;
    }
    return drawn_icon();
}

}  // namespace orvanta::tools
