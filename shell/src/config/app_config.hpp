// The application's fixed configuration: identity, the main window's table, the page bridge's
// permission table and the packed front end. Everything here is settled when the program is built.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "assets/asset_table.hpp"
#include "config/permissions.hpp"

namespace orvanta::config {

struct identity {
    std::string product_name;  ///< also the package name reported to pages
    std::string version;
    std::string identifier;  ///< reverse-domain; keys the per-user folders and the single instance
};

struct window_settings {
    std::string label;
    std::string title;
    std::string page;  ///< entry page of the embedded front end
    int inner_width;
    int inner_height;
    bool resizable, maximizable, minimizable, closable;
    bool decorations, visible, focused;
    bool zoom_hotkeys;
    bool drag_drop;
};

struct app_config {
    identity app;
    std::vector<window_settings> windows;
    permission_table permissions;
    const assets::packed_table* front_end;
    std::string scheme;  ///< application-private scheme serving the front end
    std::string origin;  ///< the pages' own origin under that scheme
};

/// Builds the configuration; throws on an inconsistent table (a window the permissions name but
/// the window table lacks).
app_config build_config();

/// The address the window first loads: the entry page under the private scheme.
std::string entry_address(const app_config& config, const window_settings& window);

}  // namespace orvanta::config
